#pragma once

#include "core/texts.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace vadov::cards {

// KORTTIPA.Tyyppi: the position in the card type list.
enum CardType { NotInUse = 0, SeasonCard = 1, CountCard = 2, BalanceCard = 3 };

// Which fields of a place right a card type lets the user change.
struct RightFields {
    bool dates = false;        // both dates and the time group
    bool bought = false;       // visits bought (the price in price mode)
    bool used = false;         // visits used
    std::optional<bool> remaining; // none: left as it is
    bool visitButtons = false; // the extension buttons that add visits
    bool visitedButton = true; // "Käyty"
};
// None when no type is chosen: every field stays as it is.
std::optional<RightFields> FieldsForType(int type, bool priceMode);

// Remaining visits as the field shows them after a change of the counts; texts that are no
// whole number count as 0.
QString RemainingVisits(int type, bool priceMode, const QString &bought, const QString &used, const QString &remaining);

// One of the three extension buttons, as PARAM "CrdBtn01" ... "CrdBtn03" defines it.
struct CardExtButton {
    enum Kind { Months = 1, Days = 2, Visits = 3 };
    int kind = 0;        // 0 or below: the button stays off
    QString caption;
    QString hint;
    qint64 amount = 0;
    bool startToday = false;
    bool reset = false;
    bool visible = true;
    bool enabled = false;

    // `number` 1-3; `kindValue` the stored ArvoInt32 (none when empty), `text` ArvoStr.
    static CardExtButton read(int number, std::optional<int> kindValue, const QString &text);
};

// The values of a place right an extension changes.
struct RightValues {
    QDate validFrom, validUntil; // invalid: empty
    QString bought, used, remaining;
};
// Extends the right as the button says; a negative amount (a correction) moves the end or the
// count back. A result the fields or the dates cannot hold (before 1.1.1900 or after
// 31.12.9999, fewer than no visits or more than the field takes) is refused: the reason is
// returned and the values stay as they were. Empty: done.
QString Extend(RightValues &right, const CardExtButton &button, int type, bool priceMode, const QDate &today,
              const TextOf &text = FinnishText);

// The most visits a count field holds: five digits, or in price mode the remaining count,
// which the database keeps as a 32-bit number.
qint64 MaxVisits(bool priceMode);
// The days a validity date may take.
QDate FirstDay();
QDate LastDay();

// A count field's text as its number; an empty field is 0. Text that is no whole number
// ("1O") or a number the field or the column cannot hold raises ConversionError naming
// `label`, so that nothing is stored from it, cut or wrapped.
constexpr qint64 kMostCount = 2147483647;
int ReadCount(const QString &text, const QString &label, qint64 most = kMostCount, const TextOf &say = FinnishText);

} // namespace vadov::cards

#pragma once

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
    int amount = 0;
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
void Extend(RightValues &right, const CardExtButton &button, int type, bool priceMode, const QDate &today);

} // namespace vadov::cards

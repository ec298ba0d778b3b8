#include "placerights.h"

#include <QStringList>

namespace vadov::cards {

namespace {

int wholeOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QDate lastDayOf(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

} // namespace

std::optional<RightFields> FieldsForType(int type, bool priceMode)
{
    RightFields f;
    switch (type) {
    case NotInUse:
        break;
    case SeasonCard:
    case BalanceCard:
        f.dates = true;
        f.bought = priceMode;
        if (priceMode)
            f.remaining = false; // the price is typed; the remaining count is not
        break;
    case CountCard:
        f.dates = f.bought = f.used = f.visitButtons = true;
        f.remaining = true;
        break;
    default:
        return std::nullopt;
    }
    f.visitedButton = type != BalanceCard;
    return f;
}

QString RemainingVisits(int type, bool priceMode, const QString &bought, const QString &used, const QString &remaining)
{
    if (type != CountCard)
        return QString();
    if (priceMode)
        return remaining;
    return QString::number(static_cast<qint64>(wholeOrZero(bought)) - wholeOrZero(used));
}

CardExtButton CardExtButton::read(int number, std::optional<int> kindValue, const QString &text)
{
    CardExtButton b;
    b.kind = kindValue.value_or(number == 3 ? Visits : Months);
    b.caption = QString::number(number);
    if (b.kind <= 0)
        return b; // as the window has it: off, captioned with its number
    b.enabled = true;
    const QStringList parts = text.split(QLatin1Char('~'), Qt::KeepEmptyParts);
    if (parts.size() < 3) {
        b.visible = false;
        return b;
    }
    b.caption = parts[0];
    b.hint = QLatin1Char('|') + parts[1];
    b.amount = wholeOrZero(parts[2]);
    b.startToday = parts.value(3) == QLatin1String("Y");
    b.reset = parts.value(4) == QLatin1String("Y");
    return b;
}

void Extend(RightValues &right, const CardExtButton &button, int type, bool priceMode, const QDate &today)
{
    const auto datesAfter = [&] {
        if (button.startToday || !right.validFrom.isValid())
            right.validFrom = today;
        if (button.reset && !priceMode)
            right.used = QStringLiteral("0");
    };
    switch (button.kind) {
    case CardExtButton::Months: {
        bool running = true;
        if (!right.validUntil.isValid() || today > right.validUntil) {
            right.validUntil = today;
            running = false;
        }
        const bool endOfMonth = running && right.validUntil.day() == right.validUntil.daysInMonth();
        right.validUntil = right.validUntil.addMonths(button.amount);
        if (!running)
            right.validUntil = right.validUntil.addDays(-1);
        if (endOfMonth)
            right.validUntil = lastDayOf(right.validUntil);
        datesAfter();
        break;
    }
    case CardExtButton::Days:
        if (!right.validUntil.isValid() || today > right.validUntil)
            right.validUntil = today;
        right.validUntil = right.validUntil.addDays(button.amount);
        datesAfter();
        break;
    case CardExtButton::Visits:
        if (priceMode)
            right.remaining = QString::number(static_cast<qint64>(wholeOrZero(right.remaining)) + button.amount);
        else if (button.reset)
            right.bought = QString::number(static_cast<qint64>(wholeOrZero(right.remaining)) + button.amount);
        else
            right.bought = QString::number(static_cast<qint64>(wholeOrZero(right.bought)) + button.amount);
        if (button.reset)
            right.used = QStringLiteral("0");
        if (!priceMode)
            right.remaining = RemainingVisits(type, priceMode, right.bought, right.used, right.remaining);
        break;
    default:
        break;
    }
}

} // namespace vadov::cards

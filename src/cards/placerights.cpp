/*
 * Holds the rules of a place right: which fields each card type opens, how the remaining count
 * follows bought and used, how count fields are read, and how an extension button is read from its
 * stored text. Extend applies a pressed button to the dates or the counts. The functions share no
 * state. Extend works on a copy and writes it back only when every check passes, so a refused
 * extension leaves the caller's values as they were.
 */
#include "placerights.h"

#include "core/error.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace vadov::cards {

namespace {

// Counts in 64 bits, so that no sum of two stored counts wraps round.
qint64 wholeOrZero(const QString &text)
{
    // Text that is no whole number, including an empty field or "12a", counts as 0 rather than
    // raising; ReadCount is the strict reader.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// No calendar arithmetic beyond what the dates can hold at all.
constexpr qint64 kMostMonths = 12 * 8200;
constexpr qint64 kMostDays = 366 * 8200;

QDate lastDayOf(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

} // namespace

// An unknown type gives none. Not in use opens no field but keeps the visited button on, since
// only a balance card turns it off. Season and balance cards open the dates; in price mode they
// also open bought (the price) and close remaining, otherwise remaining stays none.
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
    // Bought minus used, each through wholeOrZero: "10" and "3" give "7", "x" and "3" give "-3";
    // the result is not held at zero.
    return QString::number(wholeOrZero(bought) - wholeOrZero(used));
}

qint64 MaxVisits(bool priceMode)
{
    return priceMode ? std::numeric_limits<qint32>::max() : 99999;
}

QDate FirstDay()
{
    return QDate(1900, 1, 1);
}

QDate LastDay()
{
    return QDate(9999, 12, 31);
}

int ReadCount(const QString &text, const QString &label, qint64 most, const TextOf &say)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[-+]?[0-9]+$"));
    // Only an optional sign and digits pass, so " 1O" and "1.5" fail here while "+12" reads as 12.
    if (!digits.match(t).hasMatch())
        throw ConversionError(say(QStringLiteral("MdiCUpdKortti.C42"), QStringLiteral("%1: \"%2\" ei ole kokonaisluku.")).arg(label, t));
    bool whole = false;
    const qint64 value = t.toLongLong(&whole);
    // A run of digits too long for 64 bits is still a number, only far too large.
    if (!whole || value > most || value < std::numeric_limits<qint32>::min())
        throw ConversionError(say(QStringLiteral("MdiCUpdKortti.C43"), QStringLiteral("%1: %2 ei mahdu kenttään.")).arg(label, t));
    // The lower bound is the 32-bit minimum whatever `most` is, so negative counts down to it come
    // back as they are.
    return static_cast<int>(value);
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
    // The parts are caption~hint~amount~startToday~reset, the last two true only as "Y" and false
    // when missing: "1 kk~Jatka~1~Y" gives caption "1 kk", hint "|Jatka", amount 1, startToday on.
    b.caption = parts[0];
    b.hint = QLatin1Char('|') + parts[1];
    b.amount = wholeOrZero(parts[2]);
    b.startToday = parts.value(3) == QLatin1String("Y");
    b.reset = parts.value(4) == QLatin1String("Y");
    return b;
}

QString Extend(RightValues &right, const CardExtButton &button, int type, bool priceMode, const QDate &today, const TextOf &text)
{
    RightValues after = right;
    const QString outOfDays = text(QStringLiteral("MdiCUpdKortti.C44"), QStringLiteral("Jatkettu päivämäärä ei mahdu välille %1 - %2."))
                                  .arg(FirstDay().toString(QStringLiteral("d.M.yyyy")), LastDay().toString(QStringLiteral("d.M.yyyy")));
    // Run after the end moves, for month and day buttons only: the start becomes today when the
    // button says so or the right has none, and a reset zeroes used outside price mode.
    const auto datesAfter = [&] {
        if (button.startToday || !after.validFrom.isValid())
            after.validFrom = today;
        if (button.reset && !priceMode)
            after.used = QStringLiteral("0");
    };
    const auto inDays = [](const QDate &day) { return day.isValid() && day >= FirstDay() && day <= LastDay(); };
    switch (button.kind) {
    case CardExtButton::Months: {
        // A negative amount is a facility's correction: the end moves back.
        if (button.amount > kMostMonths || button.amount < -kMostMonths)
            return outOfDays;
        bool running = true;
        // An end that is missing or past restarts from today and later drops a day, so one month
        // from 10.3 ends 9.4; a running end keeps its day, and one ending 30.4 plus a month ends
        // 31.5 through lastDayOf.
        if (!after.validUntil.isValid() || today > after.validUntil) {
            after.validUntil = today;
            running = false;
        }
        const bool endOfMonth = running && after.validUntil.day() == after.validUntil.daysInMonth();
        after.validUntil = after.validUntil.addMonths(static_cast<int>(button.amount));
        if (!running)
            after.validUntil = after.validUntil.addDays(-1);
        if (endOfMonth && after.validUntil.isValid())
            after.validUntil = lastDayOf(after.validUntil);
        datesAfter();
        if (!inDays(after.validUntil) || !inDays(after.validFrom))
            return outOfDays;
        break;
    }
    case CardExtButton::Days:
        if (button.amount > kMostDays || button.amount < -kMostDays)
            return outOfDays;
        // Days count from the later of today and the end with no day dropped: 30 days from an
        // expired right on 10.3 end on 9.4.
        if (!after.validUntil.isValid() || today > after.validUntil)
            after.validUntil = today;
        after.validUntil = after.validUntil.addDays(button.amount);
        datesAfter();
        if (!inDays(after.validUntil) || !inDays(after.validFrom))
            return outOfDays;
        break;
    case CardExtButton::Visits: {
        qint64 count = 0;
        QString *field = nullptr;
        if (priceMode) {
            count = wholeOrZero(after.remaining) + button.amount;
            field = &after.remaining;
        } else {
            // Outside price mode a reset rebuilds bought from what remains: bought 10, used 7,
            // remaining 3 plus 10 visits give bought 13, used 0, remaining 13; without reset,
            // bought 20, used 7, remaining 13.
            count = (button.reset ? wholeOrZero(after.remaining) : wholeOrZero(after.bought)) + button.amount;
            field = &after.bought;
        }
        if (count > MaxVisits(priceMode) || count < 0)
            return text(QStringLiteral("MdiCUpdKortti.C45"), QStringLiteral("Käyntimäärä %1 ei mahdu kenttään (0 - %2).")).arg(count).arg(MaxVisits(priceMode));
        *field = QString::number(count);
        if (button.reset)
            after.used = QStringLiteral("0");
        // For any type but a count card RemainingVisits returns empty, so remaining is cleared.
        if (!priceMode)
            after.remaining = RemainingVisits(type, priceMode, after.bought, after.used, after.remaining);
        break;
    }
    default:
        break;
    }
    right = after;
    return QString();
}

} // namespace vadov::cards

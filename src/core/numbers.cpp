/*
 * Turns typed number text into doubles and back into text with the decimal comma. Every reader
 * first goes through cleanNumberText, which normalises the separator with NormalizeDecimal, drops
 * blanks and sorts the text into Empty, Invalid or Number. convertCleaned then parses the cleaned
 * form in the C locale. ReadAmount, TextToMoney and TextToReal differ only in what they do with
 * the result and with the caller's text, and TextToMoney rounds through RoundCents and writes the
 * value back with FormatDecimal.
 */
#include "numbers.h"

#include "money.h"

#include <QLocale>

#include <algorithm>

namespace vadov {

QString NormalizeDecimal(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            // Separators after the first are dropped, not kept, so the digits on either side join:
            // "1,2,3" becomes "1,23".
            if (!separatorSeen)
                result.append(QLatin1Char(','));
            separatorSeen = true;
        } else {
            result.append(c);
        }
    }
    return result;
}

namespace {

enum class Cleaned { Empty, Invalid, Number };

// The shared first steps: normalise the separator, drop blanks, check the characters.
Cleaned cleanNumberText(const QString &text, QString &cleaned)
{
    cleaned = NormalizeDecimal(text);
    // Blanks are removed only after normalising, so "1 234,5" reads as 1234.5. Only the space
    // character is removed.
    cleaned.remove(QLatin1Char(' '));
    // An empty or all-blank input is Empty, and every caller treats it like Invalid: the result is
    // 0 and, for the editing callers, the text is emptied.
    if (cleaned.isEmpty())
        return Cleaned::Empty;
    for (const QChar c : cleaned) {
        // The minus is allowed anywhere here. Its position is checked only by the parse, which
        // throws for "1-2".
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',')
            || c == QLatin1Char('-');
        if (!allowed)
            return Cleaned::Invalid;
    }
    return Cleaned::Number;
}

double convertCleaned(const QString &cleaned)
{
    QString dotted = cleaned;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    // "5," and ",5" are numbers to a cashier; the C locale wants a digit on both sides.
    if (dotted.endsWith(QLatin1Char('.')))
        dotted.chop(1);
    if (dotted.startsWith(QLatin1Char('.')))
        dotted.prepend(QLatin1Char('0'));
    else if (dotted.startsWith(QLatin1String("-.")))
        dotted.insert(1, QLatin1Char('0'));
    bool ok = false;
    // The C locale makes the parse independent of the workstation's own decimal separator.
    const double value = QLocale::c().toDouble(dotted, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(cleaned));
    return value;
}

} // namespace

double ReadAmount(const QString &text)
{
    QString cleaned;
    if (cleanNumberText(text, cleaned) != Cleaned::Number)
        return 0.0;
    return convertCleaned(cleaned);
}

double TextToMoney(QString &text)
{
    QString cleaned;
    if (cleanNumberText(text, cleaned) != Cleaned::Number) {
        text.clear();
        return 0.0;
    }
    const double value = RoundCents(convertCleaned(cleaned));
    // The caller's text is replaced with the rounded value, for example "12.5" gives 12.5 and the
    // text "12,50".
    text = FormatDecimal(value, 2);
    return value;
}

double TextToReal(QString &text)
{
    QString cleaned;
    if (cleanNumberText(text, cleaned) != Cleaned::Number) {
        text.clear();
        return 0.0;
    }
    const double value = convertCleaned(cleaned);
    // The text is the cleaned form, not the repaired one used for parsing, so ",5" stays ",5"
    // while the value is 0.5.
    text = cleaned;
    return value;
}

std::uint64_t HexToNumber(const QString &text)
{
    std::uint64_t value = 0;
    for (const QChar c : text.toUpper()) {
        const char16_t u = c.unicode();
        std::uint64_t digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            throw ConversionError(QStringLiteral("No Hex-Number"));
        // The arithmetic is unsigned, so with more than sixteen digits only the low ones are kept.
        value = value * 16 + digit;
    }
    return value;
}

QString FormatDecimal(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // "-0.00" would read as a debt to a cashier.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); }))
        text.remove(0, 1);
    // QString::number formats without regard to locale, so the point is always the one to swap for
    // the comma.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace vadov

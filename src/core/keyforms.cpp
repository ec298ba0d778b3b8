/*
 * Small helpers for fixed-width text keys: cutting and padding to 15 characters on the left, and
 * removing blanks.
 */
#include "keyforms.h"

namespace vadov {

QString PadKey15(const QString &text)
{
    // The text is cut to its first 15 characters and then padded on the left, so "AB" becomes 13
    // blanks followed by "AB".
    return text.left(15).rightJustified(15, QLatin1Char(' '));
}

QString StripKey15(const QString &text)
{
    // Every blank in the first 15 characters is removed, not only the leading ones.
    return StripBlanks(text.left(15));
}

QString StripBlanks(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

QString PadLeft(int width, const QString &text)
{
    if (text.isEmpty())
        return text;
    // The width is kept between 0 and 255. Longer text is not cut, and empty text stays empty.
    width = std::clamp(width, 0, 255);
    return text.rightJustified(width, QLatin1Char(' '), false);
}

QString TrimLeadingSpaces(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

} // namespace vadov

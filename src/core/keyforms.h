#pragma once

#include <QString>

// The forms in which codes and numbers are used as database keys: customer numbers are
// right-aligned in 15 characters, seller numbers in 2, currency numbers in 3, and all of
// them are shown for editing with the blanks removed.
namespace vadov {

QString PadKey15(const QString &text);
QString StripKey15(const QString &text);
QString StripBlanks(const QString &text);
QString PadLeft(int width, const QString &text);
QString TrimLeadingSpaces(const QString &text);

} // namespace vadov

#pragma once

#include "error.h"

#include <QString>
#include <cstdint>

// Reading numbers typed with a comma or a point as the decimal separator. The decimal
// separator of every number text produced here is the comma.
namespace vadov {

// The first "," or "." becomes ",", later ones are dropped: "1.234,50" -> "1,23450".
QString NormalizeDecimal(const QString &text);

// The number, or 0 for an empty or invalid text. Throws ConversionError for a text of
// allowed characters that still is no number ("-", "1-2").
double ReadAmount(const QString &text);

// Rounds to cents and rewrites text with two decimals ("12,50"); an invalid text is emptied
// and gives 0. Throws ConversionError as ReadAmount does.
double TextToMoney(QString &text);

// Full precision; text becomes its cleaned form ("3.14159" -> "3,14159"), or empty when
// invalid. Throws ConversionError as ReadAmount does.
double TextToReal(QString &text);

// Hexadecimal digits of either case; the empty text is 0, digits past the sixteenth wrap
// around. Throws ConversionError("No Hex-Number") on any other character.
std::uint64_t HexToNumber(const QString &text);

// A number as text with the decimal comma and exactly `decimals` decimals ("0.00" pattern).
QString FormatDecimal(double value, int decimals);

} // namespace vadov

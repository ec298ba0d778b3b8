#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace vadov::shell {

// What a number field takes: at most `digits` digits before the decimal comma and `decimals`
// after it, within [minimum, maximum]. A negative minimum lets a minus sign be typed.
struct NumberForm {
    int digits = 9;
    int decimals = 0;
    double minimum = 0;
    double maximum = 999999999;

    // A form from a picture such as "#######.##" (its digits and decimals, the range they
    // hold), negative numbers allowed when asked.
    static NumberForm Picture(const QString &picture, bool negative = false);
    // Whole numbers of up to `digits` digits, from 0.
    static NumberForm Count(int digits);
    NumberForm within(double low, double high) const;
    // The form as a person reads it: "-9999999,99 - 9999999,99".
    QString rangeText() const;
};

// A typed number: blanks ignored, a decimal comma or point, digits 0-9 only; nothing for an
// empty text or one that is no number.
std::optional<double> ReadNumber(const QString &text);
// Why a text is no number of the form; empty when it is one (or empty). Said in the language
// of the window of `field` when one is given.
QString NumberProblem(const QString &text, const NumberForm &form, const QWidget *field = nullptr);

// Makes `edit` a number field of `form`: only what a number of the form can hold may be typed
// or pasted, and leaving it (Tab, mouse, Enter) with text that is no number of the form marks
// it, says why and keeps the focus there. `say` tells the problem; by default the window's
// error box does, naming the field by its label.
using NumberSay = std::function<void(QLineEdit *edit, const QString &problem)>;
void MakeNumberField(QLineEdit *edit, const NumberForm &form, NumberSay say = {});
// The form of a number field; none for another edit.
std::optional<NumberForm> NumberFormOf(const QLineEdit *edit);
// The number the field shows; none for an empty field. Text that is no number of the field's
// form raises ConversionError naming the field, so that nothing is stored from it.
std::optional<double> NumberOf(const QLineEdit *edit);

} // namespace vadov::shell

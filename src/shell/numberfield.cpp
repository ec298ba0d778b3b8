/*
 * Turns QLineEdits into number fields of a NumberForm. A NumberValidator owned by the edit refuses
 * keystrokes no number of the form could hold. A leaving rule then judges the whole text when the
 * field is left: it tints the edit, stores the problem as its accessible description, tells the
 * user and keeps the focus. One regular expression in split serves the validator, ReadNumber and
 * NumberProblem alike. validatorOf recognises the validator by its object name, which lets
 * NumberFormOf and NumberOf recover the form later from the edit alone.
 */
#include "numberfield.h"

#include "childwindow.h"
#include "formrows.h"
#include "leavingrule.h"

#include "core/error.h"
#include "core/numbers.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace vadov::shell {

namespace {

// validatorOf casts any validator that carries this object name to NumberValidator.
const char *const kFormName = "NumberFormValidator";

struct Parts {
    bool negative = false;
    QString whole;
    QString fraction;
    bool separator = false;
};

// The pieces of a number text, or none when it holds anything a number cannot.
std::optional<Parts> split(const QString &text)
{
    // Optional minus, digits that may contain blanks, and at most one comma or point with fraction
    // digits. For example, " -1 234,5 " gives negative, whole "1234", separator and fraction "5".
    // "-" alone also matches, with everything empty.
    static const QRegularExpression form(QStringLiteral("^\\s*(-?)\\s*([0-9 ]*)(?:([,.])([0-9]*))?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Parts p;
    p.negative = !m.captured(1).isEmpty();
    p.whole = m.captured(2);
    // Blanks are dropped so that only digits count against the form's digit limit.
    p.whole.remove(QLatin1Char(' '));
    p.separator = !m.captured(3).isEmpty();
    p.fraction = m.captured(4);
    return p;
}

double highestOf(int digits, int decimals)
{
    // For 7 digits and 2 decimals this is 10^7 - 0.01 = 9999999.99; for 3 digits and no decimals
    // it is 999.
    return std::pow(10.0, digits) - std::pow(10.0, -decimals);
}

class NumberValidator : public QValidator {
public:
    NumberValidator(const NumberForm &form, QObject *parent) : QValidator(parent), form(form) { setObjectName(QString::fromLatin1(kFormName)); }

    // Characters no number of the form can hold are refused as they are typed; a number
    // outside the range is let be while typing and told when the field is left.
    State validate(QString &input, int &) const override
    {
        if (input.trimmed().isEmpty())
            return Acceptable; // an empty field is the window's to judge
        const auto p = split(input);
        // Invalid refuses the keystroke outright. For a 3-digit whole-number form, typing "1234",
        // "1,5" or a minus with a minimum of 0 is rejected.
        if (!p || (p->negative && form.minimum >= 0) || p->whole.size() > form.digits || p->fraction.size() > form.decimals
            || (p->separator && form.decimals == 0))
            return Invalid;
        // Intermediate keeps text that fits the form's shape but not its value, such as "-" or 900
        // when the maximum is 500; the leaving rule reports it.
        return NumberProblem(input, form).isEmpty() ? Acceptable : Intermediate;
    }

    // Kept as a copy so that NumberFormOf and the textChanged check can read the form back.
    const NumberForm form;
};

const NumberValidator *validatorOf(const QLineEdit *edit)
{
    const auto *v = qobject_cast<const QValidator *>(edit->validator());
    return v && v->objectName() == QLatin1String(kFormName) ? static_cast<const NumberValidator *>(v) : nullptr;
}

void mark(QLineEdit *edit, const QString &problem)
{
    // The background tint replaces any style sheet the edit had. The accessible description
    // doubles as the "marked" flag that the textChanged handler reads.
    edit->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
    edit->setAccessibleDescription(problem);
}

// A problem as the desk reads it: after the field's label.
QString namedProblem(const QLineEdit *edit, const QString &problem)
{
    const QString label = LabelOf(edit);
    // Gives "Label: problem", or the bare problem when the edit has no label.
    return label.isEmpty() ? problem : label + QStringLiteral(": ") + problem;
}

void sayInWindow(QLineEdit *edit, const QString &problem)
{
    // An edit outside any ChildWindow gets no message.
    if (ChildWindow *window = WindowOf(edit))
        window->context().messages().information(window, namedProblem(edit, problem));
}

QString notANumber(const QString &text, const QWidget *field)
{
    return TextFor(field, QStringLiteral("Gen.C11"), QStringLiteral("\"%1\" ei ole luku.")).arg(text.trimmed());
}

} // namespace

NumberForm NumberForm::Picture(const QString &picture, bool negative)
{
    // Every '#' before the point counts as a digit and every '#' after it as a decimal; other
    // characters are ignored. "#######.##" gives 7 and 2, a maximum of 9999999.99 and a minimum of
    // -9999999.99 when negative.
    const int dot = picture.indexOf(QLatin1Char('.'));
    NumberForm f;
    f.digits = static_cast<int>(picture.left(dot < 0 ? picture.size() : dot).count(QLatin1Char('#')));
    f.decimals = dot < 0 ? 0 : static_cast<int>(picture.mid(dot + 1).count(QLatin1Char('#')));
    f.maximum = highestOf(f.digits, f.decimals);
    f.minimum = negative ? -f.maximum : 0;
    return f;
}

NumberForm NumberForm::Count(int digits)
{
    // Count(3) is the picture "###": 3 digits, no decimals, range 0 to 999.
    return Picture(QString(digits, QLatin1Char('#')));
}

NumberForm NumberForm::within(double low, double high) const
{
    // Only the range changes. The digit and decimal limits stay, so the validator still bounds
    // what can be typed.
    NumberForm f = *this;
    f.minimum = low;
    f.maximum = high;
    return f;
}

QString NumberForm::rangeText() const
{
    return FormatDecimal(minimum, decimals) + QStringLiteral(" - ") + FormatDecimal(maximum, decimals);
}

std::optional<double> ReadNumber(const QString &text)
{
    const auto p = split(text);
    // "-", "," or "-," hold no digits and read as nothing.
    if (!p || (p->whole.isEmpty() && p->fraction.isEmpty()))
        return std::nullopt;
    // Rebuilds the text with a point and fills empty parts with 0: ",5" becomes "0.5" and "-3,"
    // becomes "-3.0".
    const QString c = (p->negative ? QStringLiteral("-") : QString()) + (p->whole.isEmpty() ? QStringLiteral("0") : p->whole)
        + QStringLiteral(".") + (p->fraction.isEmpty() ? QStringLiteral("0") : p->fraction);
    bool ok = false;
    const double value = c.toDouble(&ok);
    // A digit string too long for a double is turned down here instead of becoming infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // -0 compares equal to 0, so "-0" reads as plain 0.
    return value == 0 ? 0.0 : value; // no "-0"
}

QString NumberProblem(const QString &text, const NumberForm &form, const QWidget *field)
{
    // An empty field passes; whether a value is required is decided elsewhere.
    if (text.trimmed().isEmpty())
        return {};
    const auto p = split(text);
    const auto value = ReadNumber(text);
    // Checks run in a fixed order: not a number, then too many decimals, then too many digits or
    // out of range. With a 7.2 form, "1,234" reports the two-decimal limit.
    if (!p || !value)
        return notANumber(text, field);
    if (p->fraction.size() > form.decimals)
        return form.decimals == 0 ? TextFor(field, QStringLiteral("Gen.C12"), QStringLiteral("arvon on oltava kokonaisluku."))
                                  : TextFor(field, QStringLiteral("Gen.C13"), QStringLiteral("arvossa saa olla enintään %1 desimaalia.")).arg(form.decimals);
    // The digit count is checked apart from the range because within() can set a range wider than
    // the digits allow.
    if (p->whole.size() > form.digits || *value < form.minimum || *value > form.maximum)
        return TextFor(field, QStringLiteral("Gen.C14"), QStringLiteral("arvon on oltava välillä %1.")).arg(form.rangeText());
    return {};
}

void MakeNumberField(QLineEdit *edit, const NumberForm &form, NumberSay say)
{
    // A validator this edit owns, for example from an earlier call, is deleted before it is
    // replaced; one owned by another object is left alone.
    if (const QValidator *old = edit->validator(); old && old->parent() == edit)
        delete old;
    // Parented to the edit, so the validator is deleted together with it.
    edit->setValidator(new NumberValidator(form, edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        // A correction takes the mark away as soon as the text is a number of the form.
        const auto *v = validatorOf(edit);
        // Only clears an existing mark, never sets one; the validator is looked up at each change
        // so that the current form is used.
        if (v && !edit->accessibleDescription().isEmpty() && NumberProblem(edit->text(), v->form).isEmpty())
            mark(edit, QString());
    });
    AddLeavingRule(edit, [edit, say = std::move(say)] {
        const auto *v = validatorOf(edit);
        // An edit whose validator is no longer a NumberValidator has no problem to report.
        const QString problem = v ? NumberProblem(edit->text(), v->form, edit) : QString();
        mark(edit, problem);
        // A hidden, disabled or read-only field is still tinted but lets the focus go silently;
        // true allows leaving.
        if (problem.isEmpty() || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly())
            return true;
        const auto tell = [edit, say, problem] {
            // Selecting all lets the user simply retype the value.
            edit->selectAll();
            say ? say(edit, problem) : sayInWindow(edit, problem);
        };
        // With Enter the focus has not moved, so the problem can be told at once.
        if (LeavingByEnter()) {
            tell();
        } else {
            // Once the focus has gone where it was sent. A save that refused the field has
            // brought the focus back with its own message: nothing more is said then.
            QPointer<QLineEdit> field = edit;
            QMetaObject::invokeMethod(
                edit,
                [field, tell] {
                    // The QPointer becomes null if the edit was deleted; focus back on the field
                    // means a save already reported its own message.
                    if (field && field->isVisible() && !field->hasFocus()) // not for a window that closed meanwhile
                        tell();
                },
                Qt::QueuedConnection);
        }
        // false keeps the focus in the field.
        return false;
    });
}

std::optional<NumberForm> NumberFormOf(const QLineEdit *edit)
{
    const auto *v = validatorOf(edit);
    return v ? std::optional(v->form) : std::nullopt;
}

std::optional<double> NumberOf(const QLineEdit *edit)
{
    const auto *v = validatorOf(edit);
    const QString text = edit->text();
    const auto value = ReadNumber(text);
    // An edit without a form still holds a number or nothing.
    const QString problem = v ? NumberProblem(text, v->form, edit) : !value && !text.trimmed().isEmpty() ? notANumber(text, edit) : QString();
    if (!problem.isEmpty())
        throw ConversionError(namedProblem(edit, problem));
    // An empty or blank field gives nothing.
    return value;
}

} // namespace vadov::shell

/*
 * Maps the columns of one schema table to line edits, combo boxes and check boxes, converting
 * between stored values and what the controls show. Each binding call checks the column by name,
 * throwing Error for an unknown table or field, and appends a Binding with its kind, the field's
 * position, the control and data for that kind. load, clear and values then walk the bindings in
 * the order they were added; values returns name–value pairs in that order, so a field bound twice
 * appears twice. The free functions give the number texts used by load and clear and the default
 * number forms.
 */
#include "fieldbinder.h"

#include "core/numbers.h"
#include "shell/numberfield.h"

#include <QLabel>

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace vadov::registers {

namespace {

const store::TableDef &tableNamed(const QString &name)
{
    // A null result means the schema has no such table; throwing here means no binder exists
    // without a table.
    const store::TableDef *table = store::FindTable(name);
    if (!table)
        throw Error(QStringLiteral("Table %1 does not exist.").arg(name));
    return *table;
}

// The whole numbers a field holds; none for a field of another type.
std::optional<std::pair<double, double>> wholeRange(store::FieldType type)
{
    switch (type) {
    case store::FieldType::Int16: return std::pair{-32768.0, 32767.0};
    case store::FieldType::UInt16: return std::pair{0.0, 65535.0};
    case store::FieldType::Int32: return std::pair{-2147483648.0, 2147483647.0};
    default: return std::nullopt;
    }
}

} // namespace

QString NumberText(double value, int decimals)
{
    if (decimals >= 0)
        return FormatDecimal(value, decimals);
    // With -1, up to 15 significant digits, e.g. 1.5 gives "1.5" before normalizing, which the
    // header shows as "1,5".
    return NormalizeDecimal(QString::number(value, 'g', 15));
}

QString StoredNumberText(double value, int decimals)
{
    // A stored value with more decimals than the field shows is shown whole, so that what the
    // field shows is what is stored; leaving the field asks for a value of its form.
    const QString shown = NumberText(value, decimals);
    // The fixed-decimal text is kept only when it reads back as the same number as the
    // full-precision text. Example: 1.234 with 2 decimals shows as 1,23, which reads back as
    // another number, so "1,234" is shown; 1.5 with 2 decimals reads back equal and stays fixed.
    return decimals >= 0 && shell::ReadNumber(shown) != shell::ReadNumber(NumberText(value, -1)) ? NumberText(value, -1) : shown;
}

shell::NumberForm NumberFormFor(const store::FieldDef &field, int decimals)
{
    if (const auto range = wholeRange(field.type)) {
        // Example: UInt16 ends at 65535, so five digits; Int32 ends at 2147483647, so ten digits.
        // The range then limits the values taken.
        shell::NumberForm form = shell::NumberForm::Count(range->second > 99999 ? 10 : 5);
        return form.within(range->first, range->second);
    }
    // Amounts and rates: nine digits before the comma, either sign.
    return shell::NumberForm::Picture(QStringLiteral("#########.") + QString(decimals < 0 ? 6 : decimals, QLatin1Char('#')), true);
}

FieldBinder::FieldBinder(const QString &table) : m_table(tableNamed(table)) {}

const store::FieldDef &FieldBinder::field(const QString &name) const
{
    // A negative index means no such column; the Error names both table and field.
    const int at = m_table.fieldIndex(name);
    if (at < 0)
        throw Error(QStringLiteral("Table %1 has no field %2.").arg(m_table.name, name));
    return m_table.fields[at];
}

void FieldBinder::add(Binding binding)
{
    m_bindings.append(std::move(binding));
}

void FieldBinder::text(const QString &name, QLineEdit *edit, int maxLength)
{
    // An explicit maxLength wins; otherwise the column's width, at least 1.
    const int at = m_table.fieldIndex(field(name).name);
    edit->setMaxLength(maxLength > 0 ? maxLength : std::max(1, m_table.fields[at].width));
    add({Kind::Text, at, edit});
}

void FieldBinder::number(const QString &name, QLineEdit *edit, int decimals, const QVariant &empty)
{
    const store::FieldDef &f = field(name);
    // A window may have given the field a narrower form of its own.
    if (!shell::NumberFormOf(edit))
        shell::MakeNumberField(edit, NumberFormFor(f, decimals));
    // decimals and empty are kept for load, clear and values.
    add({Kind::Number, m_table.fieldIndex(f.name), edit, decimals, empty});
}

void FieldBinder::codes(const QString &name, QComboBox *box, QStringList codes, int fallback)
{
    // The codes list is moved into the binding; list position i stands for codes[i].
    add({Kind::Codes, m_table.fieldIndex(field(name).name), box, 0, {}, std::move(codes), fallback});
}

void FieldBinder::position(const QString &name, QComboBox *box)
{
    add({Kind::Position, m_table.fieldIndex(field(name).name), box});
}

void FieldBinder::check(const QString &name, QCheckBox *box)
{
    add({Kind::Check, m_table.fieldIndex(field(name).name), box});
}

void FieldBinder::shown(const QString &name, QLineEdit *edit)
{
    add({Kind::Shown, m_table.fieldIndex(field(name).name), edit});
}

QVariant FieldBinder::keyValue(const QString &name, const QString &typed) const
{
    const store::FieldDef &f = field(name);
    // Keys of any type other than Text are trimmed only.
    if (f.type != store::FieldType::Text)
        return typed.trimmed();
    // A right-aligned text key is trimmed and padded on the left to the width, e.g. "7" in a
    // width-3 field gives "  7"; other text keys are returned as typed, untrimmed.
    return f.rightAligned ? QVariant(typed.trimmed().rightJustified(f.width)) : QVariant(typed);
}

QWidget *FieldBinder::control(const QString &name) const
{
    // Returns the first binding of the field. An unknown name gives -1, which no binding holds, so
    // the result is null.
    const int at = m_table.fieldIndex(name);
    for (const Binding &b : m_bindings) {
        if (b.field == at)
            return b.control;
    }
    return nullptr;
}

void FieldBinder::load(const QVariantList &values)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        const store::FieldDef &f = m_table.fields[b.field];
        // A row shorter than the field position gives a null value, so a missing column loads as
        // empty text, empty number, fallback code, position 0 or unchecked.
        const QVariant value = values.value(b.field);
        switch (b.kind) {
        case Kind::Text:
        case Kind::Shown:
            static_cast<QLineEdit *>(b.control)->setText(f.rightAligned ? value.toString().trimmed() : value.toString());
            break;
        case Kind::Number:
            // A null number shows an empty edit, not 0.
            static_cast<QLineEdit *>(b.control)->setText(value.isNull() ? QString() : StoredNumberText(value.toDouble(), b.decimals));
            break;
        case Kind::Codes: {
            // Codes are matched as the database's own keys are: without regard to case.
            int at = -1;
            // The first case-insensitive match wins.
            for (int i = 0; i < b.codes.size() && at < 0; ++i) {
                if (b.codes[i].compare(value.toString(), Qt::CaseInsensitive) == 0)
                    at = i;
            }
            auto *box = static_cast<QComboBox *>(b.control);
            // A fallback beyond the list's items shows no choice (-1).
            box->setCurrentIndex(at >= 0 ? at : (b.fallback < box->count() ? b.fallback : -1));
            break;
        }
        case Kind::Position: {
            auto *box = static_cast<QComboBox *>(b.control);
            const int at = value.toInt();
            // A stored position outside the list shows position 0.
            box->setCurrentIndex(at >= 0 && at < box->count() ? at : 0);
            break;
        }
        case Kind::Check:
            static_cast<QCheckBox *>(b.control)->setChecked(value.toBool());
            break;
        }
    }
}

void FieldBinder::clear()
{
    for (const Binding &b : std::as_const(m_bindings)) {
        switch (b.kind) {
        case Kind::Text:
        case Kind::Shown:
            static_cast<QLineEdit *>(b.control)->clear();
            break;
        case Kind::Number:
            // An empty window shows what an empty field stores.
            static_cast<QLineEdit *>(b.control)->setText(b.empty.isNull() ? QString() : NumberText(b.empty.toDouble(), b.decimals));
            break;
        case Kind::Codes: {
            auto *box = static_cast<QComboBox *>(b.control);
            box->setCurrentIndex(b.fallback < box->count() ? b.fallback : -1);
            break;
        }
        case Kind::Position:
            static_cast<QComboBox *>(b.control)->setCurrentIndex(0);
            break;
        case Kind::Check:
            static_cast<QCheckBox *>(b.control)->setChecked(false);
            break;
        }
    }
}

QList<QPair<QString, QVariant>> FieldBinder::values() const
{
    QList<QPair<QString, QVariant>> values;
    for (const Binding &b : m_bindings) {
        const store::FieldDef &f = m_table.fields[b.field];
        QVariant value;
        switch (b.kind) {
        case Kind::Text: {
            const QString text = static_cast<QLineEdit *>(b.control)->text();
            // Only a non-blank text is trimmed and padded, e.g. " 42 " in a width-5 field becomes
            // "   42"; a blank text is stored exactly as typed.
            value = f.rightAligned && !text.trimmed().isEmpty() ? text.trimmed().rightJustified(f.width) : text;
            break;
        }
        case Kind::Shown: {
            const QString text = static_cast<QLineEdit *>(b.control)->text();
            // An empty shown text stores no value rather than "".
            value = text.isEmpty() ? QVariant() : QVariant(text);
            break;
        }
        case Kind::Number: {
            // What is stored is what the field shows: text that is no number of the field's
            // form is refused, naming the field, with the focus back on it. An empty field
            // stores `empty`.
            auto *edit = static_cast<QLineEdit *>(b.control);
            std::optional<double> number;
            try {
                // An empty edit gives no number; text that is no number of the field's form
                // throws.
                number = shell::NumberOf(edit);
            } catch (const ConversionError &) {
                edit->setFocus();
                edit->selectAll();
                // The exception is rethrown unchanged, so the caller still gets the field's
                // ConversionError.
                throw;
            }
            value = number ? QVariant(*number) : b.empty;
            break;
        }
        case Kind::Codes: {
            const int at = static_cast<QComboBox *>(b.control)->currentIndex();
            // No choice (-1) stores "".
            value = at >= 0 && at < b.codes.size() ? b.codes[at] : QString();
            break;
        }
        case Kind::Position:
            // No choice (-1) stores 0, matching how load shows an empty value.
            value = std::max(0, static_cast<QComboBox *>(b.control)->currentIndex());
            break;
        case Kind::Check:
            value = static_cast<QCheckBox *>(b.control)->isChecked();
            break;
        }
        values.append({f.name, value});
    }
    return values;
}

} // namespace vadov::registers

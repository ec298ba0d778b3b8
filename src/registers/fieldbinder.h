#pragma once

#include "shell/formrows.h"
#include "shell/numberfield.h"
#include "store/schema.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace vadov::registers {

// A number as a number field shows it: `decimals` decimals, or with -1 at full precision
// ("1,5"); the decimal comma either way.
QString NumberText(double value, int decimals);

// A stored number as its field shows it: with `decimals` decimals, or whole when those would
// show another number than the one stored.
QString StoredNumberText(double value, int decimals);
// The form a number field of a column takes when its window gives none: the column's whole
// numbers, or nine digits and `decimals` decimals (-1: six) of either sign.
shell::NumberForm NumberFormFor(const store::FieldDef &field, int decimals);

using shell::LabelOf;

// Binds the fields of one table to the controls that edit them, from the schema's field
// definitions: a text edit takes the field's width as its limit, a right-aligned number is
// shown without its blanks and stored padded, numbers are read with the program's readers.
// It fills the controls from a stored row, empties them, and gives the values to store.
class FieldBinder {
public:
    explicit FieldBinder(const QString &table);

    const store::TableDef &table() const { return m_table; }
    const store::FieldDef &field(const QString &name) const;

    // A text, stored as typed (right-aligned numbers padded to the field's width).
    void text(const QString &field, QLineEdit *edit, int maxLength = 0);
    // A number shown with `decimals` decimals (-1: full precision), typed in a number field
    // (the column's form unless the window gave it one); an empty edit stores `empty` (no value
    // or 0), which an emptied window also shows.
    void number(const QString &field, QLineEdit *edit, int decimals, const QVariant &empty = QVariant());
    // A drop-down list standing for codes: position i stands for codes[i]. A stored code
    // not in the list shows `fallback` (-1: nothing chosen); nothing chosen stores "".
    void codes(const QString &field, QComboBox *box, QStringList codes, int fallback = -1);
    // A drop-down list whose position is stored (0, 1, ...); an empty value shows position 0.
    void position(const QString &field, QComboBox *box);
    void check(const QString &field, QCheckBox *box);
    // Shown only; stored back from its text (an empty text stores no value).
    void shown(const QString &field, QLineEdit *edit);

    // The key as stored for a typed text (padded when the field is right-aligned).
    QVariant keyValue(const QString &field, const QString &typed) const;

    // The control bound to a field; null when none is.
    QWidget *control(const QString &field) const;

    void load(const QVariantList &values); // by field position, as a stored row
    void clear();
    // Throws ConversionError naming the field by its label for a number its column cannot
    // hold.
    QList<QPair<QString, QVariant>> values() const;

private:
    enum class Kind { Text, Number, Codes, Position, Check, Shown };
    struct Binding {
        Kind kind;
        int field;
        QWidget *control;
        int decimals = 0;
        QVariant empty = {};
        QStringList codes = {};
        int fallback = -1;
    };
    void add(Binding binding);

    const store::TableDef &m_table;
    QList<Binding> m_bindings;
};

} // namespace vadov::registers

#pragma once

#include "database.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace vadov::store {

// Saving a row of a register that a user edited on the screen: the row is written only when
// nobody changed it since it was shown. The check and the write are one transaction with the
// key locked, so two workstations saving one row at the same moment cannot both pass it.
struct RegisterRowSave {
    QString table;
    QString order;    // the lookup order the key is on
    QVariantList key; // the key's values in that order
    // The stored row as it was shown (TableCursor::rowTexts); none when no stored row was
    // shown, and then a stored row with the key counts as changed elsewhere.
    std::optional<QStringList> shown;
    QList<QPair<QString, QVariant>> values;    // the fields written
    QList<QPair<QString, QVariant>> newValues; // further fields a new row gets
};

enum class SaveOutcome { Saved, ChangedElsewhere };

// A stored register row: its values by field position, and its texts for the check above.
struct RegisterRow {
    QVariantList values;
    QStringList texts;
};
std::optional<RegisterRow> FindRegisterRow(Database &db, const QString &table, const QString &order, const QVariantList &key);

SaveOutcome SaveRegisterRow(Database &db, const RegisterRowSave &save);

// The row before or after the given one in a lookup order (`at`: the values of the order's
// fields of the row shown); without a row, the last or the first. None past either end.
std::optional<RegisterRow> NeighbourRow(Database &db, const QString &table, const QString &order, const std::optional<QVariantList> &at,
                                        bool forward);

// Deletes the row with the key; false when there was none.
bool DeleteRegisterRow(Database &db, const QString &table, const QString &order, const QVariantList &key);

// Holds the key of a table until the transaction ends: its rows against every other writer,
// and against this program's other workstations also a key that has no row yet. SQLite's
// transactions already hold the whole file.
void LockKey(Database &db, const QString &table, const QString &order, const QVariantList &key);

} // namespace vadov::store

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vadov::store {

enum class FieldType { Text, Int16, Int32, UInt16, Double, Boolean, Date, Time, DateTime, Blob };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // characters, for text fields
    bool required = false;
    // Numbers kept right-aligned with leading blanks (customer, seller, currency and work-type
    // numbers): a typed "7" is the key "  7".
    bool rightAligned = false;
};

// A lookup order kept as an index. Most are known by their field list; a few also by a name
// that windows use instead ("IDXKoodi", "FF$PRIMARY", "idxTyyppi", "idxMyyntiPvm").
struct IndexDef {
    QString name; // empty when the order is known only by its fields
    QStringList fields;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields; // in declared order: some readers take fields by position
    QList<IndexDef> indexes;

    // Case-blind; -1 when the table has no such field.
    int fieldIndex(const QString &fieldName) const;
    // The index whose name, or whose field list, matches the given text without regard to case.
    const IndexDef *findIndex(const QString &nameOrFields) const;
    // The fields that appear in some index: each has a key column beside it (see sql.h).
    QStringList keyFields() const;
};

// The version of the tables as this program makes them (kept in the embedded file). Any
// change to a table, an index or a key column raises it, so that files made before are
// brought up to date on opening.
inline constexpr int kSchemaVersion = 4;
// The first version whose key columns every SQLite tool can compute: files of earlier
// versions have their tables rebuilt.
inline constexpr int kPortableKeysVersion = 2;

// Every table of the system.
const QList<TableDef> &AllTables();
// Case-blind; nullptr for an unknown name.
const TableDef *FindTable(const QString &name);

} // namespace vadov::store

#pragma once

#include "schema.h"

#include <QStringList>
#include <QVariant>

// How tables, values and keys look in SQL on the two engines.
//
// Every table has a hidden row id "vrowid" (the walking order of a cursor without an index
// and the tie-breaker of non-unique orders), and every field that is part of a lookup order
// has a generated key column "<field>_k" beside it: texts folded to the Finnish case-blind
// order, and NULL replaced by a value below every other, so that keys compare as plain
// binary values and NULLs do not fall out of ordered walks. Indexes are built on key columns.
namespace vadov::store {

enum class Engine { Sqlite, Postgres };

// What kind of statement a text is, by its first word. Statements that read or write rows
// are prepared once per connection; everything else (transaction control, settings, locks of
// whole tables, DDL) runs as it is.
bool IsRowStatement(const QString &sql);
bool IsReadStatement(const QString &sql);
// An insert, update or delete that returns no rows.
bool IsWriteWithoutRows(const QString &sql);

// A date as yyyy-MM-dd and a time as HH:mm:ss.zzz; an invalid one as an empty text.
QString IsoDateText(const QDate &d);
QString IsoTimeText(const QTime &t);

QString TableSql(const TableDef &table);
QString ColumnSql(const FieldDef &field);
QString KeyColumnSql(const FieldDef &field);
QString IndexSqlName(const TableDef &table, const IndexDef &index);
inline QString RowIdSql() { return QStringLiteral("\"vrowid\""); }

// CREATE TABLE and CREATE INDEX statements, each with IF NOT EXISTS.
QStringList CreateStatements(const TableDef &table, Engine engine);

// The expression that selects a field so that FromStorage can read it.
QString SelectExpression(const FieldDef &field, Engine engine);

// A value of the field's type (or a text to be read as one) in the form that is bound for
// the engine. Throws DbError when a text does not read as the field's type.
QVariant ToStorage(const FieldDef &field, const QVariant &value, Engine engine);
// A value as read back, as the field's type; NULL gives an invalid QVariant.
QVariant FromStorage(const FieldDef &field, const QVariant &stored);
// The value of a field's key column for a given field value, for positioning and ranges.
QVariant KeyValue(const FieldDef &field, const QVariant &value, Engine engine);

// The conditions that keep the key columns of an order's leading fields between two keys,
// both inclusive (`start` and `end` as KeyValue gives them, either one may be empty). The
// leading values both keys share are compared for equality, the rest as whole rows: a
// server plans "(a, b) >= (1, x) AND (a, b) <= (1, y)" by a guess and may read the whole
// table, while "a = 1 AND b >= x AND b <= y" is sought in the index. Without `withStart`
// (or `withEnd`) the bound of that side is left out and the other one stays a whole row:
// a read on from a key bounds that side itself, and an equality there would have SQLite
// seek to the start of the equal values and step over every row before the key again.
QStringList KeyRangeConditions(const QStringList &keyColumns, const QVariantList &start, const QVariantList &end, bool withStart = true,
                               bool withEnd = true);
// The values the conditions bind, in their order.
QVariantList KeyRangeBinds(const QVariantList &start, const QVariantList &end, bool withStart = true, bool withEnd = true);
// How many leading values two range keys share: the fields the conditions compare for equality.
int SharedKeyPrefix(const QVariantList &start, const QVariantList &end);

// The stable text form of a value: the same value always gives the same text.
QString StableText(const FieldDef &field, const QVariant &value);

} // namespace vadov::store

/*
 * Builds INSERT, UPDATE, DELETE and aggregate statements for tables found by FindTable. Values are
 * bound through ToStorage or KeyValue, and columns are addressed with ColumnSql or KeyColumnSql.
 * RowInserter fixes its column list and conflict clause once, then writes rows one at a time or
 * queues them into multi-row INSERTs. The other functions select rows by a key or a key range over
 * the fields of a lookup order, written as field names separated by ';'. Unknown tables or fields,
 * a table without a unique key, and keys that do not fit the order all throw DbError.
 */
#include "rowwriter.h"

namespace vadov::store {

namespace {

const TableDef &tableNamed(const QString &name)
{
    const TableDef *table = FindTable(name);
    if (!table)
        throw DbError(QStringLiteral("Table %1 does not exist.").arg(name));
    return *table;
}

// Names are trimmed first, so "Name " finds the field Name.
int fieldOf(const TableDef &table, const QString &name)
{
    const int at = table.fieldIndex(name.trimmed());
    if (at < 0)
        throw DbError(QStringLiteral("Table %1 has no field %2.").arg(table.name, name));
    return at;
}

const IndexDef &uniqueOrder(const TableDef &table)
{
    // The first unique index in the table's list serves as the conflict target.
    for (const IndexDef &index : table.indexes) {
        if (index.unique)
            return index;
    }
    throw DbError(QStringLiteral("Table %1 has no unique key.").arg(table.name));
}

QStringList keyColumns(const TableDef &table, const QStringList &fields)
{
    QStringList columns;
    for (const QString &field : fields)
        columns.append(KeyColumnSql(table.fields[fieldOf(table, field)]));
    return columns;
}

} // namespace

RowInserter::RowInserter(Database &db, const QString &table, const QStringList &fields, OnConflict conflict)
    : m_db(db), m_table(tableNamed(table))
{
    QStringList columns;
    for (const QString &field : fields) {
        m_fields.append(fieldOf(m_table, field));
        columns.append(ColumnSql(m_table.fields[m_fields.last()]));
    }
    m_columns = columns.join(QStringLiteral(", "));
    // OnConflict::Fail adds no clause, so a duplicate key makes the INSERT fail. Ignore skips the
    // row, and any other choice overwrites every written column from excluded.
    if (conflict != OnConflict::Fail) {
        const QString target = keyColumns(m_table, uniqueOrder(m_table).fields).join(QStringLiteral(", "));
        if (conflict == OnConflict::Ignore) {
            m_conflict = QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(target);
        } else {
            QStringList assignments;
            for (const QString &column : columns)
                assignments.append(column + QStringLiteral(" = excluded.") + column);
            m_conflict = QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(target, assignments.join(QStringLiteral(", ")));
        }
    }
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                .arg(TableSql(m_table), m_columns, QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")), m_conflict);
}

QVariantList RowInserter::storedValues(const QVariantList &values) const
{
    if (values.size() != m_fields.size())
        throw DbError(QStringLiteral("%1 values were given for %2 fields of %3.").arg(values.size()).arg(m_fields.size()).arg(m_table.name));
    QVariantList row;
    row.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FieldDef &field = m_table.fields[m_fields[i]];
        // Each value is converted for the engine before the required check, so a value that
        // ToStorage turns into null is refused as well.
        QVariant stored = ToStorage(field, values[i], m_db.engine());
        if (field.required && stored.isNull())
            throw DbError(QStringLiteral("Field %1 of table %2 must have a value.").arg(field.name, m_table.name));
        row.append(std::move(stored));
    }
    return row;
}

bool RowInserter::insert(const QVariantList &values)
{
    // Returns true only when a row was written; under Ignore, a conflicting row writes nothing and
    // gives false.
    return m_db.exec(m_sql, storedValues(values)).numRowsAffected() > 0;
}

namespace {
// Rows a bulk statement writes: few statements, and well under the engines' limits on
// parameters (SQLite 32,766; PostgreSQL 65,535).
constexpr int kBulkRows = 256;
}

void RowInserter::queue(const QVariantList &values)
{
    // Values are converted and checked here, so a bad row throws when queued rather than at flush.
    // The 256th queued row flushes at once.
    m_queued.append(storedValues(values));
    if (++m_queuedRows == kBulkRows)
        flush();
}

void RowInserter::flush()
{
    // What is left goes in statements of 128, 64, ... rows: every statement is one of a few
    // shapes, each prepared once per connection.
    const QString row = QLatin1Char('(') + QStringList(m_fields.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    const qsizetype width = m_fields.size();
    qsizetype done = 0;
    while (m_queuedRows > 0) {
        int rows = kBulkRows;
        while (rows > m_queuedRows)
            rows /= 2;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3%4")
                                .arg(TableSql(m_table), m_columns, QStringList(rows, row).join(QStringLiteral(", ")), m_conflict);
        // mid slices the flat value list: rows × fields values, starting at done × fields.
        m_db.write(sql, m_queued.mid(done * width, rows * width));
        done += rows;
        m_queuedRows -= rows;
    }
    m_queued.clear();
}


void AddRangeConditions(const TableDef &table, const QString &orderText, const QVariantList &start, const QVariantList &end, Engine engine,
                        QStringList &conditions, QVariantList &binds, const QString &alias)
{
    // The start and end keys may each cover only a leading part of the order's fields.
    const QStringList order = orderText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (start.size() > order.size() || end.size() > order.size())
        throw DbError(QStringLiteral("A key of %1 values does not fit the order %2 of %3.")
                          .arg(std::max(start.size(), end.size()))
                          .arg(orderText, table.name));
    // With an alias, each column is qualified by it, so the conditions can sit in a statement over
    // several tables.
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList columns;
    QVariantList startKeys, endKeys;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const FieldDef &field = table.fields[fieldOf(table, order[i])];
        columns.append(prefix + KeyColumnSql(field));
        if (i < start.size())
            startKeys.append(KeyValue(field, start[i], engine));
        if (i < end.size())
            endKeys.append(KeyValue(field, end[i], engine));
    }
    conditions.append(KeyRangeConditions(columns, startKeys, endKeys));
    binds.append(KeyRangeBinds(startKeys, endKeys));
}

QList<double> SumOver(Database &db, const QString &tableName, const QString &order, const QVariantList &rangeStart, const QVariantList &rangeEnd,
                      const QStringList &fields, qint64 *rows)
{
    const TableDef &table = tableNamed(tableName);
    // count(*) comes first, so the sums start at result column 1.
    QStringList sums{QStringLiteral("count(*)")}, conditions;
    for (const QString &field : fields)
        sums.append(QStringLiteral("sum(%1)").arg(ColumnSql(table.fields[fieldOf(table, field)])));
    QVariantList binds;
    AddRangeConditions(table, order, rangeStart, rangeEnd, db.engine(), conditions, binds);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QStringLiteral(", ")), TableSql(table));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    auto result = db.exec(sql, binds);
    QList<double> values;
    // An aggregate without GROUP BY gives one row. A sum over no rows is NULL and reads as 0.0.
    const bool any = result.next();
    if (rows)
        *rows = any ? result.value(0).toLongLong() : 0;
    for (int i = 0; i < fields.size(); ++i)
        values.append(any ? result.value(i + 1).toDouble() : 0.0);
    return values;
}

qint64 CopyRows(Database &db, const RowCopy &copy)
{
    const TableDef &from = tableNamed(copy.from);
    const TableDef &to = tableNamed(copy.to);
    const Engine engine = db.engine();
    QStringList targets, selected, conditions;
    QVariantList binds;
    for (const auto &[field, value] : copy.constants) {
        const FieldDef &target = to.fields[fieldOf(to, field)];
        if (target.type != FieldType::Text)
            throw DbError(QStringLiteral("Field %1 of %2 is no text: copied rows take fixed texts only.").arg(target.name, to.name));
        targets.append(ColumnSql(target));
        // Typed, so that the server knows what the bound value is before it sees a row.
        selected.append(engine == Engine::Postgres ? QStringLiteral("CAST(? AS text)") : QStringLiteral("?"));
        binds.append(ToStorage(target, value, engine));
    }
    // Constants come first both in the column list and in binds, so their values precede the range
    // and equality binds in the order the ? marks appear.
    for (const auto &[target, source] : copy.fields) {
        targets.append(ColumnSql(to.fields[fieldOf(to, target)]));
        selected.append(ColumnSql(from.fields[fieldOf(from, source)]));
    }
    AddRangeConditions(from, copy.order, copy.rangeStart, copy.rangeEnd, engine, conditions, binds);
    for (const auto &[name, value] : copy.equal) {
        const FieldDef &field = from.fields[fieldOf(from, name)];
        const QString empty = field.type == FieldType::Text ? QStringLiteral("''") : QStringLiteral("0");
        // COALESCE lets a NULL field match an empty text, or 0 for other types, so an equality on
        // "" also copies rows where the field is NULL.
        conditions.append(QStringLiteral("COALESCE(%1, %2) = ?").arg(ColumnSql(field), empty));
        binds.append(ToStorage(field, value, engine));
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                      .arg(TableSql(to), targets.join(QStringLiteral(", ")), selected.join(QStringLiteral(", ")), TableSql(from));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return db.exec(sql, binds).numRowsAffected();
}

namespace {

// "k1 = ? AND k2 = ?" over the leading key fields of an order.
QString keyEquals(const TableDef &t, const QString &order, const QVariantList &key, Engine engine, QVariantList &binds)
{
    const QStringList fields = order.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // An empty key would match every row, so it is refused. A key may cover only the leading
    // fields of the order.
    if (key.isEmpty() || key.size() > fields.size())
        throw DbError(QStringLiteral("A key of %1 values does not fit the order %2 of %3.").arg(key.size()).arg(order, t.name));
    QStringList conditions;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const FieldDef &field = t.fields[fieldOf(t, fields[i])];
        conditions.append(KeyColumnSql(field) + QStringLiteral(" = ?"));
        binds.append(KeyValue(field, key[i], engine));
    }
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

void LockRows(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    if (db.engine() != Engine::Postgres)
        return; // SQLite's write transaction already holds the file
    const TableDef &t = tableNamed(table);
    QVariantList binds;
    const QString where = keyEquals(t, order, key, db.engine(), binds);
    // Locks each stored row whose leading key fields match; a row that does not exist yet is not
    // covered.
    db.write(QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE").arg(RowIdSql(), TableSql(t), where), binds);
}

bool AddToNumber(Database &db, const QString &table, const QString &order, const QVariantList &key, const QString &field, double amount,
                 std::optional<double> atLeast)
{
    const TableDef &t = tableNamed(table);
    const QString column = ColumnSql(t.fields[fieldOf(t, field)]);
    // The amount is bound first because its ? comes first, in the SET clause; the key's binds
    // follow for the WHERE.
    QVariantList binds{amount};
    QString where = keyEquals(t, order, key, db.engine(), binds);
    if (atLeast) {
        where += QStringLiteral(" AND COALESCE(%1, 0) + ? >= ?").arg(column);
        binds << amount << *atLeast;
    }
    // False when no row matches the key or the floor would be crossed.
    return db.exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + ? WHERE %3").arg(TableSql(t), column, where), binds).numRowsAffected() > 0;
}

int DeleteByKey(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    const TableDef &t = tableNamed(table);
    QVariantList binds;
    const QString where = keyEquals(t, order, key, db.engine(), binds);
    // Returns the number of rows removed, which can be several when the key covers only leading
    // fields.
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableSql(t), where), binds).numRowsAffected();
}

} // namespace vadov::store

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

int fieldOf(const TableDef &table, const QString &name)
{
    const int at = table.fieldIndex(name.trimmed());
    if (at < 0)
        throw DbError(QStringLiteral("Table %1 has no field %2.").arg(table.name, name));
    return at;
}

const IndexDef &uniqueOrder(const TableDef &table)
{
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
    m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(TableSql(m_table), columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (conflict == OnConflict::Fail)
        return;
    const QString target = keyColumns(m_table, uniqueOrder(m_table).fields).join(QStringLiteral(", "));
    if (conflict == OnConflict::Ignore) {
        m_sql += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(target);
        return;
    }
    QStringList assignments;
    for (const QString &column : columns)
        assignments.append(column + QStringLiteral(" = excluded.") + column);
    m_sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(target, assignments.join(QStringLiteral(", ")));
}

bool RowInserter::insert(const QVariantList &values)
{
    if (values.size() != m_fields.size())
        throw DbError(QStringLiteral("%1 values were given for %2 fields of %3.").arg(values.size()).arg(m_fields.size()).arg(m_table.name));
    QVariantList binds;
    binds.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const FieldDef &field = m_table.fields[m_fields[i]];
        QVariant stored = ToStorage(field, values[i], m_db.engine());
        if (field.required && stored.isNull())
            throw DbError(QStringLiteral("Field %1 of table %2 must have a value.").arg(field.name, m_table.name));
        binds.append(std::move(stored));
    }
    return m_db.exec(m_sql, binds).numRowsAffected() > 0;
}

int DeleteByKey(Database &db, const QString &table, const QString &order, const QVariantList &key)
{
    const TableDef &t = tableNamed(table);
    const QStringList fields = order.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (key.isEmpty() || key.size() > fields.size())
        throw DbError(QStringLiteral("A key of %1 values does not fit the order %2 of %3.").arg(key.size()).arg(order, t.name));
    QStringList conditions;
    QVariantList binds;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const FieldDef &field = t.fields[fieldOf(t, fields[i])];
        conditions.append(KeyColumnSql(field) + QStringLiteral(" = ?"));
        binds.append(KeyValue(field, key[i], db.engine()));
    }
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(TableSql(t), conditions.join(QStringLiteral(" AND "))), binds)
        .numRowsAffected();
}

} // namespace vadov::store

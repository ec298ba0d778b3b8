/*
 * Reads and advances the per-key values of the PARAM table with one parameterised statement each,
 * matching on the Avain key column. Every function passes the key through keyOf first, so callers
 * may give keys of any length.
 */
#include "param.h"

#include "core/finnishorder.h"

#include <QSqlQuery>

namespace vadov::store {

namespace {

const TableDef &paramTable()
{
    return *FindTable(QStringLiteral("PARAM"));
}

// Only the first 10 characters count, so two keys that share them find the same row.
QString keyOf(const QString &key)
{
    return FinnishFold(key.left(10));
}

} // namespace

QString ParamNext(Database &db, const QString &key, bool increment)
{
    const TableDef &t = paramTable();
    const FieldDef &avain = t.fields[t.fieldIndex(QStringLiteral("Avain"))];
    const QString where = KeyColumnSql(avain) + QStringLiteral(" = ?");
    // The increment is a single UPDATE … RETURNING, so reading and writing are one statement. A
    // key without a row updates nothing and returns no row. A null counter counts from 0, so it
    // becomes 1.
    auto query = increment
        ? db.exec(QStringLiteral("UPDATE %1 SET \"arvoint32\" = COALESCE(\"arvoint32\", 0) + 1 WHERE %2 RETURNING \"arvoint32\"")
                      .arg(TableSql(t), where),
                  {keyOf(key)})
        : db.exec(QStringLiteral("SELECT \"arvoint32\" FROM %1 WHERE %2").arg(TableSql(t), where), {keyOf(key)});
    if (!query.next())
        return QString();
    return QString::number(query.value(0).toLongLong()).left(30);
}

std::pair<QString, QString> ParamGet(Database &db, const QString &key)
{
    const TableDef &t = paramTable();
    const FieldDef &avain = t.fields[t.fieldIndex(QStringLiteral("Avain"))];
    auto query = db.exec(QStringLiteral("SELECT \"arvostr\", \"arvoint32\" FROM %1 WHERE %2 = ?").arg(TableSql(t), KeyColumnSql(avain)),
                              {keyOf(key)});
    if (!query.next())
        return {};
    const QVariant number = query.value(1);
    // A null integer gives an empty second text rather than "0". The text is cut to 80 characters
    // and the number to 10.
    return {query.value(0).toString().left(80), number.isNull() ? QString() : QString::number(number.toLongLong()).left(10)};
}

QString ParamStr(Database &db, const QString &key)
{
    return ParamGet(db, key).first;
}

} // namespace vadov::store

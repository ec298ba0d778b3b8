#include "cashsums.h"

#include "rowwriter.h"
#include "schema.h"
#include "sql.h"

namespace vadov::store {

namespace {

const TableDef &receiptRows() { return *FindTable(QStringLiteral("KASKUITT")); }

QString columnOf(const TableDef &table, const char *field)
{
    return ColumnSql(table.fields[table.fieldIndex(QString::fromLatin1(field))]);
}

QString column(const TableDef &table, const char *field, const QString &alias)
{
    return alias + QLatin1Char('.') + columnOf(table, field);
}

QString keyColumn(const TableDef &table, const char *field, const QString &alias)
{
    return alias + QLatin1Char('.') + KeyColumnSql(table.fields[table.fieldIndex(QString::fromLatin1(field))]);
}

// The rows of alias `a` of the till over the days, as conditions joined by AND; adds their binds.
QString daysOfTill(const QString &alias, int till, const QDate &from, const QDate &to, Engine engine, QVariantList &binds)
{
    QStringList conditions;
    AddRangeConditions(receiptRows(), QStringLiteral("KassaNo;KPvm"), {till, from}, {till, to}, engine, conditions, binds, alias);
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

QString CentsSql(const QString &column, Engine engine)
{
    // PostgreSQL's round() of a double rounds half to even, as nearbyint does.
    if (engine == Engine::Postgres)
        return QStringLiteral("CAST(round(%1 * 100) AS bigint)").arg(column);
    // SQLite's rounds half away from zero: the whole part, and the fraction decides, a half
    // going to the even neighbour. Subtracting the whole part of a double is exact.
    const QString y = QStringLiteral("(%1 * 100)").arg(column);
    const QString whole = QStringLiteral("CAST(%1 AS INTEGER)").arg(y);
    const QString fraction = QStringLiteral("(%1 - %2)").arg(y, whole);
    return QStringLiteral("(%1 + CASE WHEN %2 > 0.5 THEN 1 WHEN %2 < -0.5 THEN -1 WHEN %2 = 0.5 OR %2 = -0.5 THEN %1 % 2 ELSE 0 END)")
        .arg(whole, fraction);
}

QList<ReceiptRowGroup> GroupReceiptRows(Database &db, int till, const QDate &from, const QDate &to)
{
    const TableDef &t = receiptRows();
    const Engine engine = db.engine();
    const QString a = QStringLiteral("k");
    const QString type = QStringLiteral("COALESCE(%1, 0)").arg(column(t, "KTyyppi", a));
    const QString payment = QStringLiteral("COALESCE(%1, 0)").arg(column(t, "KMaksuTapa", a));
    const QString vatCode = QStringLiteral("COALESCE(%1, '')").arg(column(t, "KLvvkdi", a));
    const QString name = QStringLiteral("CASE WHEN %1 = 1 THEN %2 END").arg(type, column(t, "KTNimi", a));
    QVariantList binds;
    const QString where = daysOfTill(a, till, from, to, engine, binds);
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4, count(*), COALESCE(sum(%5), 0), COALESCE(sum(%6), 0) FROM %7 %8 "
                                       "WHERE %9 GROUP BY %1, %2, %3, %4")
                            .arg(type, payment, vatCode, name, CentsSql(column(t, "KSumma", a), engine), CentsSql(column(t, "KLvv", a), engine),
                                 TableSql(t), a, where);
    auto result = db.exec(sql, binds);
    QList<ReceiptRowGroup> groups;
    while (result.next()) {
        ReceiptRowGroup g;
        g.type = result.value(0).toInt();
        g.payment = result.value(1).toInt();
        g.vatCode = result.value(2).toString();
        g.name = result.value(3).isNull() ? QString() : result.value(3).toString();
        g.rows = result.value(4).toLongLong();
        g.totalCents = result.value(5).toLongLong();
        g.vatCents = result.value(6).toLongLong();
        groups.append(g);
    }
    return groups;
}

qint64 ListReceipts(Database &db, int till, const QDate &from, const QDate &to, const QString &reportNumber,
                    const QHash<QString, QString> &names)
{
    const TableDef &t = receiptRows();
    const TableDef &list = *FindTable(QStringLiteral("TMPKAS04"));
    const TableDef &customers = *FindTable(QStringLiteral("KASASI"));
    const Engine engine = db.engine();
    const QString text = engine == Engine::Postgres ? QStringLiteral("CAST(? AS text)") : QStringLiteral("?");
    const QString k = QStringLiteral("k"), e = QStringLiteral("e"), s = QStringLiteral("s");

    QVariantList binds{reportNumber};
    QString name = QStringLiteral("substr(%1, 1, 35)").arg(column(t, "KTNimi", k));
    if (!names.isEmpty()) {
        QString cases;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            cases += QStringLiteral(" WHEN %1 THEN %1").arg(text);
            binds << it.key() << it.value();
        }
        name = QStringLiteral("CASE %1%2 ELSE %3 END").arg(column(t, "KTNimi", k), cases, name);
    }
    const QString where = daysOfTill(k, till, from, to, engine, binds);
    const auto sumRow = [&](const QString &alias) { return QStringLiteral("COALESCE(%1, 0) = 1").arg(column(t, "KTyyppi", alias)); };
    // The receipt's first sum row: no sum row of the same receipt over the days comes before it.
    // The receipt is found by its key (till and number), which the table's primary order
    // serves with the receipt's few rows; the days only filter those. Looked for among the
    // period's rows instead, each sum row would scan the whole period: the file's planner,
    // which has no statistics, is kept from choosing that by leaving its day unindexable.
    const QString eDay = (engine == Engine::Sqlite ? QStringLiteral("+") : QString()) + keyColumn(t, "KPvm", e);
    binds << KeyValue(t.fields[t.fieldIndex(QStringLiteral("KPvm"))], from, engine);
    const QString firstSumRow = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 %2 WHERE %3 = %4 AND %5 = %6 AND %7 >= ? AND %8 AND (%7 < %9 OR (%7 = %9 AND %10 < %11)))")
                                    .arg(TableSql(t), e, keyColumn(t, "KassaNo", e), keyColumn(t, "KassaNo", k), keyColumn(t, "KNro", e),
                                         keyColumn(t, "KNro", k), eDay, sumRow(e), keyColumn(t, "KPvm", k))
                                    .arg(keyColumn(t, "KRivi", e), keyColumn(t, "KRivi", k));
    const QString sameReceipt = QStringLiteral("%1 = %2 AND %3 = %4")
                                    .arg(keyColumn(customers, "KassaNo", s), keyColumn(t, "KassaNo", k), keyColumn(customers, "KNro", s),
                                         keyColumn(t, "KNro", k));
    const QStringList targets{columnOf(list, "RapNo"),    columnOf(list, "Knro"),        columnOf(list, "Selite"),
                              columnOf(list, "Yhteensa"), columnOf(list, "AlvYhteensa"), columnOf(list, "AsNo"),
                              columnOf(list, "AsNimi")};
    const QStringList selected{text,
                               column(t, "KNro", k),
                               name,
                               CentsSql(column(t, "KSumma", k), engine) + QStringLiteral(" / 100.0"),
                               CentsSql(column(t, "KLvv", k), engine) + QStringLiteral(" / 100.0"),
                               column(customers, "AsNo", s),
                               column(customers, "AsNimi", s)};
    const QString sql = QStringLiteral("INSERT INTO ") + TableSql(list) + QStringLiteral(" (") + targets.join(QStringLiteral(", "))
        + QStringLiteral(") SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + TableSql(t) + QLatin1Char(' ') + k
        + QStringLiteral(" LEFT JOIN ") + TableSql(customers) + QLatin1Char(' ') + s + QStringLiteral(" ON ") + sameReceipt
        + QStringLiteral(" WHERE ") + where + QStringLiteral(" AND ") + sumRow(k) + QStringLiteral(" AND ") + firstSumRow;
    return db.exec(sql, binds).numRowsAffected();
}

} // namespace vadov::store

// Every lookup order of every table, walked through the cursor over random rows, must visit
// the rows exactly as SQL's ORDER BY on the same key columns does: forward, backward and
// inside a key range, across many batches, with equal keys, NULLs, negative numbers, dates,
// times and mixed-case Finnish texts.
#include "support/testdatabase.h"

#include "store/tablecursor.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace vadov;
using namespace vadov::store;

namespace {

// Rows per table before unique-key clashes drop some of them in fill.
constexpr int kRowsPerTable = 160;
// Small batches make a walk of a few hundred rows cross many batch boundaries.
constexpr int kBatch = 7;

// Mixed case, Nordic and accented letters, digit strings that sort as text, a leading space and an
// inner space, so case-blind and text orders are put to work.
const QStringList kWords = {QStringLiteral("mäkinen"), QStringLiteral("MÄKINEN"), QStringLiteral("Makinen"),
                            QStringLiteral("Öhman"),   QStringLiteral("öhman"),   QStringLiteral("Åberg"),
                            QStringLiteral("aalto"),   QStringLiteral("Aalto"),   QStringLiteral("zetor"),
                            QStringLiteral("Ärrä"),    QStringLiteral("éclair"),  QStringLiteral("Müller"),
                            QStringLiteral("10"),      QStringLiteral("9"),       QStringLiteral(" 7"),
                            QStringLiteral("a b"),     QStringLiteral("z"),       QStringLiteral("Y")};

// Makes random field values from a seed, so each run makes the same rows.
class RowMaker {
public:
    explicit RowMaker(quint32 seed) : m_random(seed) {}

    // A field that is not required is NULL about one time in eight; otherwise the value follows
    // the field's type.
    QVariant value(const FieldDef &field)
    {
        if (!field.required && m_random.bounded(8) == 0)
            return {};
        switch (field.type) {
        case FieldType::Text: {
            QString text = kWords.at(m_random.bounded(int(kWords.size())));
            // Most texts get a suffix so unique keys find room; the rest tie on purpose.
            if (m_random.bounded(3) != 0)
                text += QString::number(m_random.bounded(1000));
            // A right-aligned field gets a number from 0 to 99 padded with spaces to its width;
            // the true argument cuts the text to that width.
            if (field.rightAligned)
                text = QString::number(m_random.bounded(100)).rightJustified(field.width, QLatin1Char(' '), true);
            return text.left(field.width);
        }
        case FieldType::Int16:
            // One value in three uses the wide range, and the rest fall between -20 and 19, so
            // keys tie and go negative.
            return m_random.bounded(3) == 0 ? m_random.bounded(-32767, 32767) : m_random.bounded(-20, 20);
        case FieldType::Int32:
            // Doubling keeps the wide values between about -2e9 and 2e9, inside 32 bits.
            return m_random.bounded(3) == 0 ? m_random.bounded(-1000000000, 1000000000) * 2 : m_random.bounded(-20, 20);
        case FieldType::UInt16:
            return m_random.bounded(3) == 0 ? m_random.bounded(0, 65535) : m_random.bounded(0, 20);
        case FieldType::Double: {
            static const double values[] = {-1.5, -0.01, 0.0, 0.1, 2.25, 1e10, -1e10, 3.333333333333, 123.456};
            return values[m_random.bounded(int(std::size(values)))];
        }
        case FieldType::Boolean:
            return m_random.bounded(2) == 1;
        case FieldType::Date:
            return QDate(1990, 1, 1).addDays(m_random.bounded(40 * 365));
        case FieldType::Time:
            // Whole seconds, with 123 milliseconds added half the time.
            return QTime(0, 0).addMSecs(m_random.bounded(24 * 3600) * 1000 + (m_random.bounded(2) ? 123 : 0));
        case FieldType::DateTime:
            return QDateTime(QDate(2020, 1, 1).addDays(m_random.bounded(2000)), QTime(0, 0).addSecs(m_random.bounded(86400)));
        case FieldType::Blob:
            return QByteArray::number(m_random.generate());
        }
        return {};
    }

private:
    QRandomGenerator m_random;
};

// Rows go in through plain SQL INSERT statements rather than the cursor, each value turned into
// the engine's storage form by ToStorage.
void fill(Database &db, const TableDef &table, quint32 seed)
{
    RowMaker maker(seed);
    QStringList columns;
    for (const FieldDef &field : table.fields)
        columns.append(ColumnSql(field));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(TableSql(table), columns.join(QStringLiteral(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (int i = 0; i < kRowsPerTable; ++i) {
        QVariantList values;
        for (const FieldDef &field : table.fields)
            values.append(ToStorage(field, maker.value(field), db.engine()));
        // Each row is its own statement, so a failed insert loses only that row.
        try {
            db.exec(sql, values);
        } catch (const DbError &) {
            // A clash on a unique key: that row is simply not there.
        }
    }
}

// The rows as SQL orders them, in the cursor's stable text form.
QList<QStringList> orderedBySql(Database &db, const TableDef &table, const QList<int> &order, bool unique,
                                const QString &where = QString(), const QVariantList &binds = {})
{
    QStringList selected;
    for (const FieldDef &field : table.fields)
        selected.append(SelectExpression(field, db.engine()));
    QStringList keys;
    for (const int at : order)
        keys.append(KeyColumnSql(table.fields[at]));
    // For a non-unique order the row id breaks ties, and the cursor's walks must visit equal keys
    // in that same order.
    if (!unique)
        keys.append(RowIdSql());
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), TableSql(table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    auto query = db.exec(sql, binds);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList texts;
        for (int i = 0; i < table.fields.size(); ++i)
            texts.append(StableText(table.fields[i], FromStorage(table.fields[i], query.value(i))));
        rows.append(texts);
    }
    return rows;
}

QList<QStringList> walkForward(TableCursor &c)
{
    QList<QStringList> rows;
    for (c.first(); !c.eof(); c.next())
        rows.append(c.rowTexts());
    return rows;
}

QList<QStringList> walkBackward(TableCursor &c)
{
    QList<QStringList> rows;
    // prepend keeps the list in forward order, so it compares directly with walkForward and the
    // SQL result.
    for (c.last(); !c.bof(); c.prior())
        rows.prepend(c.rowTexts());
    return rows;
}

} // namespace

class TstCursorOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyOrderWalksAsSqlOrdersIt_data() { test::AddEngineRows(); }
    void everyOrderWalksAsSqlOrdersIt();
};

void TstCursorOrders::everyOrderWalksAsSqlOrdersIt()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Database &db = t.db();
    quint32 seed = 20261213;
    int ordersWalked = 0;
    for (const TableDef &table : AllTables()) {
        // The seed grows by one for each table, so the tables get different rows while every run
        // repeats the same rows.
        fill(db, table, ++seed);
        for (const IndexDef &index : table.indexes) {
            // The table and key fields, used to label any failing check.
            const QString name = table.name + QLatin1Char(' ') + index.fields.join(QLatin1Char(';'));
            TableCursor c(db, table.name);
            c.setBatchSize(kBatch);
            c.setIndexFieldNames(index.fields.join(QLatin1Char(';')));
            c.open();
            QList<int> order;
            for (const QString &field : index.fields)
                order.append(table.fieldIndex(field));
            const QList<QStringList> expected = orderedBySql(db, table, order, index.unique);
            QVERIFY2(!expected.isEmpty(), qPrintable(name));
            // Only orders with more than 21 rows, three batches of 7, count toward the total
            // checked at the end.
            if (expected.size() > kBatch * 3)
                ++ordersWalked; // narrow unique keys (a one-letter code) hold only a few rows
            QVERIFY2(walkForward(c) == expected, qPrintable(name + QStringLiteral(" forward")));
            QVERIFY2(walkBackward(c) == expected, qPrintable(name + QStringLiteral(" backward")));

            // A range on the leading field, between the values of two rows a third apart.
            const FieldDef &lead = table.fields[order.first()];
            const auto leadValue = [&](const QStringList &row) { return QVariant(row.at(order.first())); };
            // The rows at one third and two thirds of the order, e.g. rows 50 and 100 of 150, give
            // the two ends of the range.
            QVariant low = leadValue(expected.at(expected.size() / 3));
            QVariant high = leadValue(expected.at(expected.size() * 2 / 3));
            if (low.toString().isEmpty() || high.toString().isEmpty())
                continue; // NULL ends do not make a range
            // The SQL side bounds only the leading field with BETWEEN, which includes both ends,
            // using the same values turned by KeyValue.
            c.setRange({low}, {high});
            const QList<QStringList> ranged =
                orderedBySql(db, table, order, index.unique, KeyColumnSql(lead) + QStringLiteral(" BETWEEN ? AND ?"),
                             {KeyValue(lead, low, db.engine()), KeyValue(lead, high, db.engine())});
            QVERIFY2(!ranged.isEmpty(), qPrintable(name));
            QVERIFY2(walkForward(c) == ranged, qPrintable(name + QStringLiteral(" range")));
            QVERIFY2(walkBackward(c) == ranged, qPrintable(name + QStringLiteral(" range backward")));
            // The count inside the range must equal the number of rows SQL returns for it.
            QCOMPARE(c.recordCount(), ranged.size());
        }
    }
    // Requires more than 40 orders with over three batches of rows, so the walks cross many batch
    // boundaries.
    QVERIFY(ordersWalked > 40);
}

QTEST_GUILESS_MAIN(TstCursorOrders)
#include "tst_cursor_orders.moc"

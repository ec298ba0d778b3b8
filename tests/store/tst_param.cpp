/*
 * Tests the `PARAM` accessors, whose rows hold a key in `Avain`, an integer in `ArvoInt32` and a
 * string in `ArvoStr`. `accessors` checks `ParamNext` incrementing or only reading, `ParamGet`
 * returning the string and the number as text, `ParamStr`, and key matching.
 * `concurrentIncrementsNeverRepeat` starts several `param_worker` processes that increment the
 * same key against the same database. It gathers every value they print and requires no repeats
 * and a final counter equal to the total.
 */
#include "support/testdatabase.h"

#include "store/param.h"
#include "store/tablecursor.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::store;

namespace {

// Appends one `PARAM` row through a cursor. A null `QVariant` leaves the integer unset, which
// `ParamGet` then returns as an empty string (see `CrdBtn01`).
void addParam(Database &db, const QString &key, const QVariant &number, const QString &text)
{
    TableCursor c(db, "PARAM");
    c.open();
    c.append();
    c.setValue("Avain", key);
    c.setValue("ArvoInt32", number);
    c.setValue("ArvoStr", text);
    c.post();
}

} // namespace

class TstParam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessors_data() { test::AddEngineRows(); }
    void accessors();
    void concurrentIncrementsNeverRepeat_data() { test::AddEngineRows(); }
    void concurrentIncrementsNeverRepeat();
};

void TstParam::accessors()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addParam(t.db(), "AsiNo", 41, QString());
    addParam(t.db(), "CrdBtn01", QVariant(), "Kausi 30#1#30");

    // With true, the stored 41 is raised and the new value 42 returned; with false the next call
    // only reads 42 back.
    QCOMPARE(ParamNext(t.db(), "AsiNo", true), QStringLiteral("42"));
    QCOMPARE(ParamNext(t.db(), "AsiNo", false), QStringLiteral("42"));
    // The pair is (string, number as text); the `AsiNo` row has no string, so the first element is
    // empty.
    QCOMPARE(ParamGet(t.db(), "AsiNo"), std::make_pair(QString(), QStringLiteral("42")));
    QCOMPARE(ParamStr(t.db(), "CrdBtn01"), QStringLiteral("Kausi 30#1#30"));
    QCOMPARE(ParamGet(t.db(), "CrdBtn01"), std::make_pair(QStringLiteral("Kausi 30#1#30"), QString()));
    // The key is cut to its 10 characters, and found without regard to case.
    addParam(t.db(), "LCard12345", QVariant(), "1;2;3");
    QCOMPARE(ParamStr(t.db(), "lcard123456789"), QStringLiteral("1;2;3"));

    // A missing key gives empty results and creates nothing.
    QCOMPARE(ParamNext(t.db(), "LastCard", true), QString());
    QCOMPARE(ParamGet(t.db(), "LastCard"), std::make_pair(QString(), QString()));
    TableCursor c(t.db(), "PARAM");
    c.open();
    // The three rows are exactly those added above, so neither `ParamNext` nor `ParamGet` on the
    // missing `LastCard` appended one.
    QCOMPARE(c.recordCount(), 3);
}

void TstParam::concurrentIncrementsNeverRepeat()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addParam(t.db(), "AsiNo", 0, QString());

    const int workers = 6;
    const int each = 40;
    // The worker binary sits next to this test's binary. It gets engine, server name, alias, key
    // and count as arguments and prints one value per line.
    const QString program = QCoreApplication::applicationDirPath() + "/param_worker";
    QList<QProcess *> processes;
    for (int i = 0; i < workers; ++i) {
        auto *p = new QProcess(this);
        // An empty server name is sent as "-" so the argument keeps its position in the list.
        p->start(program, {engine, t.settings().serverName.isEmpty() ? "-" : t.settings().serverName, t.settings().alias,
                           "AsiNo", QString::number(each)});
        processes.append(p);
    }
    QSet<int> given;
    for (QProcess *p : processes) {
        // Each worker gets two minutes, and a failing worker's stderr becomes the failure message.
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const int value = line.toInt();
            QVERIFY2(!given.contains(value), qPrintable(QStringLiteral("%1 was given twice").arg(value)));
            given.insert(value);
        }
    }
    // 6 workers × 40 increments = 240 distinct values; since the counter started at 0, a plain
    // read must then give 240.
    QCOMPARE(given.size(), workers * each);
    QCOMPARE(ParamNext(t.db(), "AsiNo", false), QString::number(workers * each));
}

QTEST_GUILESS_MAIN(TstParam)
#include "tst_param.moc"

// The journal through kill -9: a till killed while it keeps receipts offline and while it
// synchronises them, many times over. Afterwards nothing the till reported kept is lost,
// nothing is stored twice or in part, the numbers run without a gap, and the journal file
// stays whole.
#include "journalrun.h"
#include "support/testdatabase.h"

#include "till/tilljournal.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <map>

using namespace vadov;
using test::checkStored;
using test::run;
using test::Run;

namespace {

// A worker run until it has printed `lines` lines (or ended), then killed; `killed` says
// whether the kill met it still at work.
QList<QByteArray> runAndKill(const QStringList &args, int lines, int *killed)
{
    QProcess worker;
    QList<QByteArray> printed;
    QByteArray pending;
    QObject::connect(&worker, &QProcess::readyReadStandardOutput, [&] {
        pending += worker.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            printed.append(pending.left(end));
            pending.remove(0, end + 1);
        }
        if (printed.size() >= lines && worker.state() == QProcess::Running)
            worker.kill();
    });
    worker.start(QStringLiteral(VADOV_JOURNAL_WORKER), args);
    if (!worker.waitForStarted(60000))
        return printed;
    worker.waitForFinished(300000);
    if (worker.exitStatus() == QProcess::CrashExit)
        ++*killed;
    return printed;
}

QString integrity(const QString &journalPath)
{
    till::TillJournal journal(journalPath);
    auto check = journal.db().exec(QStringLiteral("PRAGMA integrity_check"));
    return check.next() ? check.value(0).toString() : QStringLiteral("no answer");
}

} // namespace

class TstJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtAnyMoment_data() { test::AddEngineRows(); }
    void killedAtAnyMoment();
    // An online sale killed at each of its steps, then the till started again and
    // synchronised: nothing lost, nothing doubled, no stop, and a slip never printed offered.
    void killedAtEveryStepOfAnOnlineSave_data();
    void killedAtEveryStepOfAnOnlineSave();
};

void TstJournal::killedAtAnyMoment()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Portela-till.db"));
    QRandomGenerator random(20261213);

    // Offline: kept receipts, killed in the middle of keeping.
    std::map<QString, int> reported;
    int killedKeeping = 0;
    for (int run = 0; run < 8; ++run) {
        const int lines = 1 + random.bounded(25);
        for (const QByteArray &line : runAndKill({QStringLiteral("keep"), path, QStringLiteral("30")}, lines, &killedKeeping)) {
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 3);
            reported[QString::fromLatin1(parts[1])] = parts[2].toInt();
        }
        QCOMPARE(integrity(path), QStringLiteral("ok"));
    }
    QCOMPARE(killedKeeping, 8);
    int kept = 0;
    {
        till::TillJournal journal(path);
        const QList<till::TillJournal::Entry> entries = journal.entries(false);
        kept = static_cast<int>(entries.size());
        QVERIFY(kept >= static_cast<int>(reported.size()));
        std::map<QString, int> inJournal;
        for (int i = 0; i < kept; ++i) {
            QCOMPARE(entries[i].number, i + 1); // gapless, in order
            QCOMPARE(entries[i].rows.size(), 2);
            inJournal[entries[i].token] = entries[i].number;
        }
        for (const auto &[token, number] : reported)
            QCOMPARE(inJournal[token], number);
    }

    // Synchronising, killed in the middle again and again, then to the end.
    const QString where = engine == QLatin1String("sqlite") ? database.settings().serverName : database.settings().alias;
    int pending = kept;
    int killedSyncing = 0;
    for (int run = 0; run < 60 && pending > 0; ++run) {
        runAndKill({QStringLiteral("sync"), path, engine, where}, run < 50 ? 1 + random.bounded(6) : 1'000'000, &killedSyncing);
        QCOMPARE(integrity(path), QStringLiteral("ok"));
        till::TillJournal journal(path);
        pending = journal.pendingCount();
    }
    QCOMPARE(pending, 0);
    QVERIFY(killedSyncing >= 5);

    store::Database &db = database.db();
    auto receipts = db.exec(QStringLiteral("SELECT \"knro\", COUNT(*) FROM \"kaskuitt\" WHERE \"kassano\" = 1 GROUP BY \"knro\" ORDER BY \"knro\""));
    int expected = 0;
    while (receipts.next()) {
        QCOMPARE(receipts.value(0).toInt(), ++expected); // once each, without a gap
        QCOMPARE(receipts.value(1).toInt(), 3);           // two rows and the sum row, never part of one
    }
    QCOMPARE(expected, kept);
    auto tokens = db.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT \"token\") FROM \"kastalle\""));
    QVERIFY(tokens.next());
    QCOMPARE(tokens.value(0).toInt(), kept);
    QCOMPARE(tokens.value(1).toInt(), kept);
}

void TstJournal::killedAtEveryStepOfAnOnlineSave_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("stored");   // receipts in the database at the end
    QTest::addColumn<bool>("slipDue"); // the killed sale's slip offered at the restart
    for (const QString &engine : test::Engines()) {
        const auto row = [&](const char *step, int stored, bool due) {
            QTest::addRow("%s, %s", qPrintable(engine), step) << engine << QString::fromLatin1(step) << stored << due;
        };
        row("rows", 3, false);       // never kept, never stored: as if never paid
        row("journalled", 4, true);  // kept, not committed: stored from the journal
        row("committed", 4, true);   // committed, not marked: found by its token
        row("printed", 4, true);     // printed, not marked printed: offered once more
    }
}

void TstJournal::killedAtEveryStepOfAnOnlineSave()
{
    QFETCH(QString, engine);
    QFETCH(QString, step);
    QFETCH(int, stored);
    QFETCH(bool, slipDue);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase database(engine);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Portela-till.db"));
    const QString where = engine == QLatin1String("sqlite") ? database.settings().serverName : database.settings().alias;

    const Run killed = run({QStringLiteral("sell"), path, engine, where, QStringLiteral("3"), step, QStringLiteral("2")});
    QVERIFY(killed.killed);
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    const Run again = run({QStringLiteral("sell"), path, engine, where, QStringLiteral("2")});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.lines.count() - 2 > 0, slipDue);
    if (slipDue)
        QVERIFY2(again.lines.first().startsWith("due ") && again.lines.first().endsWith(" 2"), again.lines.first().constData());
    const Run synchronised = run({QStringLiteral("sync"), path, engine, where});
    QCOMPARE(synchronised.exitCode, 0);

    QCOMPARE(checkStored(database.db(), killed.lines + again.lines), stored);
    till::TillJournal journal(path);
    QCOMPARE(journal.pendingCount(), 0);
    QCOMPARE(journal.slipsDue(1).size(), 0);
}

QTEST_MAIN(TstJournal)
#include "tst_journal.moc"

#include "support/lossyproxy.h"
#include "support/replicatedpair.h"

#include "store/database.h"
#include "till/chainverify.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using namespace vadov;

namespace {

// A till process with the receipt numbers it reported stored.
struct Till {
    int number = 0;
    std::unique_ptr<QProcess> process;
    QList<int> stored;
    QByteArray pending;
};

} // namespace

class TstFailover : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three tills sell on a primary with a synchronous standby; the primary is killed in the
    // middle and the standby promoted. Every receipt a till reported stored is on the new
    // primary once, with its rows, the numbers of each till without a gap, and the tills sold
    // on without a restart.
    void receiptsSurviveThePrimary() { sellThroughAFailover(false); }
    // The same, with the first till's connection cut between a commit and its reply at the
    // moment the primary dies: the sale is found on the promoted standby, not stored twice.
    void commitReplyLostAtTheFailover() { sellThroughAFailover(true); }

private:
    void sellThroughAFailover(bool loseCommitReply);
};

void TstFailover::sellThroughAFailover(bool loseCommitReply)
{
    if (!test::ReplicatedPair::Available())
        QSKIP("no PostgreSQL server binaries: scripts/deps installs them");
    test::ReplicatedPair pair;
    QString problem;
    QVERIFY2(pair.start(&problem), qPrintable(problem));
    const QProcessEnvironment &env = pair.environment();
    const QString dir = pair.dir();
    const QString database = QStringLiteral("failover");
    {
        store::Database server(pair.server(QStringLiteral("postgres"), false));
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE failover"));
        store::Database db(pair.server(database, false));
        db.open();
        db.ensureSchema();
    }

    // The first till reaches the primary through a relay that can lose a commit's reply.
    qputenv("PGSSLMODE", "disable"); // the relay reads the plain protocol
    test::LossyProxy relay(env.value(QStringLiteral("VADOV_PAIR_PRIMARY_PORT")).toInt());
    constexpr int kReceipts = 80;
    std::vector<Till> tills(3);
    for (int i = 0; i < 3; ++i) {
        Till &till = tills[i];
        till.number = i + 1;
        till.process = std::make_unique<QProcess>();
        QProcessEnvironment tillEnv = env;
        tillEnv.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("disable"));
        tillEnv.insert(QStringLiteral("VADOV_TILL_PAUSE_MS"), QStringLiteral("25"));
        if (i == 0)
            tillEnv.insert(QStringLiteral("VADOV_PAIR_PRIMARY_PORT"), QString::number(relay.port()));
        till.process->setProcessEnvironment(tillEnv);
        QProcess *process = till.process.get();
        connect(process, &QProcess::readyReadStandardOutput, this, [&till, process] {
            till.pending += process->readAllStandardOutput();
            qsizetype end;
            while ((end = till.pending.indexOf('\n')) >= 0) {
                till.stored.append(till.pending.left(end).trimmed().toInt());
                till.pending.remove(0, end + 1);
            }
        });
        process->start(QStringLiteral(VADOV_FAILOVER_WORKER), {database, QString::number(till.number), QString::number(kReceipts)});
        QVERIFY(process->waitForStarted(30000));
    }
    const auto allHave = [&](int count) {
        for (const Till &till : tills) {
            if (till.stored.size() < count)
                return false;
        }
        return true;
    };
    // The primary dies in the middle of the selling.
    QTRY_VERIFY_WITH_TIMEOUT(allHave(10), 180000);
    if (loseCommitReply) {
        relay.loseNextCommitReply();
        QTRY_VERIFY_WITH_TIMEOUT(relay.replyLost(), 60000);
    }
    QVERIFY(pair.kill());
    int soldBeforeTheKill = 0;
    for (const Till &till : tills)
        soldBeforeTheKill += static_cast<int>(till.stored.size());
    QVERIFY(pair.promote());
    int refusals = 0;
    for (Till &till : tills) {
        QTRY_VERIFY_WITH_TIMEOUT(till.process->state() == QProcess::NotRunning, 300000);
        const QByteArray errors = till.process->readAllStandardError();
        QVERIFY2(till.process->exitCode() == 0, qPrintable(QString::fromUtf8(errors.right(600)).replace(QLatin1Char('\n'), QLatin1String(" | "))));
        refusals += static_cast<int>(errors.count("not stored"));
    }
    // The kill came while the tills were selling (a sale takes them at least 25 ms, and the kill
    // came after 10 of 80). A till whose next statement finds the standby already promoted
    // reconnects and sells on without a refusal; others are refused until it is.
    QVERIFY(soldBeforeTheKill < 3 * kReceipts);
    qInfo("%d receipts before the kill, %d saves refused while no server took writes", soldBeforeTheKill, refusals);

    // The administrator sees where the workstations write now.
    {
        QProcess encipher;
        encipher.start(QStringLiteral(VADOV_ADMIN), {QStringLiteral("--ini"), QDir(dir).filePath(QStringLiteral("none.ini")),
                                                     QStringLiteral("encipher")});
        encipher.write(env.value(QStringLiteral("VADOV_PAIR_PASSWORD")).toUtf8() + '\n');
        encipher.closeWriteChannel();
        QVERIFY(encipher.waitForFinished(60000));
        const QString key = QString::fromUtf8(encipher.readAllStandardOutput()).trimmed();
        const QString ini = QDir(dir).filePath(QStringLiteral("Portela.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[DataBase]\nAlias=failover\nEngine=TCPIP\nServerAddress=127.0.0.1\nPort=%1\nServerUser=vadov\nKey=%2\n"
                                  "Standbys=127.0.0.1:%3\n")
                       .arg(env.value(QStringLiteral("VADOV_PAIR_PRIMARY_PORT")), key, env.value(QStringLiteral("VADOV_PAIR_STANDBY_PORT")))
                       .toUtf8());
        file.close();
        QProcess status;
        status.start(QStringLiteral(VADOV_ADMIN), {QStringLiteral("--ini"), ini, QStringLiteral("db-status")});
        QVERIFY(status.waitForFinished(60000));
        const QString report = QString::fromUtf8(status.readAllStandardOutput());
        QVERIFY2(report.startsWith(QStringLiteral("Connected to: 127.0.0.1:%1, takes writes").arg(env.value(QStringLiteral("VADOV_PAIR_STANDBY_PORT")))),
                 qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("Server 127.0.0.1:%1: not reached").arg(env.value(QStringLiteral("VADOV_PAIR_PRIMARY_PORT")))),
                 qPrintable(report));
    }

    // On the promoted standby: each till's numbers 1 ... kReceipts once each, as reported.
    store::Database db(pair.standby(database));
    db.open();
    QVERIFY(db.serverStatus().acceptsWrites);
    for (const Till &till : tills) {
        QList<int> expected;
        for (int n = 1; n <= kReceipts; ++n)
            expected.append(n);
        QCOMPARE(till.stored, expected);
        auto rows = db.exec(QStringLiteral("SELECT knro, COUNT(*), SUM(CASE WHEN ktyyppi = 1 THEN 1 ELSE 0 END) FROM kaskuitt "
                                           "WHERE kassano = ? GROUP BY knro ORDER BY knro"),
                            {till.number});
        int receipts = 0;
        while (rows.next()) {
            ++receipts;
            QCOMPARE(rows.value(0).toInt(), receipts);      // no gap, none twice
            QCOMPARE(rows.value(1).toInt(), 2);             // the item row and the sum row
            QCOMPARE(rows.value(2).toInt(), 1);
        }
        QCOMPARE(receipts, kReceipts);
        auto counter = db.exec(QStringLiteral("SELECT COUNT(*) FROM kastalle WHERE kassano = ?"), {till.number});
        QVERIFY(counter.next());
        QCOMPARE(counter.value(0).toInt(), kReceipts); // one token per sale
    }
    // Each till's signed chain holds every receipt once, and says what the rows say.
    const till::ChainVerifyReport verified = till::VerifyChains(db, {});
    QVERIFY2(verified.exitCode() == 0, qPrintable(till::VerifySummary(verified).join(QLatin1Char('\n'))));
    QCOMPARE(verified.tills.size(), 3);
    for (const till::TillChainVerdict &t : verified.tills)
        QCOMPARE(t.receipts, kReceipts);
}

QTEST_GUILESS_MAIN(TstFailover)
#include "tst_failover.moc"

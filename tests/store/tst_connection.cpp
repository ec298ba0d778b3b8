#include "support/testdatabase.h"

#include "store/param.h"
#include "store/tablecursor.h"

#include <QLocalServer>
#include <QtTest>
#include <QEventLoop>
#include <QTimer>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace vadov;
using namespace vadov::store;

namespace {

int rowsOf(Database &db, const QString &table)
{
    TableCursor c(db, table);
    c.open();
    return static_cast<int>(c.recordCount());
}

bool runAsServerOwner(const QStringList &command)
{
    QProcess p;
    // The server started here outlives the test: it must not keep the files the test was
    // given open (a build lock held by the caller would then be held by the server for ever).
    p.setChildProcessModifier([] {
        for (int fd = 3; fd < 1024; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                ::close(fd);
        }
    });
    if (geteuid() == 0)
        p.start("runuser", QStringList{"-u", "postgres", "--"} + command);
    else
        p.start(command.first(), command.mid(1));
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

} // namespace

class TstConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void embeddedFileBesideProgramOrInFolder();
    void failedOpenGivesDatabaseText();
    void securedTransport();
    void socketFolderTransport();
    void serverSelection();
    void transactionRollsBackOnError_data() { test::AddEngineRows(); }
    void transactionRollsBackOnError();
    void lockTimeoutReachesCaller_data() { test::AddEngineRows(); }
    void lockTimeoutReachesCaller();
    void reconnectsAfterServerRestart();
    void lostConnectionRerunsOnlyReads();
    void oneLocalServerOfferedOnce();
    void innerRollbackEndsTheWholeTransaction_data() { test::AddEngineRows(); }
    void innerRollbackEndsTheWholeTransaction();
    void boundValuesComeBackAsTheyWent_data() { test::AddEngineRows(); }
    void boundValuesComeBackAsTheyWent();
    // Statements whose results are not needed at once go to a server with the next one waited
    // for: their failures still end the transaction, a rollback drops them, and a transaction
    // whose connection went before its first reply runs again whole.
    void statementsSentAheadWaitOnce_data() { test::AddEngineRows(); }
    void statementsSentAheadWaitOnce();
    // Work started from an event loop run inside an open transaction, or from another thread,
    // is refused instead of joining it; the transaction's own unit goes on.
    void anotherUnitNeverJoins_data() { test::AddEngineRows(); }
    void anotherUnitNeverJoins();
};

void TstConnection::embeddedFileBesideProgramOrInFolder()
{
    QTemporaryDir dir;
    ConnectionSettings s;
    s.alias = "DEMO";
    s.programDir = dir.path();
    {
        Database db(s);
        db.open();
        QVERIFY(QFile::exists(dir.filePath("DEMO.db")));
        QCOMPARE(db.countExistingTables(), static_cast<int>(AllTables().size()));
        auto q = db.exec("PRAGMA journal_mode");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    }
    s.serverName = dir.filePath("missing");
    Database missing(s);
    try {
        missing.open();
        QFAIL("opened a database in a missing folder");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("missing"), qPrintable(e.message()));
    }
}

void TstConnection::failedOpenGivesDatabaseText()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    ConnectionSettings s = test::TestDatabase::serverSettings("postgres");
    s.key = "wrong password";
    Database db(s);
    try {
        db.open();
        QFAIL("opened with a wrong password");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("password authentication failed"), qPrintable(e.message()));
    }
    s = test::TestDatabase::serverSettings("NO_SUCH_DB");
    Database none(s);
    QVERIFY_THROWS_EXCEPTION(DbError, none.open());
}

void TstConnection::securedTransport()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    const auto sslInUse = [](Database &db) {
        auto q = db.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
        return q.next() && q.value(0).toBool();
    };
    ConnectionSettings s = test::TestDatabase::serverSettings("postgres");
    s.secured = true;
    s.caFile = qEnvironmentVariable("VADOV_PG_CA");
    {
        Database verified(s);
        verified.open();
        QVERIFY(sslInUse(verified));
    }
    {
        s.caFile.clear();
        Database required(s);
        required.open();
        QVERIFY(sslInUse(required));
    }
    // A server whose certificate the CA does not vouch for is refused.
    QTemporaryDir dir;
    const QString otherCa = dir.filePath("other.crt");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=other",
                              "-keyout", dir.filePath("other.key"), "-out", otherCa});
    QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    s.caFile = otherCa;
    Database untrusted(s);
    QVERIFY_THROWS_EXCEPTION(DbError, untrusted.open());
}

void TstConnection::socketFolderTransport()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    ConnectionSettings s = test::TestDatabase::serverSettings("postgres");
    s.transport = Transport::NamedPipe;
    s.serverAddress.clear();
    s.serverName = qEnvironmentVariable("VADOV_PG_SOCKET_DIR");
    Database db(s);
    db.open();
    auto q = db.exec("SELECT inet_server_addr() IS NULL");
    QVERIFY(q.next());
    QVERIFY(q.value(0).toBool()); // no TCP address: the socket was used
}

void TstConnection::serverSelection()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    ConnectionSettings s = test::TestDatabase::serverSettings("postgres");
    s.serverAddress.clear();
    const QString port = qEnvironmentVariable("VADOV_PG_PORT");
    s.serverList = "localhost:" + port + ", 127.0.0.2:1;127.0.0.1:" + port;

    QStringList offered;
    Database cancelled(s);
    cancelled.setServerChooser([&](const QStringList &servers) {
        offered = servers;
        return std::optional<QString>();
    });
    QVERIFY_THROWS_EXCEPTION(DbError, cancelled.open());
    QVERIFY2(offered.contains("localhost:" + port) && offered.contains("127.0.0.1:" + port), qPrintable(offered.join(' ')));
    QVERIFY(!offered.contains("127.0.0.2:1")); // nobody answers there

    Database chosen(s);
    chosen.setServerChooser([&](const QStringList &) { return std::optional<QString>("localhost:" + port); });
    chosen.open();
    QVERIFY(chosen.describe().contains("localhost:" + port));
}

// Values bound to a prepared statement come back unchanged, whatever they hold: quotes,
// backslashes and question marks in texts (and a question mark in the statement's own text),
// a null text apart from an empty one, days, times to the millisecond, doubles to the last
// bit, bytes with zeros.
void TstConnection::boundValuesComeBackAsTheyWent()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Database &db = t.db();
    const QString cast = engine == "postgres" ? QStringLiteral("CAST(? AS %1)") : QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT '?''s', %1, %2, %3, %4, %5, %6, %7")
                            .arg(cast.arg("text"), cast.arg("text"), cast.arg("text"), cast.arg("date"), cast.arg("time"),
                                 cast.arg("double precision"), cast.arg("bytea"));
    const QString text = QStringLiteral("O'Brien \\ \"Ä?\" $1 ''");
    const QByteArray bytes("a\0b'\\\xff", 6);
    for (int round = 0; round < 2; ++round) { // prepared, then run again
        auto row = db.exec(sql, {text, QString(), QStringLiteral(""), QDate(2026, 12, 13), QTime(23, 59, 58, 123), 0.1 + 0.2, bytes});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("?'s"));
        QCOMPARE(row.value(1).toString(), text);
        QVERIFY(row.value(2).isNull());
        QVERIFY(!row.value(3).isNull());
        QCOMPARE(row.value(3).toString(), QString());
        QCOMPARE(row.value(4).toDate(), QDate(2026, 12, 13));
        QCOMPARE(QTime::fromString(row.value(5).toString().left(12), "HH:mm:ss.zzz"), QTime(23, 59, 58, 123));
        QCOMPARE(row.value(6).toDouble(), 0.1 + 0.2);
        QCOMPARE(row.value(7).toByteArray(), bytes);
    }

    // Writes: the rows each one changed, and the values stored as they went.
    const QString insert = QStringLiteral("INSERT INTO \"kaskuitt\" (\"kassano\", \"knro\", \"krivi\", \"ktnimi\", \"kmy\", \"ksumma\", "
                                          "\"kpvm\") VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    QCOMPARE(db.exec(insert, {1, 1, 1, text, QString(), 0.1 + 0.2, QStringLiteral("2026-12-13")}).numRowsAffected(), 1);
    QCOMPARE(db.exec(insert, {1, 1, 1, text, QString(), 0.1 + 0.2, QStringLiteral("2026-12-13")}).numRowsAffected(), 0);
    QCOMPARE(db.exec(insert, {1, 1, 2, QStringLiteral(""), QStringLiteral(""), -1.5, QString()}).numRowsAffected(), 1);
    QCOMPARE(db.exec(QStringLiteral("UPDATE \"kaskuitt\" SET \"kmaara\" = ? WHERE \"kassano\" = ?"), {qint64(7), 1}).numRowsAffected(), 2);
    QCOMPARE(db.exec(QStringLiteral("INSERT INTO \"askuva\" (\"asno\", \"askuva\") VALUES (?, ?)"), {QStringLiteral("1"), bytes}).numRowsAffected(), 1);
    const QString types = engine == "postgres" ? QStringLiteral("'-'") : QStringLiteral("typeof(\"ktnimi\") || typeof(\"kmy\") || typeof(\"ksumma\") || typeof(\"kmaara\")");
    auto stored = db.exec(QStringLiteral("SELECT \"ktnimi\", \"kmy\", \"ksumma\", \"kpvm\", \"kmaara\", %1 FROM \"kaskuitt\" ORDER BY \"krivi\"").arg(types));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), text);
    QVERIFY(stored.value(1).isNull());
    QCOMPARE(stored.value(2).toDouble(), 0.1 + 0.2);
    QCOMPARE(stored.value(3).toString().left(10), QStringLiteral("2026-12-13"));
    QCOMPARE(stored.value(4).toInt(), 7);
    if (engine != "postgres")
        QCOMPARE(stored.value(5).toString(), QStringLiteral("textnullrealinteger"));
    QVERIFY(stored.next());
    QVERIFY(!stored.value(1).isNull());
    QCOMPARE(stored.value(1).toString(), QString());
    QVERIFY(stored.value(3).isNull());
    QVERIFY(!stored.next());
    auto photo = db.exec(QStringLiteral("SELECT \"askuva\" FROM \"askuva\""));
    QVERIFY(photo.next());
    QCOMPARE(photo.value(0).toByteArray(), bytes);
    // A write the database refuses says why.
    try {
        db.exec(QStringLiteral("INSERT INTO \"kaskuitt\" (\"kassano\", \"knro\", \"krivi\") VALUES (?, ?, ?)"), {1, 1, 1});
        QFAIL("a duplicate key was stored");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("UNIQUE", Qt::CaseInsensitive) || e.message().contains("duplicate", Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }
}

void TstConnection::statementsSentAheadWaitOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Database &db = t.db();
    const bool server = engine == "postgres";
    const QString insert = QStringLiteral("INSERT INTO \"kaskuino\" (\"kassano\", \"knro\") VALUES (?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM \"kaskuino\"");
    const auto stored = [&] {
        auto row = db.exec(count);
        return row.next() ? row.value(0).toInt() : -1;
    };
    // A moment comes back as the same moment, whatever the server's time zone.
    const QDateTime moment(QDate(2026, 7, 1), QTime(12, 0, 0, 5));
    {
        const qint64 before = db.waits();
        Transaction tx(db);
        db.write(insert, {1, 10});
        db.write(insert, {2, 20});
        db.write(QStringLiteral("INSERT INTO \"kasavain\" (\"kassano\", \"seq\", \"avain\", \"rekisteroity\") VALUES (?, ?, ?, ?)"),
                 {1, 1, QStringLiteral("k"), moment});
        PendingResult ahead = db.send(count);
        QCOMPARE(stored(), 2); // the writes went first, and all of it with one wait
        QCOMPARE(db.waits() - before, server ? 1 : 0);
        auto counted = ahead.take();
        QVERIFY(counted.next());
        QCOMPARE(counted.value(0).toInt(), 2);
        tx.commit();
        QCOMPARE(db.waits() - before, server ? 2 : 0);
        auto registered = db.exec(QStringLiteral("SELECT \"rekisteroity\" FROM \"kasavain\""));
        QVERIFY(registered.next());
        QCOMPARE(registered.value(0).toDateTime(), moment);
    }
    // A write refused on the server ends its transaction where it next waits: nothing of it stays.
    try {
        Transaction tx(db);
        db.write(insert, {3, 30});
        db.write(insert, {1, 11}); // till 1 has its counter already
        db.write(insert, {4, 40});
        tx.commit();
        QFAIL("a duplicate till was stored");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains("UNIQUE", Qt::CaseInsensitive) || e.message().contains("duplicate", Qt::CaseInsensitive),
                 qPrintable(e.message()));
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(stored(), 2);
    // A rollback drops what was sent ahead; its results are never there.
    std::optional<PendingResult> dropped;
    {
        Transaction tx(db);
        db.write(insert, {5, 50});
        dropped = db.send(count);
    }
    QCOMPARE(stored(), 2);
    if (server)
        QVERIFY_THROWS_EXCEPTION(DbError, dropped->take());
    if (!server)
        return;
    // The connection goes while no transaction is open: the next one runs whole on a new one.
    auto other = t.connectAgain();
    other->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    {
        Transaction tx(db);
        db.write(insert, {6, 60});
        QCOMPARE(stored(), 3);
        tx.commit();
    }
    QCOMPARE(stored(), 3);
}

void TstConnection::transactionRollsBackOnError()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    try {
        Transaction tx(t.db());
        TableCursor c(t.db(), "KASKUINO");
        c.open();
        c.append();
        c.setValue("KassaNo", 1);
        c.setValue("KNro", 1);
        c.post();
        c.append();
        c.setValue("KassaNo", 1); // the same till twice: the second post fails
        c.post();
        tx.commit();
        QFAIL("a duplicate till was stored");
    } catch (const DbError &) {
    }
    QVERIFY(!t.db().inTransaction());
    QCOMPARE(rowsOf(t.db(), "KASKUINO"), 0);
}

void TstConnection::lockTimeoutReachesCaller()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    {
        TableCursor c(t.db(), "PARAM");
        c.open();
        c.append();
        c.setValue("Avain", "AsiNo");
        c.setValue("ArvoInt32", 1);
        c.post();
    }
    ConnectionSettings impatient = t.settings();
    impatient.lockTimeoutSeconds = 1;
    Database other(impatient);
    other.open();

    t.db().beginTransaction();
    t.db().lockExclusive(*FindTable("PARAM"));
    QCOMPARE(ParamNext(t.db(), "AsiNo", true), QStringLiteral("2"));
    QVERIFY_THROWS_EXCEPTION(DbError, ParamNext(other, "AsiNo", true));
    t.db().commit();
    QCOMPARE(ParamNext(other, "AsiNo", true), QStringLiteral("3"));
}

void TstConnection::reconnectsAfterServerRestart()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    test::TestDatabase t("postgres");
    QCOMPARE(rowsOf(t.db(), "KASTUOTE"), 0);
    const QString pgctl = qEnvironmentVariable("VADOV_PG_BIN") + "/pg_ctl";
    QVERIFY(runAsServerOwner({pgctl, "-D", qEnvironmentVariable("VADOV_PG_DATA"), "-m", "fast", "-w", "stop"}));
    QVERIFY_THROWS_EXCEPTION(DbError, rowsOf(t.db(), "KASTUOTE"));
    QVERIFY(runAsServerOwner({pgctl, "-D", qEnvironmentVariable("VADOV_PG_DATA"), "-l",
                              qEnvironmentVariable("VADOV_PG_DATA") + "/../server.log", "-w", "start"}));
    QCOMPARE(rowsOf(t.db(), "KASTUOTE"), 0); // the same connection object goes on
}

void TstConnection::lostConnectionRerunsOnlyReads()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    test::TestDatabase t("postgres");
    test::AddRow(t.db(), "PARAM", {{"Avain", "LASKURI"}, {"ArvoInt32", 5}});
    const auto dropConnection = [&] {
        auto other = t.connectAgain();
        other->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                    "AND pid <> pg_backend_pid()");
    };
    // A write whose connection went away is reported, not run again: its reply may have been
    // the only thing lost.
    dropConnection();
    QVERIFY_THROWS_EXCEPTION(DbError, ParamNext(t.db(), "LASKURI", true));
    QCOMPARE(ParamNext(t.db(), "LASKURI", true), QStringLiteral("6")); // reconnected: the next one works
    // A read is simply read again.
    dropConnection();
    QCOMPARE(ParamNext(t.db(), "LASKURI", false), QStringLiteral("6"));
}

void TstConnection::oneLocalServerOfferedOnce()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server");
    // The test server answers on its TCP port; a socket of the same port in /tmp is the same
    // server seen another way.
    ConnectionSettings settings = test::TestDatabase::serverSettings("postgres");
    const QString socket = QStringLiteral("/tmp/.s.PGSQL.%1").arg(settings.port);
    if (QFile::exists(socket))
        QSKIP("a socket of that port is there already");
    QLocalServer marker;
    QVERIFY(marker.listen(socket));
    settings.serverAddress.clear();
    const QStringList found = Database(settings).discoverServers();
    marker.close();
    QCOMPARE(found.filter(QStringLiteral(":%1").arg(settings.port)), QStringList{QStringLiteral("/tmp:%1").arg(settings.port)});
}

void TstConnection::innerRollbackEndsTheWholeTransaction()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    {
        Transaction outer(t.db());
        test::AddRow(t.db(), "PARAM", {{"Avain", "ENNEN"}});
        {
            Transaction inner(t.db());
            test::AddRow(t.db(), "PARAM", {{"Avain", "SISALLA"}});
        } // rolled back
        // The outer code must not go on writing outside any transaction.
        QVERIFY_THROWS_EXCEPTION(DbError, test::AddRow(t.db(), "PARAM", {{"Avain", "JALKEEN"}}));
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
    }
    QVERIFY(!t.db().inTransaction());
    QCOMPARE(rowsOf(t.db(), "PARAM"), 0);
    // The next transaction works as usual.
    Transaction next(t.db());
    test::AddRow(t.db(), "PARAM", {{"Avain", "UUSI"}});
    next.commit();
    QCOMPARE(rowsOf(t.db(), "PARAM"), 1);
}

void TstConnection::anotherUnitNeverJoins()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    {
        Transaction build(t.db());
        test::AddRow(t.db(), "PARAM", {{"Avain", "RAPORTTI"}});
        // A dialog's loop, say, in which another window saves.
        QString refused;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            try {
                Transaction sale(t.db());
                test::AddRow(t.db(), "PARAM", {{"Avain", "MYYNTI"}});
                sale.commit();
            } catch (const DbError &e) {
                refused = e.message();
            }
            loop.quit();
        });
        loop.exec();
        QCOMPARE(refused, Database::AnotherUnitText());
        QString fromThread;
        std::thread([&] {
            try {
                Transaction other(t.db());
            } catch (const DbError &e) {
                fromThread = e.message();
            }
        }).join();
        QCOMPARE(fromThread, Database::AnotherUnitText());
        // Its own parts still join it.
        Transaction part(t.db());
        test::AddRow(t.db(), "PARAM", {{"Avain", "OSA"}});
        part.commit();
        build.commit();
    }
    QCOMPARE(rowsOf(t.db(), "PARAM"), 2);
}

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"

/*
 * Tests the admin command-line program by running it as a child process with a settings file
 * written into a temporary folder, once for each database engine where a test has engine rows.
 * Each case checks the exit code and the text on standard error, then opens the database itself to
 * confirm what was stored, restored or left untouched. The backup test keeps selling receipts
 * through a ReceiptSaver while the backup process runs. The interruption test calls the backup and
 * restore functions in-process, with a feedback that starts answering "cancelled" once progress is
 * first reported. Fresh server databases made by a case are dropped at its end.
 */
#include "support/testdatabase.h"

#include "admin/backup.h"
#include "core/cipher.h"
#include "store/tablecursor.h"
#include "till/receiptsaver.h"

#include <QtTest>

using namespace vadov;

namespace {

// The exit code and both output streams of one run of the admin program, decoded as UTF-8.
struct Result {
    int code;
    QString out;
    QString err;
};

Result runAdmin(const QString &ini, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/../bin/vadov-admin", QStringList{"--ini", ini} + args);
    p.write(input);
    // Closing the write channel ends standard input, so a command that reads a password line does
    // not wait for more.
    p.closeWriteChannel();
    // A run that takes longer than two minutes is not killed here; the checks on its result then
    // fail.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A settings file of a workstation that uses the database of these settings; on the server
// over TLS with the test server's certificate when tls is set.
void writeIni(const QString &path, const store::ConnectionSettings &s, bool tls = false)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Com is the non-server case here: only the alias and the folder that holds the database are
    // written.
    if (s.transport == Transport::Com) {
        file.write(QStringLiteral("[DataBase]\nAlias=%1\nServerName=%2\n").arg(s.alias, s.serverName).toUtf8());
    } else {
        // The password is written enciphered with the built-in pass phrase behind the z# prefix,
        // the same form preparesADatabase expects for stored user passwords.
        const QString key = TextCipher(BuiltInPassPhrase()).EncryptPwd(s.key);
        file.write(QStringLiteral("[DataBase]\nAlias=%1\nEngine=TCPIP\nServerAddress=%2\nPort=%3\nServerUser=%4\nKey=z#%5\n")
                       .arg(s.alias, s.serverAddress)
                       .arg(s.port)
                       .arg(s.user, key)
                       .toUtf8());
        // The CA file comes from the VADOV_PG_CA environment variable, so the admin program
        // verifies the server against the same certificate as the tests.
        if (tls)
            file.write(QStringLiteral("SecuredTransport=Yes\nCAFile=%1\n").arg(qEnvironmentVariable("VADOV_PG_CA")).toUtf8());
    }
}

// Settings of a database that does not exist yet: a fresh folder, or a new name on the server.
store::ConnectionSettings freshDatabase(const QString &engine, const QTemporaryDir &dir)
{
    // For the embedded engine, an empty temporary folder is enough. For the server, 12 characters
    // of a fresh UUID give a database name that nobody has created yet.
    if (engine == "sqlite") {
        store::ConnectionSettings s;
        s.alias = "KOPIO";
        s.serverName = dir.path();
        return s;
    }
    return test::TestDatabase::serverSettings("vadov_copy_" + QUuid::createUuid().toString(QUuid::Id128).left(12));
}

void dropIfServer(const store::ConnectionSettings &s)
{
    if (s.transport == Transport::Com)
        return;
    // The drop is issued from the server's postgres database because a database cannot drop
    // itself; FORCE ends any sessions still connected to it.
    store::Database server(test::TestDatabase::serverSettings("postgres"));
    server.open();
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(s.alias));
}

// Receipt number -> stored rows (its item rows and the sum row) of one till.
QMap<int, int> receiptRows(store::Database &db, int till)
{
    QMap<int, int> rows;
    // A receipt is stored as one row per item plus one sum row, so a receipt of 3 items counts 4
    // here.
    auto q = db.exec("SELECT knro, count(*) FROM kaskuitt WHERE kassano = ? GROUP BY knro", {till});
    while (q.next())
        rows.insert(q.value(0).toInt(), q.value(1).toInt());
    return rows;
}

// Enough rows that a copy takes many steps.
void addFiller(store::Database &db, int products)
{
    // All filler rows are committed in one transaction. Codes from 100000 upward stay clear of the
    // 3001-range codes that these tests sell.
    store::Transaction tx(db);
    for (int i = 0; i < products; ++i)
        test::AddRow(db, "KASTUOTE", {{"TKoodi", QString::number(100000 + i)}, {"TNimi", QString("Täyte %1").arg(i)}});
    tx.commit();
}

} // namespace

// Each _data slot adds one row per engine; each test reads that engine and passes it to
// VADOV_SKIP_UNLESS_ENGINE before doing anything else.
class TstAdmin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparesADatabase_data() { test::AddEngineRows(); }
    void preparesADatabase();
    void ciphersLines();
    void backupDuringSales_data() { test::AddEngineRows(); }
    void backupDuringSales();
    void stoppedWorkLeavesNothingHalfWritten_data() { test::AddEngineRows(); }
    void stoppedWorkLeavesNothingHalfWritten();
    void refusesWrongFiles();
    void reportsForAScheduledTask_data() { test::AddEngineRows(); }
    void reportsForAScheduledTask();
};

void TstAdmin::preparesADatabase()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Portela.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    store::ConnectionSettings settings;
    if (engine == "sqlite") {
        file.write("[DataBase]\nAlias=ADMINTEST\n");
        settings.alias = "ADMINTEST";
        // The embedded database is found under programDir, the temporary folder, so the settings
        // used below to open it directly point at the same file.
        settings.programDir = dir.path();
    } else {
        // The process id in the alias keeps concurrent test runs from sharing one server database.
        const QString alias = "vadov_admin_" + QString::number(QCoreApplication::applicationPid());
        settings = test::TestDatabase::serverSettings(alias);
        const QString key = TextCipher(BuiltInPassPhrase()).EncryptPwd(settings.key);
        file.write(QStringLiteral("[DataBase]\nAlias=%1\nEngine=TCPIP\nServerAddress=%2\nPort=%3\nServerUser=%4\nKey=z#%5\n")
                       .arg(alias, settings.serverAddress).arg(settings.port).arg(settings.user, key).toUtf8());
    }
    file.close();

    Result r = runAdmin(ini, {"check"});
    if (engine == "postgres")
        QVERIFY(r.code != 0); // no database on the server yet (the embedded one creates itself)
    // init-db is run twice, and the second run must succeed as well.
    r = runAdmin(ini, {"init-db"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(runAdmin(ini, {"init-db"}).code == 0, "init-db is not idempotent");
    r = runAdmin(ini, {"seed-demo"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A second seed-demo must fail with its reason, so demo products are never added on top of
    // existing ones.
    r = runAdmin(ini, {"seed-demo"});
    QVERIFY(r.code != 0);
    QVERIFY(r.err.contains("already holds products"));
    // The password arrives as one line on standard input.
    r = runAdmin(ini, {"add-user", "MAIJA", "Maija Meikäläinen", "--admin"}, "Salasana1\n");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A lowercase copy of the existing MAIJA id must be refused.
    QVERIFY(runAdmin(ini, {"add-user", "maija", "Toinen"}, "x\n").code != 0);
    // The password "sixteen-letters!" has 16 characters; it must be refused with an error naming
    // the limit of 15.
    QVERIFY(runAdmin(ini, {"add-user", "LONG", "Pitkä"}, "sixteen-letters!\n").err.contains("15"));
    for (const char *id : {"", "   "}) { // no user without an id
        r = runAdmin(ini, {"add-user", id, "Tyhjä"}, "Salasana1\n");
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(QStringLiteral("Käyttäjätunnus ei voi olla tyhjä.")), qPrintable(r.err));
    }
    // A 26-character id must be refused with an error naming the limit of 25.
    QVERIFY(runAdmin(ini, {"add-user", QString(26, 'X'), "Pitkä"}, "Salasana1\n").err.contains("25"));
    r = runAdmin(ini, {"check"});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // check must count every table of the schema as present.
    QVERIFY(r.out.contains(QStringLiteral("Tables: %1 of %1").arg(store::AllTables().size())));

    {
        store::Database db(settings);
        // The database is opened directly here, to see what the admin commands actually stored.
        db.open();
        store::TableCursor users(db, "KAYTTAJA");
        users.setIndexFieldNames("Tunnus");
        users.open();
        QVERIFY(users.findKey({"MAIJA"}));
        const QString stored = users.text("Salasana");
        // The stored password carries the z# prefix, and deciphering the rest with the built-in
        // pass phrase gives back the typed password.
        QVERIFY(stored.startsWith("z#"));
        QCOMPARE(TextCipher(BuiltInPassPhrase()).DecryptPwd(stored.mid(2)), QStringLiteral("Salasana1"));
        QVERIFY(users.value("Admin").toBool());
        store::TableCursor products(db, "KASTUOTE");
        products.open();
        QVERIFY(products.recordCount() >= 40);
        store::TableCursor params(db, "PARAM");
        params.setIndexFieldNames("Avain");
        params.open();
        // After init-db and seed-demo, each of these keys must be in PARAM.
        for (const char *key : {"AsiNo", "CrdBtn01", "CrdBtn02", "CrdBtn03"})
            QVERIFY2(params.findKey({key}), key);
    }
    if (engine == "postgres") {
        store::Database server(test::TestDatabase::serverSettings("postgres"));
        server.open();
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(settings.alias));
    }
}

void TstAdmin::ciphersLines()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Portela.ini");
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // encipher and decipher use the pass phrase from the [Security] section, and the exact
    // expected text below is tied to this phrase.
    file.write("[Security]\nPassPhrase=TestPassPhrase-0123456789.,;\n");
    file.close();
    Result r = runAdmin(ini, {"encipher"}, "Moi^-^Vadov1^-^0^ABCDE^\n");
    // What goes into the settings file as it is: "Key=z#…".
    QCOMPARE(r.out.trimmed(), QStringLiteral("z#Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE="));
    // decipher accepts the stored value both with and without its z# prefix.
    for (const char *stored : {"z#Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE=\n", "Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE=\n"}) {
        r = runAdmin(ini, {"decipher"}, stored);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Moi^-^Vadov1^-^0^ABCDE^"));
    }
    // Input that is not base64 must fail and explain why on standard error.
    r = runAdmin(ini, {"decipher"}, "not base64!\n");
    QVERIFY(r.code != 0);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(runAdmin(ini, {"no-such-command"}).code != 0);
}

void TstAdmin::backupDuringSales()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Portela.ini");
    writeIni(ini, t.settings(), true); // pg_dump verifies the server as the workstation does
    // 5000 filler products make the backup run long enough for sales to happen during it.
    addFiller(t.db(), 5000);

    const int till = 7;
    // Till 7's receipts go straight into the test database, as with a till that is online.
    till::ReceiptSaver saver(t.db(), till);
    QMap<int, int> saved; // number -> rows stored with it
    auto sell = [&](int items) {
        till::Receipt receipt;
        for (int i = 0; i < items; ++i)
            receipt.addRow(till::MakeRow(QString::number(3001 + i), "Kahvi", 1, 2.5, "14", 14));
        const auto s = saver.LisaaKuitti(receipt, till::PaymentType::Cash, "1", "Anna", {}, QDateTime::currentDateTime());
        // The count is items + 1 because each receipt also stores its sum row, which matches what
        // receiptRows counts.
        saved.insert(s.number, items + 1);
    };
    for (int i = 0; i < 30; ++i)
        sell(1 + i % 4);
    // These receipts were all saved before the backup started, so every one of them must be in the
    // copy.
    const QMap<int, int> before = saved;

    // The tills go on selling until the copy is made.
    const QString file = dir.filePath("varmuus.kopio");
    QProcess backup;
    backup.start(QCoreApplication::applicationDirPath() + "/../bin/vadov-admin", {"--ini", ini, "backup", file});
    QVERIFY(backup.waitForStarted(60000));
    // Five minutes bound the selling loop in case the backup never finishes.
    QDeadlineTimer deadline(300000);
    int during = 0;
    // The do-while makes at least one sale after the backup process has started.
    do {
        sell(1 + during++ % 4);
        // processEvents gives QProcess the chance to notice the child's exit, so that state()
        // changes.
        QCoreApplication::processEvents();
    } while (backup.state() != QProcess::NotRunning && !deadline.hasExpired());
    QVERIFY(!deadline.hasExpired());
    // If the loop stopped while the process still ran, it gets one more minute to finish.
    QVERIFY(backup.state() == QProcess::NotRunning || backup.waitForFinished(60000));
    const QByteArray said = backup.readAllStandardError();
    QVERIFY2(backup.exitCode() == 0, said.constData());
    QVERIFY(said.contains("100%")); // the progress bar

    QTemporaryDir restoredDir;
    // The restore goes into a database that does not exist yet.
    const auto fresh = freshDatabase(engine, restoredDir);
    const QString freshIni = restoredDir.filePath("Portela.ini");
    writeIni(freshIni, fresh);
    Result r = runAdmin(freshIni, {"restore", file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    {
        store::Database copy(fresh);
        copy.open();
        const QMap<int, int> copied = receiptRows(copy, till);
        // Every receipt stored before the backup began, with all its rows.
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(copied.value(it.key()), it.value());
        // And the copy is one moment: each receipt whole, and the till's counter where its
        // last receipt left it.
        for (auto it = copied.begin(); it != copied.end(); ++it)
            QCOMPARE(it.value(), saved.value(it.key()));
        // kaskuino holds the till's last receipt number. In the copy it must equal the highest
        // copied receipt, so no receipt number the copy counts for is missing from it.
        auto counter = copy.exec("SELECT knro FROM kaskuino WHERE kassano = ?", {till});
        QVERIFY(counter.next());
        QCOMPARE(counter.value(0).toInt(), copied.lastKey());
        QCOMPARE(test::RowCount(copy, "KASTUOTE"), qint64(5000));
    }
    QVERIFY(runAdmin(freshIni, {"check"}).code == 0);

    // A database that holds data is replaced only when told so.
    r = runAdmin(freshIni, {"restore", file});
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains("--force"), qPrintable(r.err));
    r = runAdmin(freshIni, {"restore", file, "--force"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    {
        store::Database copy(fresh);
        copy.open();
        // The count can be higher because receipts sold during the backup may be in the copy too.
        QVERIFY(receiptRows(copy, till).size() >= before.size());
    }
    dropIfServer(fresh);
}

void TstAdmin::stoppedWorkLeavesNothingHalfWritten()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    addFiller(t.db(), 5000);
    QTemporaryDir dir;
    const QString file = dir.filePath("kopio");
    // Stops once the work is under way.
    bool started = false;
    // progress records that work has begun, and cancelled answers true from then on, so the
    // operation stops at its first cancel check after the first progress report.
    admin::Feedback stopping;
    stopping.progress = [&](int) { started = true; };
    stopping.cancelled = [&] { return started; };
    // The two engines go through different in-process backup functions, given the same feedback.
    auto backup = [&](const QString &target, const admin::Feedback &f) {
        if (engine == "sqlite")
            admin::BackupSqlite(admin::SqliteFile(t.settings()), target, f);
        else
            admin::BackupPostgres(t.settings(), target, f);
    };
    QVERIFY_THROWS_EXCEPTION(admin::Interrupted, backup(file, stopping));
    // The interrupted backup must leave no file at all in the folder, not even a hidden temporary
    // one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An older copy under the name stays as it was.
    backup(file, {});
    // The bytes of a complete backup, kept to compare with after the next interrupted run.
    const QByteArray whole = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    if (engine == "sqlite") // a copy is one file that opens as it is, with no write-ahead log beside it
        QCOMPARE(int(whole.at(18)), 1);
    // The new row makes a fresh backup differ from the file on disk, so an overwritten file would
    // show.
    test::AddRow(t.db(), "KASTUOTE", {{"TKoodi", "UUSI"}, {"TNimi", "Uusi"}});
    // started is reset so that the next run is again stopped after its first progress report.
    started = false;
    QVERIFY_THROWS_EXCEPTION(admin::Interrupted, backup(file, stopping));
    // Only the old copy remains: the interrupted backup neither replaced it nor left a partial
    // file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kopio"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), whole);

    // A restore stopped half-way leaves the database as it was: here, without a row.
    QTemporaryDir restoredDir;
    const auto fresh = freshDatabase(engine, restoredDir);
    // The embedded restore must not create a target file. The server restore is given an existing
    // empty database, which must still have no tables after the interruption.
    if (engine == "sqlite") {
        started = false;
        QVERIFY_THROWS_EXCEPTION(admin::Interrupted, admin::RestoreSqlite(file, admin::SqliteFile(fresh), false, stopping));
        QCOMPARE(QDir(restoredDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        store::Database server(test::TestDatabase::serverSettings("postgres"));
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(fresh.alias));
        started = false;
        QVERIFY_THROWS_EXCEPTION(admin::Interrupted, admin::RestorePostgres(fresh, file, false, stopping));
        store::Database copy(fresh);
        copy.open();
        QCOMPARE(copy.countExistingTables(), 0);
        copy.close();
        dropIfServer(fresh);
    }
}

void TstAdmin::refusesWrongFiles()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Portela.ini");
    store::ConnectionSettings s;
    // The folder holds no database, so the backup finds nothing to copy.
    s.alias = "TYHJA";
    s.serverName = dir.path();
    writeIni(ini, s);
    // A plain text file that restore must recognise as not being a backup.
    QFile text(dir.filePath("muistio.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("ei kopio");
    text.close();
    const struct {
        QStringList args;
        const char *said;
    } cases[] = {
        {{"backup"}, "backup needs one FILE"},
        {{"restore"}, "restore needs one FILE"},
        {{"backup", dir.filePath("kopio")}, "does not exist"}, // no database yet
        {{"backup", dir.filePath("ei/ole/kopio")}, "does not exist"},
        {{"restore", dir.filePath("muistio.txt")}, "not a backup made by vadov-admin"},
        {{"restore", dir.filePath("puuttuu")}, "cannot be read"},
    };
    // Each case must fail with a non-zero code and its own message on standard error.
    for (const auto &c : cases) {
        const Result r = runAdmin(ini, c.args);
        QVERIFY2(r.code != 0, qPrintable(c.args.join(' ')));
        QVERIFY2(r.err.contains(c.said), qPrintable(r.err));
    }
    // Nothing was made on the way.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"muistio.txt", "Portela.ini"}));
}

// A manager's nightly task: the day's reports of a till into files, and every way it can go wrong.
void TstAdmin::reportsForAScheduledTask()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Portela.ini");
    writeIni(ini, t.settings());
    // All three receipts of till 3 are sold on this day, at 10, 11 and 12 o'clock.
    const QDate day(2026, 12, 1);
    till::ReceiptSaver saver(t.db(), 3);
    for (int i = 0; i < 3; ++i) {
        till::Receipt receipt;
        // Quantities 1, 2 and 3 of Kahvi and one Uintilippu per receipt give 6 and 3 units over
        // the day.
        receipt.addRow(till::MakeRow("3001", "Kahvi", 1 + i, 2.5, "14", 14));
        receipt.addRow(till::MakeRow("3002", "Uintilippu", 1, 6.0, "10", 10));
        saver.LisaaKuitti(receipt, till::PaymentType::Cash, "1", "Anna", {}, QDateTime(day, QTime(10 + i, 0)));
    }

    const QString pdf = dir.filePath("kassa.pdf"), csv = dir.filePath("kassa.csv");
    // With --from alone, in day.month.year form, the report covers one day, as the printed period
    // below shows.
    Result r = runAdmin(ini, {"report", "cash", "--till", "3", "--from", "1.12.2026", "--pdf", pdf, "--csv", csv});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("till 3, 1.12.2026 - 1.12.2026"));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
    QFile table(csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QString rows = QString::fromUtf8(table.readAll());
    QVERIFY2(rows.contains("Uintilippu") && rows.contains("33,00"), qPrintable(rows)); // 3 x 6,00 + 6 x 2,50
    // The report was for the files: no work rows stay behind.
    QCOMPARE(test::RowCount(t.db(), "TMPKAS01"), 0);
    QCOMPARE(test::RowCount(t.db(), "TMPKAS03"), 0);

    // The products report accepts ISO dates and writes over the same csv path; reading the file
    // from its start must then show that report's product.
    r = runAdmin(ini, {"report", "products", "--till", "3", "--from", "2026-12-01", "--to", "2026-12-01", "--csv", csv});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(table.seek(0));
    QVERIFY2(QString::fromUtf8(table.readAll()).contains("Kahvi"), "the products report replaced the file");

    // Nothing written where anything went wrong; an earlier file stays as it was.
    store::ConnectionSettings away;
    away.transport = Transport::TcpIp;
    away.alias = "vadov";
    away.serverAddress = "127.0.0.1";
    away.port = 1; // nothing listens there
    away.user = "vadov";
    const QString awayIni = dir.filePath("Poissa.ini");
    writeIni(awayIni, away);
    const QString other = dir.filePath("muu.pdf");
    // Each case names its expected exit code: 3 when nothing was sold in the period, 4 when the
    // database cannot be reached, and 1 for bad arguments or a file that cannot be written.
    const struct {
        QString ini;
        QStringList args;
        int code;
        const char *said;
    } cases[] = {
        {ini, {"report", "cash", "--till", "3", "--from", "2.12.2026", "--pdf", other}, 3, "no receipts"},
        {ini, {"report", "cash", "--till", "3", "--from", "31.11.2026", "--pdf", other}, 1, "31.11.2026 is not a day"},
        {ini, {"report", "cash", "--till", "3", "--from", "2.12.2026", "--to", "1.12.2026", "--pdf", other}, 1, "ends"},
        {ini, {"report", "cash", "--till", "0", "--from", "today", "--pdf", other}, 1, "till number"},
        {ini, {"report", "cash", "--from", "today", "--pdf", other}, 1, "no till number"},
        {ini, {"report", "cash", "--till", "3", "--from", "today"}, 1, "--pdf FILE or --csv FILE"},
        {ini, {"report", "kassa", "--from", "today", "--pdf", other}, 1, "unknown report"},
        {ini, {"report", "cash", "--till", "3", "--from", "1.12.2026", "--pdf", dir.filePath("ei/ole/kassa.pdf")}, 1, "could not be written"},
        {awayIni, {"report", "cash", "--till", "3", "--from", "yesterday", "--pdf", other}, 4, "cannot be reached"},
    };
    for (const auto &c : cases) {
        r = runAdmin(c.ini, c.args);
        QVERIFY2(r.code == c.code, qPrintable(c.args.join(' ') + ": " + QString::number(r.code) + " " + r.err));
        QVERIFY2(r.err.contains(c.said), qPrintable(r.err));
        // muu.pdf must not exist after any failing case, so nothing half-written is left under
        // that name.
        QVERIFY(!QFile::exists(other));
    }
    // The work rows are also gone after the failed reports.
    QCOMPARE(test::RowCount(t.db(), "TMPKAS01"), 0);
}

// The test runs without a GUI; QProcess and the database work need only the core application.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"

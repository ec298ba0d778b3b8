#include "support/testdatabase.h"

#include "core/cipher.h"
#include "store/tablecursor.h"

#include <QtTest>

using namespace vadov;

namespace {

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
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TstAdmin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparesADatabase_data() { test::AddEngineRows(); }
    void preparesADatabase();
    void ciphersLines();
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
        settings.programDir = dir.path();
    } else {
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
    r = runAdmin(ini, {"init-db"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(runAdmin(ini, {"init-db"}).code == 0, "init-db is not idempotent");
    r = runAdmin(ini, {"seed-demo"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = runAdmin(ini, {"seed-demo"});
    QVERIFY(r.code != 0);
    QVERIFY(r.err.contains("already holds products"));
    r = runAdmin(ini, {"add-user", "MAIJA", "Maija Meikäläinen", "--admin"}, "Salasana1\n");
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(runAdmin(ini, {"add-user", "maija", "Toinen"}, "x\n").code != 0);
    QVERIFY(runAdmin(ini, {"add-user", "LONG", "Pitkä"}, "sixteen-letters!\n").err.contains("15"));
    for (const char *id : {"", "   "}) { // no user without an id
        r = runAdmin(ini, {"add-user", id, "Tyhjä"}, "Salasana1\n");
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(QStringLiteral("Käyttäjätunnus ei voi olla tyhjä.")), qPrintable(r.err));
    }
    QVERIFY(runAdmin(ini, {"add-user", QString(26, 'X'), "Pitkä"}, "Salasana1\n").err.contains("25"));
    r = runAdmin(ini, {"check"});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains(QStringLiteral("Tables: %1 of %1").arg(store::AllTables().size())));

    {
        store::Database db(settings);
        db.open();
        store::TableCursor users(db, "KAYTTAJA");
        users.setIndexFieldNames("Tunnus");
        users.open();
        QVERIFY(users.findKey({"MAIJA"}));
        const QString stored = users.text("Salasana");
        QVERIFY(stored.startsWith("z#"));
        QCOMPARE(TextCipher(BuiltInPassPhrase()).DecryptPwd(stored.mid(2)), QStringLiteral("Salasana1"));
        QVERIFY(users.value("Admin").toBool());
        store::TableCursor products(db, "KASTUOTE");
        products.open();
        QVERIFY(products.recordCount() >= 40);
        store::TableCursor params(db, "PARAM");
        params.setIndexFieldNames("Avain");
        params.open();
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
    file.write("[Security]\nPassPhrase=TestPassPhrase-0123456789.,;\n");
    file.close();
    Result r = runAdmin(ini, {"encipher"}, "Moi^-^Vadov1^-^0^ABCDE^\n");
    // What goes into the settings file as it is: "Key=z#…".
    QCOMPARE(r.out.trimmed(), QStringLiteral("z#Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE="));
    for (const char *stored : {"z#Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE=\n", "Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE=\n"}) {
        r = runAdmin(ini, {"decipher"}, stored);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Moi^-^Vadov1^-^0^ABCDE^"));
    }
    r = runAdmin(ini, {"decipher"}, "not base64!\n");
    QVERIFY(r.code != 0);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(runAdmin(ini, {"no-such-command"}).code != 0);
}

QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"

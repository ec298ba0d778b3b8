#include "core/workstationpaths.h"

#include <QtTest>

using namespace vadov;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void userCopyOfTheSystemFile();
};

void TstPaths::choice_data()
{
    // Which files exist before the program starts; "program" stands for the program's folder.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("settingsUnder");
    QTest::addColumn<QString>("dataUnder");
    QTest::newRow("a workstation run from its folder")
        << QStringList{"program/Portela.ini", "config/vadov/Portela.ini", "system/Portela.ini"} << false << "program" << "program";
    QTest::newRow("installed, the user's own file") << QStringList{"config/vadov/Portela.ini", "system/Portela.ini"} << true
                                                    << "config/vadov" << "data/vadov";
    QTest::newRow("installed, nothing yet") << QStringList{} << true << "config/vadov" << "data/vadov";
    // Window placements alone do not make a folder a workstation's own.
    QTest::newRow("placements beside the program only") << QStringList{"program/PoWin.ini"} << true << "config/vadov"
                                                       << "data/vadov";
    // A folder named like the file is no settings file.
    QTest::newRow("a folder named Portela.ini") << QStringList{"program/Portela.ini/"} << true << "config/vadov"
                                               << "data/vadov";
}

void TstPaths::choice()
{
    QFETCH(QStringList, existing);
    QFETCH(bool, installed);
    QFETCH(QString, settingsUnder);
    QFETCH(QString, dataUnder);
    QTemporaryDir root;
    const QDir r(root.path());
    r.mkpath("program");
    for (const QString &name : existing) {
        if (name.endsWith('/'))
            r.mkpath(name);
        else
            writeFile(r.filePath(name), "[DataBase]\n");
    }
    const auto p = WorkstationPaths::Choose(r.filePath("program"), r.filePath("config"), r.filePath("data"));
    QCOMPARE(p.installed, installed);
    QCOMPARE(p.settingsFile, r.filePath(settingsUnder + "/Portela.ini"));
    QCOMPARE(p.dataDir, r.filePath(dataUnder));
    QCOMPARE(p.placementFile, r.filePath(dataUnder + "/PoWin.ini"));
    QVERIFY(p.prepare(r.filePath("system/Portela.ini")).isEmpty());
    if (installed) {
        for (const QString &made : {p.dataDir, QFileInfo(p.settingsFile).absolutePath()}) {
            QVERIFY(QFileInfo(made).isDir());
            if (!existing.contains("config/vadov/Portela.ini") || made == p.dataDir) // made here: the user's alone
                QCOMPARE(QFileInfo(made).permissions() & 0x0077, QFileDevice::Permissions());
        }
    } else {
        QVERIFY(!QFileInfo::exists(r.filePath("config/vadov")) || existing.contains("config/vadov/Portela.ini"));
        QVERIFY(!QFileInfo::exists(r.filePath("data")));
    }
}

void TstPaths::userCopyOfTheSystemFile()
{
    QTemporaryDir root;
    const QDir r(root.path());
    r.mkpath("program");
    const QByteArray system = "[DataBase]\r\nAlias=KESKUS\r\nKey=z#abc\r\n; Kommentti \xe4\r\n";
    writeFile(r.filePath("system/Portela.ini"), system);
    const auto p = WorkstationPaths::Choose(r.filePath("program"), r.filePath("config"), r.filePath("data"));
    QVERIFY(p.prepare(r.filePath("system/Portela.ini")).isEmpty());
    QCOMPARE(readFile(p.settingsFile), system);
    // The copy holds the enciphered database key: the user's alone.
    QCOMPARE(QFileInfo(p.settingsFile).permissions() & 0x0077, QFileDevice::Permissions());

    // Once the user has a file of their own, a changed system file does not overwrite it.
    writeFile(p.settingsFile, "[DataBase]\nAlias=OMA\n");
    writeFile(r.filePath("system/Portela.ini"), "[DataBase]\nAlias=UUSI\n");
    QVERIFY(p.prepare(r.filePath("system/Portela.ini")).isEmpty());
    QCOMPARE(readFile(p.settingsFile), QByteArray("[DataBase]\nAlias=OMA\n"));

    // A user folder that cannot be made is said, not hidden: a file stands where it should be.
    QTemporaryDir other;
    writeFile(QDir(other.path()).filePath("data/vadov"), "not a folder");
    const auto blocked = WorkstationPaths::Choose(r.filePath("program"), r.filePath("config"), QDir(other.path()).filePath("data"));
    QVERIFY(blocked.prepare(QString()).contains("cannot be made"));
}

QTEST_GUILESS_MAIN(TstPaths)
#include "tst_paths.moc"

/*
 * Tests the loading and writing of Portela.ini through SettingsFile, and also TProfile,
 * NormalizeDir and WindowPlacementFile, each against real files in a temporary folder. init runs
 * before every test function and points m_ini at a removed path deep inside the shared
 * QTemporaryDir, so every test starts without a settings file. loadSettings is driven by a table:
 * each row writes raw bytes, loads them, and compares one setting as text through settingText. The
 * write tests compare the exact bytes on disk, so they pin down that only the written value
 * changes.
 */
#include "core/cipher.h"
#include "core/inifile.h"
#include "core/profile.h"
#include "core/settings.h"
#include "core/win1252.h"
#include "core/windowplacement.h"

#include <QtTest>

#include <unistd.h>

using namespace vadov;

namespace {

// Truncate makes a shorter file fully replace a longer one left by an earlier row.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A missing or unreadable file gives an empty array, which then fails the caller's byte
// comparison.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// One setting as text, by its Section.Key name, so that the cases can be a table.
QString settingText(const Settings &s, const QString &name)
{
    // Settings with two parts are joined with '|' so that one expected string checks both parts.
    const auto &d = s.Defaults;
    // The key CashGroup3 lands at index 2, one below the number in the key name.
    if (name == "CashGroup3.Caption") return d.CashGroups[2].Caption;
    if (name == "CashGroup3.Group") return d.CashGroups[2].Group;
    if (name == "CashPrinter") return d.CashPrinterName + "|" + d.CashPrinterOption;
    if (name == "CompanyNumbers") return d.CompanyNumbers + "|" + QString::number(d.CompanyNumbersLength);
    if (name == "UniCardCompanyNumber") return d.UniCardCompanyNumber;
    // Compared as an integer, so the rows expect 1, 2 or 3.
    if (name == "Transport") return QString::number(static_cast<int>(s.TransportCode));
    if (name == "PingTime") return QString::number(s.MessageSrv.PingTime);
    if (name == "CashProductOrder") return QString::number(d.CashProductOrder);
    if (name == "CashRegister") return QString::number(d.CashRegister);
    // Also reports how many Problems were raised, so a row checks both the entries that were kept
    // and the count of entries that were reported.
    if (name == "Standbys") return s.DataBase.Standbys.join(',') + "|" + QString::number(s.Problems.size());
    if (name == "Offline") return QStringLiteral("%1|%2|%3").arg(s.Offline.SaveAtOnce).arg(s.Offline.SyncSeconds).arg(s.Offline.CopyMinutes);
    if (name == "LastCardKey") return s.LastCardKey;
    if (name == "MsgSenderName") return s.MsgSenderName;
    if (name == "KorttiSrvName") return s.KorttiSrvName;
    if (name == "Port") return QString::number(s.DataBase.Port);
    if (name == "Alias") return s.DataBase.Alias;
    if (name == "Language") return d.Language;
    if (name == "Seller") return d.Seller;
    if (name == "SecuredTransport") return s.DataBase.SecuredTransport ? "true" : "false";
    if (name == "Key") return s.DataBase.Key;
    if (name == "User") return s.DataBase.User;
    // An unknown name yields "?name", which no expected value matches, so a misspelt row fails
    // instead of passing.
    return "?" + name;
}

} // namespace

class TstSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadSettings_data();
    void loadSettings();
    void missingFileGivesDefaults();
    void encipheredKey();
    void writeKeepsEverythingElse();
    void writeAddsSectionAndKey();
    void writeFailureIsReported();
    void writeInClosedFolder();
    void profileRules();
    void normalizeDir();
    void windowPlacement();

private:
    QTemporaryDir m_dir;
    QString m_ini;
};

void TstSettings::init()
{
    QVERIFY(m_dir.isValid());
    // A deep folder: settings paths are not limited to 64 characters here.
    const QString deep = m_dir.filePath(QStringLiteral("a-rather-long-folder-name-for-a-workstation/and-one-more-level-below-it"));
    QVERIFY(QDir().mkpath(deep));
    m_ini = deep + QStringLiteral("/Portela.ini");
    // Removing the file keeps a file from the previous test from leaking into this one, for
    // example into missingFileGivesDefaults.
    QFile::remove(m_ini);
}

void TstSettings::loadSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");
    // A caption of " # " loads as empty, which is how a cleared button is stored.
    QTest::newRow("cleared group button") << QByteArray("[Defaults]\r\nCashGroup3= # \r\n") << "CashGroup3.Caption" << "";
    QTest::newRow("group button") << QByteArray("[Defaults]\nCashGroup3=Kahvit#KAHVI\n") << "CashGroup3.Group" << "KAHVI";
    // The 15-letter caption expects only its first 10 characters.
    QTest::newRow("group button long caption") << QByteArray("[Defaults]\nCashGroup3=Virvoitusjuomat#JUOMA\n") << "CashGroup3.Caption" << "Virvoitusj";
    // A leading '#' stays in the printer name, and the missing option becomes "-".
    QTest::newRow("printer hash first") << QByteArray("[Defaults]\nCashPrinter=#LPT\n") << "CashPrinter" << "#LPT|-";
    QTest::newRow("printer with option") << QByteArray("[Defaults]\nCashPrinter=KASSA1#2\n") << "CashPrinter" << "KASSA1|2";
    QTest::newRow("printer default") << QByteArray("") << "CashPrinter" << "WINDOWS|-";
    // By these two rows, "123" becomes "XXXX" with length 4, while "12345" is kept with length 5.
    QTest::newRow("company numbers short") << QByteArray("[Defaults]\nCompanyNumbers=123,4567\n") << "CompanyNumbers" << "XXXX|4";
    QTest::newRow("company numbers five") << QByteArray("[Defaults]\nCompanyNumbers=12345,678\n") << "CompanyNumbers" << "12345|5";
    QTest::newRow("uni company defaults to company") << QByteArray("[Defaults]\nCompanyNumbers=1234\n") << "UniCardCompanyNumber" << "1234";
    // Section names, key names and Engine values are matched regardless of case, and any unknown
    // engine falls back to 3.
    QTest::newRow("engine named pipe any case") << QByteArray("[DataBase]\nEngine=namedpipe\n") << "Transport" << "2";
    QTest::newRow("engine tcpip") << QByteArray("[database]\nengine=TcpIp\n") << "Transport" << "1";
    QTest::newRow("engine other is com") << QByteArray("[DataBase]\nEngine=SHM\n") << "Transport" << "3";
    // A value that is not a number gives the default 180, and the next row maps an out-of-range 5
    // to 1.
    QTest::newRow("ping not a number") << QByteArray("[MessageSrv]\nPingTime=abc\n") << "PingTime" << "180";
    QTest::newRow("product order out of range") << QByteArray("[Defaults]\nCashProductOrder=5\n") << "CashProductOrder" << "1";
    // The LastCardID value is trimmed and cut to 5 characters after "LCard", and a blank value
    // gives plain "LastCard".
    QTest::newRow("last card id trimmed") << QByteArray("[Defaults]\nLastCardID=  7 \n") << "LastCardKey" << "LCard7";
    QTest::newRow("last card id cut") << QByteArray("[Defaults]\nLastCardID=123456789\n") << "LastCardKey" << "LCard12345";
    QTest::newRow("last card id blank") << QByteArray("[Defaults]\nLastCardID=\n") << "LastCardKey" << "LastCard";
    // The key name contains a space, and 32767 is the highest till number kept, while 40000 and -2
    // both give 0.
    QTest::newRow("till highest") << QByteArray("[Defaults]\nCash Register=32767\n") << "CashRegister" << "32767";
    QTest::newRow("till above what a receipt holds") << QByteArray("[Defaults]\nCash Register=40000\n") << "CashRegister" << "0";
    QTest::newRow("till negative") << QByteArray("[Defaults]\nCash Register=-2\n") << "CashRegister" << "0";
    QTest::newRow("offline defaults") << QByteArray("") << "Offline" << "0|15|15";
    QTest::newRow("offline set") << QByteArray("[Offline]\nSaveAtOnce=YES\nSyncSeconds=5\nCopyMinutes=1440\n") << "Offline" << "1|5|1440";
    // Out-of-range values fall back to 15, not to the nearest limit.
    QTest::newRow("offline out of range") << QByteArray("[Offline]\nSyncSeconds=0\nCopyMinutes=99999999999\n") << "Offline" << "0|15|15";
    QTest::newRow("sender from till") << QByteArray("[Defaults]\nCash Register=3\n") << "MsgSenderName" << "Vadov3";
    // CashMsgSenderNo takes precedence over the till number in the sender name.
    QTest::newRow("sender from key") << QByteArray("[Defaults]\ncash register=3\nCashMsgSenderNo=K7\n") << "MsgSenderName" << "VadovK7";
    // A '*' gives the bare relay name with no suffix.
    QTest::newRow("relay star") << QByteArray("[Defaults]\nCashKorttiSrv=*\n") << "KorttiSrvName" << "KorttiSrv";
    QTest::newRow("relay named") << QByteArray("[Defaults]\nCashKorttiSrv=2\n") << "KorttiSrvName" << "KorttiSrv2";
    QTest::newRow("port missing") << QByteArray("") << "Port" << "16000";
    // An explicit 0 is kept and not treated as missing, unlike the 16000 given when the port is
    // absent.
    QTest::newRow("port zero") << QByteArray("[DataBase]\nPort=0\n") << "Port" << "0";
    // Spaces around the key and the value are dropped, and so are the enclosing quotes.
    QTest::newRow("quoted and blank") << QByteArray("[DataBase]\n  Alias =  \"DEMO\"  \n") << "Alias" << "DEMO";
    // An empty value counts as missing, so the default PORTELA applies.
    QTest::newRow("empty is missing") << QByteArray("[DataBase]\nAlias=\n") << "Alias" << "PORTELA";
    QTest::newRow("first occurrence wins") << QByteArray("[DataBase]\nAlias=A\nAlias=B\n") << "Alias" << "A";
    QTest::newRow("language upper") << QByteArray("[Defaults]\nLanguage=eng\n") << "Language" << "ENG";
    // A one-character seller is padded on the left to two characters.
    QTest::newRow("seller padded") << QByteArray("[Defaults]\nSeller=5\n") << "Seller" << " 5";
    // "yes" matches in any case, but other words such as "true" read as false.
    QTest::newRow("flag lower case") << QByteArray("[DataBase]\nSecuredTransport=yes\n") << "SecuredTransport" << "true";
    QTest::newRow("flag other word") << QByteArray("[DataBase]\nSecuredTransport=true\n") << "SecuredTransport" << "false";
    QTest::newRow("plain key") << QByteArray("[DataBase]\nKey=secret\n") << "Key" << "secret";
    QTest::newRow("user cut to 30") << QByteArray("[DataBase]\nUser=") + QByteArray(40, 'u') + "\n" << "User" << QString(30, 'u');
    // The byte 0xC4 must be read as Windows-1252, where it gives Ä.
    QTest::newRow("windows-1252 value") << QByteArray("[DataBase]\nAlias=M\xC4KI\n") << "Alias" << "MÄKI";
    QTest::newRow("no standbys") << QByteArray("") << "Standbys" << "|0";
    QTest::newRow("standbys") << QByteArray("[DataBase]\nStandbys= db2.example:5432 ,10.0.0.3:6432\n") << "Standbys"
                              << "db2.example:5432,10.0.0.3:6432|0";
    // Entries that name no server and port are said and left out; the good ones stay.
    QTest::newRow("standbys malformed") << QByteArray("[DataBase]\nStandbys=db2:0,db3,db4:70000,db5:x,host=evil:5432,db6:5433\n")
                                        << "Standbys" << "db6:5433|5";
    // A line starting with ';' is a comment, so only the later Alias=Y counts.
    QTest::newRow("comment ignored") << QByteArray("[DataBase]\n;Alias=X\nAlias=Y\n") << "Alias" << "Y";
}

void TstSettings::loadSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    writeBytes(m_ini, ini);
    // Each row goes through a fresh SettingsFile, so nothing is cached between rows.
    QCOMPARE(settingText(SettingsFile(m_ini).LoadSettings(), setting), expected);
}

void TstSettings::missingFileGivesDefaults()
{
    const Settings s = SettingsFile(m_ini).LoadSettings();
    QCOMPARE(s.DataBase.Alias, QStringLiteral("PORTELA"));
    QCOMPARE(s.TransportCode, Transport::Com);
    QCOMPARE(s.MsgSenderName, QStringLiteral("Vadov0"));
    // With no Security section the built-in phrase applies, and it is 28 characters long.
    QCOMPARE(s.Security.PassPhrase, BuiltInPassPhrase());
    QCOMPARE(s.Security.PassPhrase.size(), 28);
    // A logon token exists even when there is no file at all.
    QVERIFY(!s.MessageSrv.LogonToken.isEmpty());
    for (const auto &button : s.Defaults.CashGroups)
        QVERIFY(button.Caption.isEmpty());
}

void TstSettings::encipheredKey()
{
    const QString phrase = QStringLiteral("TestPassPhrase-0123456789.,;");
    // The "z#" prefix marks Key as enciphered with the PassPhrase from the same file.
    const QByteArray stored = "z#" + TextCipher(phrase).EncryptPwd(QStringLiteral("avain-ÄÖ")).toLatin1();
    writeBytes(m_ini, "[Security]\nPassPhrase=" + phrase.toLatin1() + "\n[DataBase]\nKey=" + stored + "\n");
    QCOMPARE(SettingsFile(m_ini).LoadSettings().DataBase.Key, QStringLiteral("avain-ÄÖ"));

    // A key that fails to decipher loads as empty with exactly one Problem, and LoadSettings must
    // not throw, because nothing here catches an exception.
    writeBytes(m_ini, "[DataBase]\nKey=z#not base64!\n");
    const Settings broken = SettingsFile(m_ini).LoadSettings();
    QCOMPARE(broken.DataBase.Key, QString());
    QCOMPARE(broken.Problems.size(), 1);
}

void TstSettings::writeKeepsEverythingElse()
{
    // CRLF endings, comments, non-ASCII bytes, a foreign section, spaces around '=' and blank
    // lines must all survive the writes below byte for byte.
    const QByteArray original = "; Portela settings \xE4\xF6\r\n"
                                "[Portela]\r\n"
                                "Ovi=K\xC4YNTI ; foreign\r\n"
                                "\r\n"
                                "[Defaults]\r\n"
                                "Language = FIN\r\n"
                                "Cash Register=1\r\n"
                                "CashGroup1=Kahvit#KAHVI\r\n"
                                "\r\n"
                                "[Tunnix]\r\n"
                                "Extra=\xA4 euro\r\n";
    writeBytes(m_ini, original);
    const SettingsFile file(m_ini);
    // The section and key are found regardless of case, yet the line keeps its spelling on disk,
    // "Cash Register".
    QVERIFY(file.WriteIni(QStringLiteral("defaults"), QStringLiteral("cash register"), QStringLiteral("4")));
    QVERIFY(file.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Language"), QStringLiteral("ENG")));
    QVERIFY(file.WriteIni(QStringLiteral("Defaults"), QStringLiteral("CashGroup1"), QStringLiteral(" # ")));
    QByteArray expected = original;
    expected.replace("Cash Register=1", "Cash Register=4");
    // The spaces around '=' in the existing line are kept, and only the value is swapped.
    expected.replace("Language = FIN", "Language = ENG");
    expected.replace("CashGroup1=Kahvit#KAHVI", "CashGroup1= # ");
    QCOMPARE(readBytes(m_ini), expected);
    const Settings s = file.LoadSettings();
    QCOMPARE(s.Defaults.CashRegister, 4);
    // The cleared caption that was written reads back as empty.
    QCOMPARE(s.Defaults.CashGroups[0].Caption, QString());
}

void TstSettings::writeAddsSectionAndKey()
{
    writeBytes(m_ini, "[Defaults]\nLanguage=FIN\n\n[Other]\nA=1");
    const SettingsFile file(m_ini);
    QVERIFY(file.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Seller"), QStringLiteral("Ä5")));
    QVERIFY(file.WriteIni(QStringLiteral("MessageSrv"), QStringLiteral("PingTime"), QStringLiteral("300")));
    // A new key goes to the end of its section, before the blank line. A new section goes last,
    // after a blank line, and the unterminated "A=1" gains its newline. "Ä5" is stored as the
    // single byte 0xC4 followed by '5'.
    QCOMPARE(readBytes(m_ini), QByteArray("[Defaults]\nLanguage=FIN\nSeller=\xC4" "5\n\n[Other]\nA=1\n\n[MessageSrv]\nPingTime=300\n"));
    // ReadIni returns whether the key was found together with its value, and it matches regardless
    // of case.
    QCOMPARE(file.ReadIni(QStringLiteral("messagesrv"), QStringLiteral("pingtime")), std::make_pair(true, QStringLiteral("300")));

    QFile::remove(m_ini);
    // With the file gone, WriteIni creates it holding only that section and key.
    QVERIFY(file.WriteIni(QStringLiteral("DataBase"), QStringLiteral("User"), QStringLiteral("MAIJA")));
    QCOMPARE(readBytes(m_ini), QByteArray("[DataBase]\nUser=MAIJA\n"));
}

void TstSettings::writeFailureIsReported()
{
    QStringList messages;
    const SettingsFile file(m_dir.filePath(QStringLiteral("no/such/folder/Portela.ini")),
                            [&](const QString &message) { messages.append(message); });
    // When the folder is missing, the write returns false and the callback receives this message
    // once.
    QVERIFY(!file.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Seller"), QStringLiteral("1")));
    QCOMPARE(messages, QStringList{QStringLiteral("Kirjoitus Portela.ini tiedostoon ei onnistu !")});
}

void TstSettings::writeInClosedFolder()
{
    if (geteuid() == 0)
        QSKIP("folder permissions do not bind the superuser");
    // The file may be written, its folder may not: no new file can be made beside it.
    writeBytes(m_ini, "[Defaults]\nLanguage=FIN\n");
    const QString folder = QFileInfo(m_ini).absolutePath();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const SettingsFile file(m_ini);
    const bool written = file.WriteIni(QStringLiteral("Defaults"), QStringLiteral("Seller"), QStringLiteral("2"));
    // The folder's permissions are restored before the checks, so that a failure cannot leave it
    // unwritable for QTemporaryDir cleanup or for the next init.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The write must succeed by changing the file in place, since no file can be created beside
    // it.
    QVERIFY(written);
    QCOMPARE(readBytes(m_ini), QByteArray("[Defaults]\nLanguage=FIN\nSeller=2\n"));
}

void TstSettings::profileRules()
{
    writeBytes(m_ini, "[S]\nFull=abc\nEmpty=\n");
    TProfile p;
    p.IniFileName = m_ini;
    p.Category = QStringLiteral("S");
    p.KeyName = QStringLiteral("Full");
    QVERIFY(p.Execute());
    QCOMPARE(p.DataString, QStringLiteral("abc"));
    p.KeyName = QStringLiteral("Empty");
    // An empty value counts as a failure and sets Error, until a DefaultValue is supplied.
    QVERIFY(!p.Execute());
    QVERIFY(p.Error);
    p.DefaultValue = QStringLiteral("dflt");
    QVERIFY(p.Execute());
    QCOMPARE(p.DataString, QStringLiteral("dflt"));
    p.KeyName.clear();
    // An empty KeyName fails.
    QVERIFY(!p.Execute());
    p.KeyName = QStringLiteral("New");
    // paWrite stores DataString under the key, and the check that follows finds it regardless of
    // case.
    p.Action = TProfile::paWrite;
    p.DataString = QStringLiteral("x");
    QVERIFY(p.Execute());
    QVERIFY(!p.Error);
    QCOMPARE(IniFile(m_ini).value(QStringLiteral("s"), QStringLiteral("new")), std::optional<QString>(QStringLiteral("x")));
}

void TstSettings::normalizeDir()
{
    // An empty path and a missing folder both give an empty result, and an existing folder gains
    // exactly one trailing '/'.
    QCOMPARE(NormalizeDir(QString()), QString());
    QCOMPARE(NormalizeDir(m_dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(NormalizeDir(m_dir.path()), m_dir.path() + QLatin1Char('/'));
    QCOMPARE(NormalizeDir(m_dir.path() + QLatin1Char('/')), m_dir.path() + QLatin1Char('/'));
}

void TstSettings::windowPlacement()
{
    // This file sits at the top of m_dir, not beside m_ini, so the file removed by init does not
    // touch it.
    const WindowPlacementFile file(m_dir.filePath(QStringLiteral("PoWin.ini")));
    // Loading a name that was never saved gives an empty optional.
    QVERIFY(!file.load(QStringLiteral("TMdiCUpdKuitti")));
    QVERIFY(file.save(QStringLiteral("TMdiCUpdKuitti"), {QRect(10, 20, 640, 480), true, false}));
    QVERIFY(file.save(QStringLiteral("TMdiCUpdKortti"), {QRect(1, 2, 300, 200), false, false}));
    const auto till = file.load(QStringLiteral("TMdiCUpdKuitti"));
    QVERIFY(till);
    QCOMPARE(till->Geometry, QRect(10, 20, 640, 480));
    QVERIFY(till->Maximized);
    // Saving a second name leaves the first entry unchanged, and each name reads back its own
    // geometry.
    QCOMPARE(file.load(QStringLiteral("TMdiCUpdKortti"))->Geometry, QRect(1, 2, 300, 200));
}

QTEST_APPLESS_MAIN(TstSettings)
#include "tst_settings.moc"

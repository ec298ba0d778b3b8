/*
 * Reads the workstation's settings file into one Settings value and gives single-key access to the
 * same file. LoadSettings parses the file once and reads every key through the private Reader.
 * Reader's helpers fall back to a default when a key is missing or does not parse, and cut texts
 * to a width. Some values depend on earlier ones, so the order of reading matters: the pass phrase
 * comes before the database key it deciphers, CompanyNumbers before UniCardCompanyNumber, and
 * CashRegister before CashMsgSenderNo and the derived names. Problems that should not stop
 * start-up are collected in Settings::Problems instead of being thrown.
 */
#include "settings.h"

#include <QRegularExpression>

#include "cipher.h"
#include "inifile.h"
#include "keyforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vadov {

QString BuiltInPassPhrase()
{
    return QStringLiteral("Vadov-Portela.Kassa;2026,Fi!");
}

QString NormalizeDir(const QString &text)
{
    // An empty text stays empty without a look at the file system.
    if (text.isEmpty())
        return text;
    if (!QFileInfo(text).isDir())
        return QString();
    // A trailing separator of either kind is accepted as it is. Otherwise "/" is added, so
    // "C:\Log" becomes "C:\Log/".
    if (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
        return text;
    return text + QLatin1Char('/');
}

SettingsFile::SettingsFile(QString path, WriteFailureReporter onWriteFailure)
    : m_path(std::move(path)), m_onWriteFailure(std::move(onWriteFailure))
{
}

QString SettingsFile::DefaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Portela.ini"));
}

std::pair<bool, QString> SettingsFile::ReadIni(const QString &section, const QString &key) const
{
    // Each call builds its own IniFile on m_path.
    const auto value = IniFile(m_path).value(section, key);
    return {value.has_value(), value.value_or(QString())};
}

bool SettingsFile::WriteIni(const QString &section, const QString &key, const QString &value) const
{
    IniFile file(m_path);
    const bool ok = file.write(section, key, value);
    // The reporter is optional. Without one, a failure shows only in the return value.
    if (!ok && m_onWriteFailure)
        m_onWriteFailure(QString(kWriteFailedMessage));
    return ok;
}

namespace {

// Typed reading of one parsed file.
class Reader {
public:
    // Holds a reference, so the IniFile must outlive the Reader, as it does in LoadSettings.
    explicit Reader(const IniFile &file) : m_file(file) {}

    std::optional<QString> raw(const char *section, const char *key) const
    {
        return m_file.value(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QString text(const char *section, const char *key, const QString &def, int width = 255) const
    {
        // The width cuts the default as well as the read value. Every text is cut to 255
        // characters unless a call gives another width.
        return raw(section, key).value_or(def).left(width);
    }
    int integer(const char *section, const char *key, int def) const
    {
        const auto value = raw(section, key);
        if (!value)
            return def;
        bool ok = false;
        const int n = value->toInt(&ok, 10);
        // A value that is not a decimal integer falls back to def, just as a missing key does.
        return ok ? n : def;
    }
    int integer16(const char *section, const char *key, int def, int min, int max) const
    {
        const int n = integer(section, key, def);
        // A value outside [min, max] also gives def, for example a Port of 70000 gives 16000.
        return n < min || n > max ? def : n;
    }
    bool flag(const char *section, const char *key) const
    {
        // Only "YES", in any case, is true. Anything else, including a missing key, is false.
        return raw(section, key).value_or(QString()).toUpper() == QLatin1String("YES");
    }
    QString folder(const char *section, const char *key) const
    {
        return NormalizeDir(raw(section, key).value_or(QString()));
    }

private:
    const IniFile &m_file;
};

Transport transportOf(const QString &engine)
{
    // The comparison ignores case. Any other engine, including an empty one, is Com.
    const QString upper = engine.toUpper();
    if (upper == QLatin1String("TCPIP"))
        return Transport::TcpIp;
    if (upper == QLatin1String("NAMEDPIPE"))
        return Transport::NamedPipe;
    return Transport::Com;
}

void readCompanyNumbers(const QString &value, Settings::DefaultsSection &d)
{
    // Only the first comma-separated entry counts, cut to five characters. Any other length than
    // four or five becomes "XXXX": "12345678" gives "12345", and "123,4567" gives "XXXX".
    QString first = value.section(QLatin1Char(','), 0, 0).left(5);
    if (first.size() != 4 && first.size() != 5)
        first = QStringLiteral("XXXX");
    d.CompanyNumbers = first;
    d.CompanyNumbersLength = static_cast<int>(first.size());
}

void readCashPrinter(const QString &value, Settings::DefaultsSection &d)
{
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    // With no '#', or a '#' in first place, the whole value is the name and the option is "-".
    // "HP#2" gives the name "HP" and the option "2", while "#2" gives the name "#2".
    if (hash <= 0) {
        d.CashPrinterName = value.left(50);
        d.CashPrinterOption = QStringLiteral("-");
    } else {
        d.CashPrinterName = value.left(hash).left(50);
        d.CashPrinterOption = value.mid(hash + 1).left(5);
    }
}

CashGroupButton cashGroupOf(const QString &value)
{
    const qsizetype hash = value.indexOf(QLatin1Char('#'));
    // Without a caption before '#', the button stays empty. "Drinks#12" gives the caption "Drinks"
    // and the group "12".
    if (hash <= 0)
        return {};
    return {value.left(hash).left(10), value.mid(hash + 1).left(10)};
}

} // namespace

Settings SettingsFile::LoadSettings() const
{
    const IniFile file(m_path);
    const Reader r(file);
    Settings s;

    // Read first because the database key below is deciphered with it.
    s.Security.PassPhrase = r.text("Security", "PassPhrase", BuiltInPassPhrase());

    auto &db = s.DataBase;
    // The defaults here are the struct's own initial values, so a missing key leaves the member
    // unchanged.
    db.Alias = r.text("DataBase", "Alias", db.Alias);
    db.User = r.text("DataBase", "User", QString(), 30);
    db.Engine = r.text("DataBase", "Engine", db.Engine);
    // Derived from the Engine text just read, not from a key of its own.
    s.TransportCode = transportOf(db.Engine);
    db.ServerName = r.text("DataBase", "ServerName", QString());
    db.ServerAddress = r.text("DataBase", "ServerAddress", QString());
    db.Port = r.integer16("DataBase", "Port", 16000, 0, 65535);
    db.CompressLimit = r.integer("DataBase", "CompressLimit", 512);
    db.SecuredTransport = r.flag("DataBase", "SecuredTransport");
    const QString storedKey = r.text("DataBase", "Key", QString());
    // A key that does not decipher leaves db.Key empty and is reported, rather than stopping the
    // load.
    try {
        db.Key = DecipherStored(s.Security.PassPhrase, storedKey);
    } catch (const CipherError &) {
        s.Problems.append(QStringLiteral("DataBase.Key ei ole kelvollinen salattu arvo."));
    }
    db.Login = r.flag("DataBase", "Login");
    db.ServerUser = r.text("DataBase", "ServerUser", QString());
    db.CAFile = r.text("DataBase", "CAFile", QString());
    db.ServerList = r.text("DataBase", "ServerList", QString());
    // Each standby as "host:port" (the port 1-65535); anything else is said and left out.
    for (const QString &entry : r.text("DataBase", "Standbys", QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString standby = entry.trimmed();
        // The split is at the last colon, and colon > 0 demands a host before it. The stored entry
        // is rebuilt from the parsed port, so " db1:05432 " becomes "db1:5432".
        const qsizetype colon = standby.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > 0 ? standby.mid(colon + 1).toInt(&ok) : 0;
        // The static expression is compiled once, on the first use.
        static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._-]+$"));
        if (colon > 0 && ok && port > 0 && port <= 65535 && host.match(standby.left(colon)).hasMatch())
            db.Standbys.append(standby.left(colon) + QLatin1Char(':') + QString::number(port));
        else
            s.Problems.append(QStringLiteral("DataBase.Standbys: '%1' ei ole palvelin muodossa nimi:portti.").arg(standby));
    }

    s.Directory.Log = r.folder("Directory", "Log");

    auto &vz = s.Vezer;
    vz.TakePicSrv = r.text("Vezer", "TakePicSrv", vz.TakePicSrv);
    vz.Dir = r.folder("Vezer", "Dir");
    // The default names a file in the system's temporary folder.
    vz.File = r.text("Vezer", "File", QDir(QDir::tempPath()).filePath(QStringLiteral("Vid01")));
    vz.Interval = r.integer16("Vezer", "Interval", 1200, -32768, 32767);
    vz.Stretch = r.flag("Vezer", "Stretch");

    auto &d = s.Defaults;
    // The text is cut to 20 characters before it is uppercased.
    d.Language = r.text("Defaults", "Language", d.Language, 20).toUpper();
    d.AlvCode = r.integer("Defaults", "AlvCode", 0);
    // Trimmed here because LastCardKey is built from it at the end.
    d.LastCardID = r.text("Defaults", "LastCardID", QString()).trimmed();
    d.CardChanges = r.flag("Defaults", "CardChanges");
    d.CardPrice = r.flag("Defaults", "CardPrice");
    d.CustomerGroup = r.integer("Defaults", "CustomerGroup", 0);
    d.Place = r.integer("Defaults", "Place", 0);
    d.CardType = r.integer("Defaults", "CardType", 0);
    d.TimeGroup = r.integer("Defaults", "TimeGroup", 0);
    d.CardReDrawTime = r.integer("Defaults", "CardReDrawTime", -1);
    d.CompanyNumberPosition = r.integer("Defaults", "CompanyNumberPosition", 9);
    d.GridMaxCount = r.integer("Defaults", "GridMaxCount", 20);
    // Sets both CompanyNumbers and CompanyNumbersLength from one value.
    readCompanyNumbers(r.text("Defaults", "CompanyNumbers", QStringLiteral("XXXX")), d);
    d.UniCards = r.text("Defaults", "UniCards", QStringLiteral("77"), 5);
    // Read after CompanyNumbers, so a missing key takes the company number just read, cut to four
    // characters.
    d.UniCardCompanyNumber = r.text("Defaults", "UniCardCompanyNumber", d.CompanyNumbers, 4);
    d.UniCardOnly = r.flag("Defaults", "UniCardOnly");
    d.CustomerExpandAll = r.flag("Defaults", "CustomerExpandAll");
    d.UseRFIDCards = r.flag("Defaults", "UseRFIDCards");
    d.UseRFIDUSBHexReader = r.flag("Defaults", "UseRFIDUSBHexReader");
    d.UseRFIDUSBMifare = r.flag("Defaults", "UseRFIDUSBMifare");
    d.CompanyNameRow1 = r.text("Defaults", "CompanyNameRow1", QStringLiteral("Vadov"), 50);
    d.CompanyNameRow2 = r.text("Defaults", "CompanyNameRow2", QString(), 50);
    // Cut to five characters, then brought to the two-character seller key form.
    d.Seller = PadLeft(2, r.text("Defaults", "Seller", QString(), 5));

    s.Internet.SaveData = r.flag("Internet", "SaveData");

    // Intervals out of their range are ignored as missing ones.
    s.Offline.SaveAtOnce = r.flag("Offline", "SaveAtOnce");
    s.Offline.SyncSeconds = r.integer16("Offline", "SyncSeconds", 15, 1, 3600);
    s.Offline.CopyMinutes = r.integer16("Offline", "CopyMinutes", 15, 1, 1440);

    auto &ms = s.MessageSrv;
    ms.ServerAddress = r.text("MessageSrv", "ServerAddress", ms.ServerAddress);
    ms.ServerPort = r.text("MessageSrv", "ServerPort", ms.ServerPort);
    ms.Use = r.flag("MessageSrv", "Use");
    ms.PingTime = r.integer("MessageSrv", "PingTime", 180);
    ms.LogonToken = r.text("MessageSrv", "LogonToken", QStringLiteral("KVXPR"));

    // A till number no receipt can be stored under is ignored as a missing one.
    d.CashRegister = r.integer16("Defaults", "Cash Register", 0, 0, Settings::kMaxCashRegister);
    // The one-character width means only the first character of CashRel counts.
    d.CashRel = r.text("Defaults", "CashRel", QStringLiteral("2"), 1);
    d.CashRelTime = r.text("Defaults", "CashRelTime", QStringLiteral("1"), 3);
    d.CashNode = r.text("Defaults", "CashNode", QStringLiteral("G"), 5);
    // The default is the till number read just above. Cash Register 7 without CashMsgSenderNo
    // gives "7", and later MsgSenderName "Vadov7".
    d.CashMsgSenderNo = r.text("Defaults", "CashMsgSenderNo", QString::number(d.CashRegister));
    d.CashKorttiSrv = r.text("Defaults", "CashKorttiSrv", QString());
    d.CashRepAdmin = r.flag("Defaults", "CashRepAdmin");
    d.CashProductWinHight = r.integer("Defaults", "CashProductWinHight", 370);
    d.CashProductOrder = r.integer("Defaults", "CashProductOrder", 1);
    // integer has no range check, so an order outside 0..2 is put back to 1 here.
    if (d.CashProductOrder < 0 || d.CashProductOrder > 2)
        d.CashProductOrder = 1;
    readCashPrinter(r.text("Defaults", "CashPrinter", QStringLiteral("WINDOWS")), d);
    for (int i = 0; i < 10; ++i) {
        // The keys CashGroup1 to CashGroup10 fill the slots 0 to 9.
        const QByteArray key = "CashGroup" + QByteArray::number(i + 1);
        d.CashGroups[i] = cashGroupOf(r.text("Defaults", key.constData(), QString()));
    }

    s.MsgSenderName = QStringLiteral("Vadov") + d.CashMsgSenderNo;
    s.KorttiSrvName = QStringLiteral("KorttiSrv");
    // An empty or "*" CashKorttiSrv keeps the plain name. "2" gives "KorttiSrv2".
    if (!d.CashKorttiSrv.isEmpty() && d.CashKorttiSrv != QLatin1String("*"))
        s.KorttiSrvName += d.CashKorttiSrv;
    // The key is cut to ten characters, so a LastCardID of "12345678" gives "LCard12345".
    s.LastCardKey = d.LastCardID.isEmpty() ? QStringLiteral("LastCard") : QString(QStringLiteral("LCard") + d.LastCardID).left(10);
    return s;
}

} // namespace vadov

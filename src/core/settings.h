#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace vadov {

enum class Transport { TcpIp = 1, NamedPipe = 2, Com = 3 };

struct CashGroupButton {
    QString Caption; // at most 10; empty means the button is not shown
    QString Group;   // product group code, at most 10
};

// Every value of the settings file, read once at start-up. Members are named after the
// section and key they come from (Settings.MessageSrv.PingTime is the key "PingTime" of the
// section "MessageSrv"). Code that changes a setting while the program runs writes both the
// file and this value.
struct Settings {
    // The highest till number a stored receipt can hold (its till field is a 16-bit number).
    static constexpr int kMaxCashRegister = 32767;
    struct SecuritySection {
        // Shared by every program of the family; never logged or shown.
        QString PassPhrase;
    } Security;

    struct DataBaseSection {
        QString Alias = QStringLiteral("PORTELA");
        QString User;
        QString Engine = QStringLiteral("Com");
        QString ServerName;
        QString ServerAddress;
        int Port = 16000;
        int CompressLimit = 512;
        bool SecuredTransport = false;
        QString Key; // deciphered
        bool Login = false;
        // The database role of the server engines, the CA certificate that verifies the
        // server under the secured transport, and further servers to offer when none is set.
        QString ServerUser;
        QString CAFile;
        QString ServerList;
        // The standbys of a replicated server: "host:port" entries separated by ",". The
        // workstation connects to whichever of the server and its standbys accepts writes.
        QStringList Standbys;
    } DataBase;

    struct DirectorySection {
        QString Log;
    } Directory;

    struct VezerSection {
        QString TakePicSrv = QStringLiteral("ZovizOrazezu");
        QString Dir;
        QString File;
        int Interval = 1200;
        bool Stretch = false;
    } Vezer;

    struct DefaultsSection {
        QString Language = QStringLiteral("FIN");
        int AlvCode = 0;
        QString LastCardID;
        bool CardChanges = false;
        bool CardPrice = false;
        int CustomerGroup = 0;
        int Place = 0;
        int CardType = 0;
        int TimeGroup = 0;
        int CardReDrawTime = -1;
        int CompanyNumberPosition = 9;
        int GridMaxCount = 20;
        QString CompanyNumbers = QStringLiteral("XXXX");
        int CompanyNumbersLength = 4;
        QString UniCards = QStringLiteral("77");
        QString UniCardCompanyNumber = QStringLiteral("XXXX");
        bool UniCardOnly = false;
        bool CustomerExpandAll = false;
        bool UseRFIDCards = false;
        bool UseRFIDUSBHexReader = false;
        bool UseRFIDUSBMifare = false;
        QString CompanyNameRow1;
        QString CompanyNameRow2;
        QString Seller;
        int CashRegister = 0; // the key "Cash Register"
        QString CashRel = QStringLiteral("2");
        QString CashRelTime = QStringLiteral("1");
        QString CashNode = QStringLiteral("G");
        QString CashMsgSenderNo;
        QString CashKorttiSrv;
        bool CashRepAdmin = false;
        int CashProductWinHight = 370;
        int CashProductOrder = 1;
        QString CashPrinterName = QStringLiteral("WINDOWS");
        QString CashPrinterOption = QStringLiteral("-");
        std::array<CashGroupButton, 10> CashGroups;
    } Defaults;

    struct InternetSection {
        bool SaveData = false;
    } Internet;

    // Selling through a database outage (a server database only).
    struct OfflineSection {
        bool SaveAtOnce = false; // a receipt the database does not take goes to the journal without asking
        int SyncSeconds = 15;    // how often the journal is stored, 1..3600
        int CopyMinutes = 15;    // how often the till's copy is made anew, 1..1440
    } Offline;

    struct MessageSrvSection {
        QString ServerAddress = QStringLiteral("127.0.0.1");
        QString ServerPort = QStringLiteral("40201");
        bool Use = false;
        int PingTime = 180;
        QString LogonToken; // never logged or shown
    } MessageSrv;

    // Derived values.
    Transport TransportCode = Transport::Com;
    QString MsgSenderName = QStringLiteral("Vadov0");
    QString KorttiSrvName = QStringLiteral("KorttiSrv");
    QString LastCardKey = QStringLiteral("LastCard");

    // Problems met while reading (a database key that does not decipher), for the shell to show.
    QStringList Problems;
};

// The pass phrase of the cipher when the settings file names none; the family of programs
// shares it.
QString BuiltInPassPhrase();

// The folder rule of the settings: a text naming no existing folder becomes empty, and a
// folder gets a trailing separator.
QString NormalizeDir(const QString &text);

// Access to one settings file ("Portela.ini" beside the program unless told otherwise).
class SettingsFile {
public:
    using WriteFailureReporter = std::function<void(const QString &message)>;

    explicit SettingsFile(QString path, WriteFailureReporter onWriteFailure = {});

    // The executable's folder + "Portela.ini".
    static QString DefaultPath();

    const QString &path() const { return m_path; }

    // (found, value): found is false for a missing or empty key.
    std::pair<bool, QString> ReadIni(const QString &section, const QString &key) const;

    // Writes one key. A failure is reported through the reporter with the program's message
    // and returns false; the caller goes on.
    bool WriteIni(const QString &section, const QString &key, const QString &value) const;

    Settings LoadSettings() const;

    static constexpr QLatin1StringView kWriteFailedMessage{"Kirjoitus Portela.ini tiedostoon ei onnistu !"};

private:
    QString m_path;
    WriteFailureReporter m_onWriteFailure;
};

} // namespace vadov

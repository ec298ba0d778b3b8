#pragma once

#include "messageclient.h"
#include "messages.h"

#include "core/settings.h"
#include "core/texts.h"
#include "store/database.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vadov::till {
class OfflineSelling;
}

namespace vadov::shell {

// The company row (YRITYS with Vakio "1") in fixed-width texts, read at start-up.
struct CompanyHeader {
    QString YritysNimi, YritysNimi2, YhteysHenkilo, KatuOsoite1, KatuOsoite2, PostiNo, PostiToimiPaikka, PuhNo,
        MatkaPuhNo, LaskutusYhteysHenkilo, AlvEhto, LyTunnus, Kotipaikka;
};
CompanyHeader ReadCompanyHeader(store::Database &db);

// The child windows the main window opens.
enum class ChildKind {
    Kuitti, Kortti, Alv, Tuote, Ryhma, UpdUsr, RapKassa, RapKasKuit, Perustiedot, Myyjat, RyhmaPainikkeet, Valuutat,
    Kieli, About, AsiakasRekisteri
};

// What the main window does for child windows: open one of a kind, and place a new one.
class ChildHost {
public:
    virtual ~ChildHost() = default;
    virtual QWidget *OpenChild(ChildKind kind) = 0;
};

// A report for the main window's report timer to launch: 2 cash report, 3 one stored receipt,
// 4 product sales, 5 a seller's sales, 6 product-group sales; 0 none.
struct ReportRequest {
    int RunRepKind = 0;
    QString RunRepArg1, RunRepArg2, RunRepArg3;
    int RunRepMode = 0; // sales layouts: 1 products, 2 product groups
};

// A customer as FindAsi gives it.
struct FoundCustomer {
    QString AsNimi, AsRyhma, AsLasNo, Huomioitavaa1, Huomioitavaa2;
    double LaskutettuEdVuosi = 100.0;
};

// The program-wide state of a workstation, which the main window builds at start-up and every
// child window receives: settings, the database, the log-in state, the company header,
// messages, the open card windows and the report request. Nothing here needs the main
// window, so any window can be made in a test over a test database.
class WorkstationContext {
public:
    WorkstationContext(Settings settings, QString settingsPath, QString programDir);
    ~WorkstationContext();

    Settings settings;
    const QString programDir;

    // Log-in state.
    bool AdminUser = false;
    bool LoggedIn = false;
    QString CurrentUserName;

    CompanyHeader companyHeader;
    ReportRequest reportRequest;
    // Report numbers this workstation built whose previews have been closed: the next build
    // removes their work rows.
    QStringList finishedReports;
    // Leaves a request and starts the report timer, which serves it half a second later; a
    // later request before then takes its place.
    void RequestReport(int kind, const QString &arg1, const QString &arg2 = QString(), const QString &arg3 = QString(),
                       int mode = 0);
    // 500 ms, one shot; the main window serves the request when it fires.
    QTimer &TimerRunRep() { return *m_timerRunRep; }
    // The log-in record shared with the sibling programs; empty: the user's default one.
    QString sharedLoginRecordPath;
    // Selling through a database outage (the till's journal and copy), on a workstation whose
    // database is a server; none otherwise. Owned by the main window.
    till::OfflineSelling *offlineSelling = nullptr;
    // How many receipts of a till wait in this workstation's journal; none without one.
    std::function<int(int till)> waitingReceipts;
    // Card windows answer the till's card requests; they register here while open.
    QList<QPointer<QWidget>> cardWindows;

    store::Database &database() { return *m_database; }
    bool hasDatabase() const { return m_database != nullptr; }
    void setDatabase(std::unique_ptr<store::Database> database) { m_database = std::move(database); }

    MessageService &messages() { return *m_messages; }
    void setMessages(std::unique_ptr<MessageService> messages) { m_messages = std::move(messages); }

    // The message-server client; it does nothing unless MessageSrv.Use is set.
    MessageClient &messageClient();

    ChildHost *childHost() const { return m_childHost; }
    void setChildHost(ChildHost *host) { m_childHost = host; }

    // The settings file; a failed write shows the program's message.
    const SettingsFile &settingsFile() const { return m_settingsFile; }
    bool WriteIni(const QString &section, const QString &key, const QString &value) const;

    // The application names the translation table keeps texts under: the cash report window
    // and the printed layouts have their own, every other window the access-control program's.
    static inline const QString kWindowTexts = QStringLiteral("Portela");
    static inline const QString kReportTexts = QStringLiteral("Vadov");
    // A translated message text in the workstation's language ("Portela" texts by default).
    QString Translate(const QString &key, const QString &finnish, const QString &application = QStringLiteral("Portela"));
    // Translate as a function, for rules that say something to a person.
    TextOf Texts(const QString &application = QStringLiteral("Portela"));
    // Translates a window made in Finnish, as every window does when it is created.
    void TranslateWindow(QWidget *window, const QString &application = QStringLiteral("Portela"));

    FoundCustomer FindAsi(const QString &asNo);

    // Runs a database operation; its failure is shown as one error box with the database's
    // text, and the caller's window keeps its state. Returns false when it failed. A database
    // that cannot be reached is said plainly, with what waits for it.
    bool guarded(QWidget *parent, const std::function<void()> &operation);
    // What waits for the database while it cannot be reached.
    static QString OutageText();

private:
    SettingsFile m_settingsFile;
    std::unique_ptr<store::Database> m_database;
    std::unique_ptr<MessageService> m_messages;
    std::unique_ptr<MessageClient> m_messageClient;
    ChildHost *m_childHost = nullptr;
    std::unique_ptr<QTimer> m_timerRunRep;
};

} // namespace vadov::shell

#pragma once

#include "journalsync.h"
#include "tilljournal.h"

#include "store/database.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace vadov::till {

class OfflineWorker;

// Selling through a database outage, for a workstation on a database server: the till's
// journal and copy (TillJournal), refreshed and synchronised in the background. At the start
// and then every `copyMinutes` while the database answers, the copy is made anew; every
// `syncSeconds`, and at once when asked, the journal's waiting receipts are stored. The
// cashier is never stopped: everything that waits on the server runs in a thread of its own.
class OfflineSelling : public QObject {
    Q_OBJECT

public:
    struct Options {
        int syncSeconds = 15;
        int copyMinutes = 15;
        // The first round waits this long, so that it does not compete with the start-up.
        int firstRoundAfterMs = 2000;
    };

    OfflineSelling(store::ConnectionSettings server, QString journalPath, int till, Options options, QObject *parent = nullptr);
    ~OfflineSelling() override;

    // The journal on this (the window's) thread. Throws DbError when the file cannot be opened.
    TillJournal &journal();
    const QString &journalPath() const { return m_journalPath; }
    int till() const { return m_till; }

    // The status-bar text: receipts waiting, the progress, a stop; empty when all is stored.
    const QString &status() const { return m_status; }
    const QString &statusDetail() const { return m_detail; }
    bool serverAnswers() const { return m_serverAnswers; }
    int pending() const { return m_pending; }

    // Starts the background work (the copy, then synchronisation). Going away stops a copy or
    // a synchronisation under way at its next step.
    void start();
    // The workstation started without its database: the till sells from the copy until the
    // background work reaches the database.
    void startedAway(const QString &reason);

public Q_SLOTS:
    // Synchronises now (a receipt was just journalled, or the till saw the database again).
    // Returns the round's ticket, which its roundDone carries.
    int syncNow();

Q_SIGNALS:
    void statusChanged(const QString &text);
    // The database answered (true) or did not (false) the last time the background work asked.
    void serverAnswered(bool answers);
    // A round of background work ended with this many receipts still waiting; `ticket` is
    // the last syncNow's the round served (0 for a round of the timer's own).
    void roundDone(int pending, int ticket);

private:
    void takeStatus(const QString &text, const QString &detail, int pending, bool answers);

    QString m_journalPath;
    int m_till;
    std::unique_ptr<TillJournal> m_journal;
    QThread m_thread;
    OfflineWorker *m_worker = nullptr;
    std::shared_ptr<std::atomic_bool> m_stopping;
    QString m_status, m_detail;
    bool m_serverAnswers = true;
    int m_pending = 0;
    int m_tickets = 0;
};

// The background half: its own connections to the journal and the server.
class OfflineWorker : public QObject {
    Q_OBJECT

public:
    OfflineWorker(store::ConnectionSettings server, QString journalPath, int till, OfflineSelling::Options options,
                  std::shared_ptr<std::atomic_bool> stopping);
    ~OfflineWorker() override;

public Q_SLOTS:
    void begin();
    void round(int ticket = 0);
    void end();

Q_SIGNALS:
    void status(const QString &text, const QString &detail, int pending, bool answers);
    void roundDone(int pending, int ticket);

private:
    bool reachServer();
    void report(const SyncOutcome &outcome, bool answers);

    store::ConnectionSettings m_settings;
    QString m_journalPath;
    int m_till;
    OfflineSelling::Options m_options;
    std::shared_ptr<std::atomic_bool> m_stopping;
    std::unique_ptr<TillJournal> m_journal;
    std::unique_ptr<store::Database> m_server;
    QTimer *m_timer = nullptr;
    QDateTime m_copyMade;
    bool m_busy = false;
};

// "3 kuittia odottaa tallennusta", and the like.
QString WaitingText(int pending);

} // namespace vadov::till

/*
 * Runs the till's journal work on a background thread. OfflineSelling lives on the window's thread
 * and owns a QThread and an OfflineWorker moved onto it. It reaches the worker only through queued
 * or blocking method invocations, and hears back through the worker's status and roundDone
 * signals. Each round opens the journal and the server connection if they are not open yet,
 * refreshes the copy when it is due and the journal is empty, stores waiting receipts, then
 * reports. A shared atomic flag lets the destructor cut a round short at its next step.
 */
#include "offlineselling.h"

#include <algorithm>

#include <QTimer>

namespace vadov::till {

namespace {
// Days a stored receipt stays in the journal after it was sold.
constexpr int kKeptDays = 7;
} // namespace

// Only a count of exactly 1 takes the singular text. Any other count, 0 included, takes the plural
// with the number, e.g. 3 gives "3 kuittia odottaa tallennusta".
QString WaitingText(int pending)
{
    return pending == 1 ? QStringLiteral("1 kuitti odottaa tallennusta") : QStringLiteral("%1 kuittia odottaa tallennusta").arg(pending);
}

// The worker has no parent so that it can be moved to m_thread, and its signals reach this object
// queued. The thread does not run until start().
OfflineSelling::OfflineSelling(store::ConnectionSettings server, QString journalPath, int till, Options options, QObject *parent)
    : QObject(parent), m_journalPath(std::move(journalPath)), m_till(till), m_stopping(std::make_shared<std::atomic_bool>(false))
{
    m_thread.setObjectName(QStringLiteral("OfflineSelling"));
    m_worker = new OfflineWorker(std::move(server), m_journalPath, till, options, m_stopping);
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &OfflineWorker::status, this, &OfflineSelling::takeStatus);
    connect(m_worker, &OfflineWorker::roundDone, this, &OfflineSelling::roundDone);
}

// The flag is set first so that a running round stops at its next check. The blocking call then
// waits until end() has released the journal and the server on the worker thread. Only after that
// may the thread quit and the worker be deleted.
OfflineSelling::~OfflineSelling()
{
    if (m_thread.isRunning()) {
        *m_stopping = true;
        QMetaObject::invokeMethod(m_worker, &OfflineWorker::end, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_worker;
}

// Opened on first use on this thread, apart from the worker's own TillJournal on the same path.
TillJournal &OfflineSelling::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<TillJournal>(m_journalPath);
    return *m_journal;
}

void OfflineSelling::start()
{
    if (m_thread.isRunning())
        return;
    m_thread.start();
    // Queued, so begin() runs on the worker thread and its timer belongs there.
    QMetaObject::invokeMethod(m_worker, &OfflineWorker::begin, Qt::QueuedConnection);
}

int OfflineSelling::syncNow()
{
    // Tickets count up from 1, leaving 0 for the timer's own rounds.
    const int ticket = ++m_tickets;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, ticket] { worker->round(ticket); }, Qt::QueuedConnection);
    return ticket;
}

void OfflineSelling::startedAway(const QString &reason)
{
    takeStatus(QStringLiteral("ei yhteyttä tietokantaan"), reason, m_pending, false);
}

// Pending count and detail are always stored. statusChanged fires only when the text differs and
// serverAnswered only when the answer flips, so identical reports emit nothing.
void OfflineSelling::takeStatus(const QString &text, const QString &detail, int pending, bool answers)
{
    m_pending = pending;
    m_detail = detail;
    const bool answeredChanged = answers != m_serverAnswers;
    m_serverAnswers = answers;
    if (text != m_status) {
        m_status = text;
        Q_EMIT statusChanged(text);
    }
    if (answeredChanged)
        Q_EMIT serverAnswered(answers);
}

OfflineWorker::OfflineWorker(store::ConnectionSettings server, QString journalPath, int till, OfflineSelling::Options options,
                             std::shared_ptr<std::atomic_bool> stopping)
    : m_settings(std::move(server)), m_journalPath(std::move(journalPath)), m_till(till), m_options(options),
      m_stopping(std::move(stopping))
{
    // For example a syncSeconds of 0 becomes 1 and a copyMinutes of 5000 becomes 1440.
    m_options.syncSeconds = std::clamp(m_options.syncSeconds, 1, 3600);
    m_options.copyMinutes = std::clamp(m_options.copyMinutes, 1, 24 * 60);
}

OfflineWorker::~OfflineWorker() = default;

void OfflineWorker::begin()
{
    m_timer = new QTimer(this);
    m_timer->setInterval(m_options.syncSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, [this] { round(); });
    m_timer->start();
    // The first round waits firstRoundAfterMs clamped to 0..60000; after that the timer fires
    // every syncSeconds.
    QTimer::singleShot(std::clamp(m_options.firstRoundAfterMs, 0, 60000), this, [this] { round(); });
}

void OfflineWorker::end()
{
    if (m_timer)
        m_timer->stop();
    m_server.reset();
    m_journal.reset();
}

bool OfflineWorker::reachServer()
{
    // One Database is made and reused. A failed open returns false and the next round tries again.
    if (!m_server)
        m_server = std::make_unique<store::Database>(m_settings);
    if (m_server->isOpen())
        return true;
    try {
        m_server->open();
        return true;
    } catch (const Error &) {
        return false;
    }
}

void OfflineWorker::round(int ticket)
{
    // A round is skipped while one is under way or once stopping is set.
    if (m_busy || *m_stopping)
        return;
    m_busy = true;
    SyncOutcome outcome;
    bool answers = false;
    try {
        if (!m_journal)
            m_journal = std::make_unique<TillJournal>(m_journalPath);
        answers = reachServer();
        int waiting = m_journal->pendingCount();
        if (answers) {
            // Due when no copy was ever made or copyMinutes have passed; with 15 minutes, a copy
            // 14 minutes old is not due.
            const bool copyDue = !m_copyMade.isValid() || m_copyMade.secsTo(QDateTime::currentDateTime()) >= m_options.copyMinutes * 60;
            // The numbering read for the copy must not pass journal receipts still to be
            // stored: the copy waits until the journal is empty.
            if (copyDue && waiting == 0) {
                m_journal->refreshCopy(*m_server, m_till, [this] { return m_stopping->load(); });
                // The time is not stamped when the copy was cut short, so the next round makes the
                // copy again.
                if (!*m_stopping)
                    m_copyMade = QDateTime::currentDateTime();
                // Every receipt passes through the journal: those stored and printed a
                // while ago leave it.
                m_journal->prune(QDateTime::currentDateTime().addDays(-kKeptDays));
            }
            if (waiting > 0) {
                // The progress callback reports all - done still waiting and returns false to stop
                // the sync once stopping is set.
                outcome = SyncJournal(*m_journal, *m_server, [&](int done, int all) {
                    Q_EMIT status(QStringLiteral("Tallennetaan jonosta: %1/%2").arg(done).arg(all), QString(), all - done, true);
                    return !*m_stopping;
                });
                answers = !outcome.serverAway;
                waiting = outcome.pending;
            }
        }
        outcome.pending = waiting;
    } catch (const store::ConnectionError &) {
        answers = false;
    } catch (const Error &e) {
        outcome.stop = e.message();
    }
    // Closed so that the next round's reachServer opens it afresh.
    if (!answers && m_server && m_server->isOpen())
        m_server->close();
    report(outcome, answers);
    m_busy = false;
    Q_EMIT roundDone(outcome.pending, ticket);
}

// The parts are joined with commas, and the text is empty when nothing waits, nothing is refused,
// nothing stopped and the server answers. With 2 waiting and no server it reads "2 kuittia odottaa
// tallennusta, ei yhteyttä tietokantaan".
void OfflineWorker::report(const SyncOutcome &outcome, bool answers)
{
    QStringList parts;
    if (outcome.pending > 0)
        parts.append(WaitingText(outcome.pending));
    int refused = 0;
    try {
        refused = m_journal ? m_journal->refusedCount() : 0;
    } catch (const Error &) {
    }
    if (refused > 0)
        parts.append(QStringLiteral("%1 hylätty (vadov-admin journal)").arg(refused));
    if (!outcome.stop.isEmpty())
        parts.append(QStringLiteral("jono pysähtyi"));
    if (!answers && outcome.pending > 0)
        parts.append(QStringLiteral("ei yhteyttä tietokantaan"));
    Q_EMIT status(parts.join(QStringLiteral(", ")), outcome.stop, outcome.pending, answers);
}

} // namespace vadov::till

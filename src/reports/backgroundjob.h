#pragma once

#include "listings.h"

#include "store/database.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace vadov::reports {

// The report texts in `language` from the translation table of the database, read on that
// connection (so in the thread that uses it).
Translator TranslatorOn(store::Database &db, const QString &language);

// Long work of a report away from the windows: on a connection of its own to the database, in
// a thread of its own, with the texts in the workstation's language. Its transaction is its
// own, so nothing saved meanwhile is part of it, and stopping it (or its failing) undoes its
// own work alone. Each job says how it ended through a signal of its own.
class BackgroundJob : public QObject {
    Q_OBJECT

public:
    ~BackgroundJob() override;

    // Runs in the job's thread at each step of its progress, before the stop is asked
    // (tests hold a job there, or make it fail by throwing).
    using ProgressHook = std::function<void(int percent)>;
    void setProgressHook(ProgressHook hook) { m_hook = std::move(hook); }

    void start();
    // Asks the work to stop at its next step; the job's end follows.
    void stop() { m_stop = true; }
    bool running() const { return m_thread && m_thread->isRunning(); }

Q_SIGNALS:
    void progressed(int percent);

protected:
    BackgroundJob(store::ConnectionSettings database, QString language, QObject *parent);

    // Every job's destructor calls this first: its work must not outlive its members.
    void stopAndWait();

    // The work, in the job's thread; an Error thrown by it goes to failed(), in that thread too.
    virtual void work(store::Database &db, const Translator &translate) = 0;
    virtual void failed(const QString &error) = 0;

    // Tells the windows how far the work is (0-100) and answers whether to go on.
    bool step(int percent);
    bool stopAsked() const { return m_stop; }
    // Runs `f` in the windows' thread: where a job says how it ended. Dropped when the job
    // is gone by then.
    void inWindowThread(std::function<void()> f);

private:
    void run();

    store::ConnectionSettings m_database;
    QString m_language;
    std::atomic_bool m_stop{false};
    ProgressHook m_hook;
    int m_shown = -1;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vadov::reports

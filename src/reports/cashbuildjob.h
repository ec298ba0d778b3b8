#pragma once

#include "cashbuild.h"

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

// A cash report built away from the windows: on a connection of its own to the workstation's
// database, in a thread of its own. Its transaction is its own, so a sale or a register saved
// meanwhile is never part of it, and stopping it (or its failing) rolls back the build alone.
class CashBuildJob : public QObject {
    Q_OBJECT

public:
    // `language` translates the report's own texts, as the windows do.
    CashBuildJob(store::ConnectionSettings database, CashBuildRequest request, QString language, QObject *parent = nullptr);
    // Stops a build under way and waits for it.
    ~CashBuildJob() override;

    // Runs in the build's thread at each step of its progress, before the stop is asked
    // (tests hold the build there, or make it fail by throwing).
    using ProgressHook = std::function<void(int percent)>;
    void setProgressHook(ProgressHook hook) { m_hook = std::move(hook); }

    void start();
    // Asks the build to stop at its next step; finished follows.
    void stop() { m_stop = true; }
    bool running() const { return m_thread && m_thread->isRunning(); }
    // What the build was asked, with the moment taken from the database's clock.
    const CashBuildRequest &request() const { return m_request; }

Q_SIGNALS:
    void progressed(int percent);
    // `error` is the database's text of a failed build; a stopped build is neither ok nor failed.
    void finished(bool ok, const vadov::reports::CashBuildResult &result, const QString &error, bool stopped);

private:
    void run();

    store::ConnectionSettings m_database;
    CashBuildRequest m_request;
    QString m_language;
    std::atomic_bool m_stop{false};
    ProgressHook m_hook;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vadov::reports

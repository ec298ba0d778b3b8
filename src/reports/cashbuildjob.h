#pragma once

#include "backgroundjob.h"
#include "cashbuild.h"

namespace vadov::reports {

// A cash report built away from the windows (see BackgroundJob): a sale or a register saved
// meanwhile is never part of its transaction, and stopping it (or its failing) rolls back
// the build alone.
class CashBuildJob : public BackgroundJob {
    Q_OBJECT

public:
    // `language` translates the report's own texts, as the windows do.
    CashBuildJob(store::ConnectionSettings database, CashBuildRequest request, QString language, QObject *parent = nullptr);
    // Stops a build under way and waits for it.
    ~CashBuildJob() override;

    // What the build was asked, with the moment taken from the database's clock.
    const CashBuildRequest &request() const { return m_request; }

Q_SIGNALS:
    // `error` is the database's text of a failed build; a stopped build is neither ok nor failed.
    void finished(bool ok, const vadov::reports::CashBuildResult &result, const QString &error, bool stopped);

protected:
    void work(store::Database &db, const Translator &translate) override;
    void failed(const QString &error) override;

private:
    CashBuildRequest m_request;
};

} // namespace vadov::reports

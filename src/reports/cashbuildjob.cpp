#include "cashbuildjob.h"

#include "store/lookups.h"

namespace vadov::reports {

CashBuildJob::CashBuildJob(store::ConnectionSettings database, CashBuildRequest request, QString language, QObject *parent)
    : BackgroundJob(std::move(database), std::move(language), parent), m_request(std::move(request))
{
}

CashBuildJob::~CashBuildJob()
{
    stopAndWait();
}

void CashBuildJob::work(store::Database &db, const Translator &translate)
{
    // Reports are aged by one clock, whichever workstation built them.
    m_request.now = store::ServerNow(db);
    const CashBuildResult result = BuildCashReport(db, m_request, translate, [this](int percent) { return step(percent); });
    // A build that ended is never undone by a late stop; a stopped one stored nothing.
    const bool stopped = !result.found && !result.finishedRemoved;
    inWindowThread([this, result, stopped] { Q_EMIT finished(!stopped, result, QString(), stopped); });
}

void CashBuildJob::failed(const QString &error)
{
    inWindowThread([this, error] { Q_EMIT finished(false, {}, error, false); });
}

} // namespace vadov::reports

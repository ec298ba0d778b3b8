#include "shownreport.h"

#include "cashbuild.h"

#include "store/lookups.h"

namespace vadov::reports {

ShownReportKeeper::ShownReportKeeper(std::function<store::Database &()> database, QString reportNumber, QObject *preview,
                                     std::chrono::milliseconds every)
    : QObject(preview), m_database(std::move(database)), m_reportNumber(std::move(reportNumber))
{
    connect(&m_timer, &QTimer::timeout, this, &ShownReportKeeper::renew);
    m_timer.start(every);
}

bool ShownReportKeeper::renew()
{
    store::Database &db = m_database();
    // A statement now would join the transaction of a save waiting in an outer event loop.
    if (db.inTransaction())
        return false;
    try {
        KeepCashReport(db, m_reportNumber, store::ServerNow(db));
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace vadov::reports

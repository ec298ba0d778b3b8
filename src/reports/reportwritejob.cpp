/*
 * Runs one report write in the background: work rebuilds the layout on the job's own connection
 * and hands it to the write with a progress callback. finished reaches the window thread with the
 * outcome, or with the error text that failed receives.
 */
#include "reportwritejob.h"

namespace vadov::reports {

ReportWriteJob::ReportWriteJob(store::ConnectionSettings database, QString language, LayoutMaker make, Write write, QObject *parent)
    : BackgroundJob(std::move(database), std::move(language), parent), m_make(std::move(make)), m_write(std::move(write))
{
}

ReportWriteJob::~ReportWriteJob()
{
    stopAndWait();
}

void ReportWriteJob::work(store::Database &db, const Translator &translate)
{
    const Layout layout = m_make(db, translate);
    const bool written = m_write(layout, [this](int percent) { return step(percent); });
    // A write that returned false counts as stopped only when a stop was asked.
    const bool stopped = !written && stopAsked();
    inWindowThread([this, written, stopped] { Q_EMIT finished(written, stopped, QString()); });
}

void ReportWriteJob::failed(const QString &error)
{
    inWindowThread([this, error] { Q_EMIT finished(false, false, error); });
}

} // namespace vadov::reports

/*
 * Runs a report job's work in a QThread of its own, on a fresh database connection. start creates
 * the thread once. run opens the connection, builds the translator on it and calls work, and
 * passes any thrown Error to failed. step sends progress to the windows' thread as queued calls
 * and tells the work whether to go on. stopAndWait sets the stop flag and joins the thread.
 */
#include "backgroundjob.h"

#include "shell/context.h"
#include "shell/localize.h"

namespace vadov::reports {

Translator TranslatorOn(store::Database &db, const QString &language)
{
    // The localizer is held by the returned lambda through a shared pointer, so it lives as long
    // as the translator does.
    auto localize = std::make_shared<shell::TLyxLocalize>(&db, nullptr);
    localize->Language = language;
    localize->Sovellus = shell::WorkstationContext::kReportTexts; // the layouts' own texts
    return [localize](const QString &key, const QString &finnish) { return localize->Translate(key, finnish); };
}

BackgroundJob::BackgroundJob(store::ConnectionSettings database, QString language, QObject *parent)
    : QObject(parent), m_database(std::move(database)), m_language(std::move(language))
{
}

BackgroundJob::~BackgroundJob()
{
    stopAndWait();
}

void BackgroundJob::stopAndWait()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void BackgroundJob::start()
{
    // A second start does nothing once a thread exists, even one that has finished.
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(metaObject()->className());
    m_thread->start();
}

void BackgroundJob::run()
{
    try {
        store::Database db(m_database);
        db.open();
        work(db, TranslatorOn(db, m_language));
    } catch (const Error &e) {
        failed(e.message());
    }
}

bool BackgroundJob::step(int percent)
{
    if (m_hook)
        m_hook(percent);
    if (percent != m_shown) {
        m_shown = percent;
        inWindowThread([this, percent] { Q_EMIT progressed(percent); });
    }
    return !m_stop;
}

void BackgroundJob::inWindowThread(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

} // namespace vadov::reports

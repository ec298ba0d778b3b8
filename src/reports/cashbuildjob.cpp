#include "cashbuildjob.h"

#include "shell/localize.h"
#include "store/lookups.h"

namespace vadov::reports {

Translator TranslatorOn(store::Database &db, const QString &language)
{
    auto localize = std::make_shared<shell::TLyxLocalize>(&db, nullptr);
    localize->Language = language;
    localize->Sovellus = QStringLiteral("Portela");
    return [localize](const QString &key, const QString &finnish) { return localize->Translate(key, finnish); };
}

CashBuildJob::CashBuildJob(store::ConnectionSettings database, CashBuildRequest request, QString language, QObject *parent)
    : QObject(parent), m_database(std::move(database)), m_request(std::move(request)), m_language(std::move(language))
{
}

CashBuildJob::~CashBuildJob()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

void CashBuildJob::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("CashBuild"));
    m_thread->start();
}

void CashBuildJob::run()
{
    bool ok = false;
    bool stopped = false;
    CashBuildResult result;
    QString error;
    try {
        store::Database db(m_database);
        db.open();
        const Translator translate = TranslatorOn(db, m_language);
        // Reports are aged by one clock, whichever workstation built them.
        m_request.now = store::ServerNow(db);
        int shown = -1;
        result = BuildCashReport(db, m_request, translate, [&](int percent) {
            if (m_hook)
                m_hook(percent);
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(this, [this, percent] { Q_EMIT progressed(percent); }, Qt::QueuedConnection);
            }
            return !m_stop;
        });
        // A build that ended is never undone by a late stop; a stopped one stored nothing.
        stopped = !result.found && !result.finishedRemoved;
        ok = !stopped;
    } catch (const Error &e) {
        error = e.message();
    }
    QMetaObject::invokeMethod(
        this, [this, ok, result, error, stopped] { Q_EMIT finished(ok, result, error, stopped); }, Qt::QueuedConnection);
}

} // namespace vadov::reports

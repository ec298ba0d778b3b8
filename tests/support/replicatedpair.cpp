#include "replicatedpair.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace vadov::test {

store::ConnectionSettings PairServer(const QProcessEnvironment &env, const QString &alias, bool withStandby)
{
    store::ConnectionSettings s;
    s.transport = Transport::TcpIp;
    s.alias = alias;
    s.serverAddress = env.value(QStringLiteral("VADOV_PAIR_HOST"), QStringLiteral("127.0.0.1"));
    s.port = env.value(QStringLiteral("VADOV_PAIR_PRIMARY_PORT")).toInt();
    if (withStandby)
        s.standbys = {s.serverAddress + QLatin1Char(':') + env.value(QStringLiteral("VADOV_PAIR_STANDBY_PORT"))};
    s.user = env.value(QStringLiteral("VADOV_PAIR_USER"));
    s.key = env.value(QStringLiteral("VADOV_PAIR_PASSWORD"));
    return s;
}

// The folder is right under the temporary folder: the servers' own user must reach it.
ReplicatedPair::ReplicatedPair() : m_dir(QDir::tempPath() + QStringLiteral("/vadov-pair-XXXXXX")), m_env(QProcessEnvironment::systemEnvironment()) {}

ReplicatedPair::~ReplicatedPair()
{
    if (m_started)
        run(QStringLiteral("stop"));
}

bool ReplicatedPair::Available()
{
    return !QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

bool ReplicatedPair::run(const QString &command, QString *problem)
{
    QProcess script;
    script.start(QStringLiteral(VADOV_PGPAIR), {command, m_dir.path()});
    const bool done = script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    if (problem)
        *problem = QString::fromLocal8Bit(script.readAllStandardError());
    return done;
}

bool ReplicatedPair::start(QString *problem)
{
    if (!m_dir.isValid() || !run(QStringLiteral("start"), problem))
        return false;
    m_started = true;
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("env")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).remove(QStringLiteral("export ")).trimmed();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals > 0)
            m_env.insert(text.left(equals), text.mid(equals + 1));
    }
    return true;
}

bool ReplicatedPair::kill()
{
    return run(QStringLiteral("kill"));
}

bool ReplicatedPair::promote()
{
    return run(QStringLiteral("promote"));
}

store::ConnectionSettings ReplicatedPair::standby(const QString &alias) const
{
    store::ConnectionSettings s = server(alias, false);
    s.port = m_env.value(QStringLiteral("VADOV_PAIR_STANDBY_PORT")).toInt();
    return s;
}

} // namespace vadov::test

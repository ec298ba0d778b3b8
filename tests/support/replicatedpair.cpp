/*
 * Test fixtures that run local database servers through scripts named by `VADOV_PGPAIR` and
 * `VADOV_PGSERVER`: `ReplicatedPair` drives a primary and a standby, `PrivateServer` a single
 * server. Each owns a temporary folder that is passed to its script with a command such as start,
 * stop, kill, promote, pause or resume. After start, the script's env file in that folder is read
 * into a `QProcessEnvironment`, from which connection settings are built. `start` has to succeed
 * before those settings carry a port, and the destructor stops the servers only if the start
 * script succeeded.
 */
#include "replicatedpair.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace vadov::test {

bool RunServerScript(const QString &script, const QString &command, const QString &dir, QString *problem)
{
    QProcess process;
    process.start(script, {command, dir});
    // Each command gets three minutes, and success needs a normal exit with code 0. Stderr is
    // handed back whether or not the command succeeded.
    const bool done = process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (problem)
        *problem = QString::fromLocal8Bit(process.readAllStandardError());
    return done;
}

bool ReadEnvFile(const QString &path, QProcessEnvironment &env)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Lines like "export NAME=value" or "NAME=value" are taken. The value is everything after
        // the first =, kept as written (quotes included), and lines without a name before an = are
        // skipped.
        const QString text = QString::fromUtf8(line).remove(QStringLiteral("export ")).trimmed();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals > 0)
            env.insert(text.left(equals), text.mid(equals + 1));
    }
    return true;
}

store::ConnectionSettings PairServer(const QProcessEnvironment &env, const QString &alias, bool withStandby)
{
    store::ConnectionSettings s;
    s.transport = Transport::TcpIp;
    s.alias = alias;
    s.serverAddress = env.value(QStringLiteral("VADOV_PAIR_HOST"), QStringLiteral("127.0.0.1"));
    // A missing port variable reads as 0, because `toInt` on an empty string gives 0.
    s.port = env.value(QStringLiteral("VADOV_PAIR_PRIMARY_PORT")).toInt();
    // The standby is given as "host:port" and shares the primary's host.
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
    // The servers are stopped only if the start script succeeded; `QTemporaryDir` then removes the
    // folder by default.
    if (m_started)
        run(QStringLiteral("stop"));
}

bool ReplicatedPair::Available()
{
    // Any folder under `/usr/lib/postgresql` counts as an installed server.
    return !QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

bool ReplicatedPair::run(const QString &command, QString *problem)
{
    return RunServerScript(QStringLiteral(VADOV_PGPAIR), command, m_dir.path(), problem);
}

bool ReplicatedPair::start(QString *problem)
{
    // `m_started` is set before the env file is read, so the destructor stops the servers even
    // when reading that file fails.
    if (!m_dir.isValid() || !run(QStringLiteral("start"), problem))
        return false;
    m_started = true;
    return ReadEnvFile(QDir(m_dir.path()).filePath(QStringLiteral("env")), m_env);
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
    // These are the primary's settings without standbys and with the standby's port put in, so a
    // connection goes straight to the standby.
    store::ConnectionSettings s = server(alias, false);
    s.port = m_env.value(QStringLiteral("VADOV_PAIR_STANDBY_PORT")).toInt();
    return s;
}

// Right under the temporary folder, like the pair: the server's own user must reach it.
PrivateServer::PrivateServer() : m_dir(QDir::tempPath() + QStringLiteral("/vadov-pg-XXXXXX")) {}

PrivateServer::~PrivateServer()
{
    if (m_started)
        RunServerScript(QStringLiteral(VADOV_PGSERVER), QStringLiteral("stop"), m_dir.path());
}

bool PrivateServer::start(QString *problem)
{
    // As with the pair, `m_started` follows the start script's result, not whether the env file
    // could be read.
    if (!m_dir.isValid() || !RunServerScript(QStringLiteral(VADOV_PGSERVER), QStringLiteral("start"), m_dir.path(), problem))
        return false;
    m_started = true;
    return ReadEnvFile(QDir(m_dir.path()).filePath(QStringLiteral("env")), m_env);
}

bool PrivateServer::pause()
{
    return RunServerScript(QStringLiteral(VADOV_PGSERVER), QStringLiteral("pause"), m_dir.path());
}

bool PrivateServer::resume()
{
    return RunServerScript(QStringLiteral(VADOV_PGSERVER), QStringLiteral("resume"), m_dir.path());
}

store::ConnectionSettings PrivateServer::server(const QString &alias) const
{
    store::ConnectionSettings s;
    s.transport = Transport::TcpIp;
    s.alias = alias;
    s.serverAddress = m_env.value(QStringLiteral("VADOV_PG_HOST"), QStringLiteral("127.0.0.1"));
    s.port = m_env.value(QStringLiteral("VADOV_PG_PORT")).toInt();
    s.user = m_env.value(QStringLiteral("VADOV_PG_USER"));
    s.key = m_env.value(QStringLiteral("VADOV_PG_PASSWORD"));
    // With a 3-second connect timeout, a server that does not answer fails a connection attempt
    // after that time.
    s.connectTimeoutSeconds = 3;
    return s;
}

} // namespace vadov::test

#pragma once

#include "store/database.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace vadov::test {

// Runs one of the project's server scripts (`script command dir`); `problem` gets its
// complaint when it fails.
bool RunServerScript(const QString &script, const QString &command, const QString &dir, QString *problem = nullptr);
// Adds the "export NAME=value" lines of a script's env file to `env`.
bool ReadEnvFile(const QString &path, QProcessEnvironment &env);

// A private PostgreSQL server of its own (scripts/pgserver) in a folder of its own, which a
// test can stop at once and start again; stopped and removed when it goes.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool start(QString *problem = nullptr);
    // Stops the server at once, as a crash or a cut cable would; its data stays.
    bool pause();
    bool resume();
    // The database `alias` on it, as a workstation connects.
    store::ConnectionSettings server(const QString &alias) const;
    // This process's environment with the server's variables, for a worker program.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        all.insert(m_env);
        return all;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_started = false;
};

// The server of a replicated pair named by the VADOV_PAIR_* variables of `env`: the database
// `alias` on the primary, named with its standby as a workstation with standbys connects
// (`withStandby`), or on the primary alone.
store::ConnectionSettings PairServer(const QProcessEnvironment &env, const QString &alias, bool withStandby);

// A primary with a synchronous standby on this machine (scripts/pgpair), in a folder of its
// own; stopped and removed when it goes.
class ReplicatedPair {
public:
    ReplicatedPair();
    ~ReplicatedPair();
    ReplicatedPair(const ReplicatedPair &) = delete;
    ReplicatedPair &operator=(const ReplicatedPair &) = delete;

    // Whether this machine has the server's programs.
    static bool Available();

    // Starts both servers; `problem` gets the script's complaint when it fails.
    bool start(QString *problem = nullptr);
    // Kills the primary at once, as a crash would.
    bool kill();
    // Makes the standby the primary.
    bool promote();

    QString dir() const { return m_dir.path(); }
    // This process's environment with the pair's variables.
    const QProcessEnvironment &environment() const { return m_env; }
    store::ConnectionSettings server(const QString &alias, bool withStandby) const { return PairServer(m_env, alias, withStandby); }
    // The database `alias` on the standby alone.
    store::ConnectionSettings standby(const QString &alias) const;

private:
    bool run(const QString &command, QString *problem = nullptr);

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    bool m_started = false;
};

} // namespace vadov::test

#include "backup.h"

#include "store/schema.h"
#include "store/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vadov::admin {

namespace {

// One plain SQLite connection: the backup interface works on handles, not on Qt's driver.
class Sqlite {
public:
    Sqlite(const QString &path, int flags)
    {
        // An absolute path: a name of the form "file:…" is never read as an address.
        const QByteArray name = QFileInfo(path).absoluteFilePath().toUtf8();
        const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw Error(QStringLiteral("%1 cannot be opened: %2").arg(path, why));
        }
        // Tills write meanwhile; a short wait for their commits is normal.
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    sqlite3 *handle() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(error());
    }

    // The first column of the first row, or nothing; throws when the statement fails.
    std::optional<qint64> first(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw Error(error());
        const int rc = sqlite3_step(stmt);
        std::optional<qint64> value;
        if (rc == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw Error(error());
        return value;
    }

    bool hasTable(const QString &name)
    {
        return first(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(name.toLower()))
                   .value_or(0)
            > 0;
    }

    bool holdsData()
    {
        for (const store::TableDef &table : store::AllTables()) {
            if (hasTable(table.name) && first(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(store::TableSql(table))))
                return true;
        }
        return false;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The first bytes of a file say which engine's backup it is.
enum class BackupKind { Missing, Sqlite, Postgres, Other };

BackupKind kindOf(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return BackupKind::Missing;
    const QByteArray head = f.read(16);
    if (head == QByteArray("SQLite format 3\0", 16))
        return BackupKind::Sqlite;
    if (head.startsWith("PGDMP"))
        return BackupKind::Postgres;
    return BackupKind::Other;
}

void checkBackupFile(const QString &path, BackupKind wanted)
{
    switch (kindOf(path)) {
    case BackupKind::Missing:
        throw Error(QStringLiteral("%1 cannot be read.").arg(path));
    case BackupKind::Sqlite:
        if (wanted != BackupKind::Sqlite)
            throw Error(QStringLiteral("%1 is a copy of an embedded database; this workstation uses a database server.").arg(path));
        return;
    case BackupKind::Postgres:
        if (wanted != BackupKind::Postgres)
            throw Error(QStringLiteral("%1 is a backup of a database server; this workstation uses an embedded database.").arg(path));
        return;
    case BackupKind::Other:
        throw Error(QStringLiteral("%1 is not a backup made by vadov-admin.").arg(path));
    }
}

// A private file beside target, renamed over it only when whole; removed otherwise.
class FileAside {
public:
    explicit FileAside(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
    {
        const QFileInfo info(m_target);
        if (!info.absoluteDir().exists())
            throw Error(QStringLiteral("The folder %1 does not exist.").arg(info.absolutePath()));
        if (info.isDir())
            throw Error(QStringLiteral("%1 is a folder.").arg(m_target));
        m_file.setFileTemplate(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        if (!m_file.open()) // made readable by the owner only
            throw Error(QStringLiteral("Nothing can be written in %1: %2").arg(info.absolutePath(), m_file.errorString()));
        m_file.close();
    }
    QString path() const { return m_file.fileName(); }
    void commit()
    {
        if (std::rename(QFile::encodeName(path()).constData(), QFile::encodeName(m_target).constData()) != 0)
            throw Error(QStringLiteral("%1 cannot be written.").arg(m_target));
        m_file.setAutoRemove(false);
    }

private:
    QString m_target;
    QTemporaryFile m_file;
};

// Copies every page from one connection to another in steps, reporting and checking for a
// stop between them. The destination is written in one transaction that only the last step
// commits, so stopping leaves it as it was.
void copyPages(Sqlite &from, Sqlite &to, const Feedback &feedback)
{
    sqlite3_backup *backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        throw Error(to.error());
    int rc = SQLITE_OK;
    feedback.progress(0);
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (feedback.cancelled()) {
            sqlite3_backup_finish(backup);
            throw Interrupted(QStringLiteral("Interrupted."));
        }
        rc = sqlite3_backup_step(backup, 256);
        const int total = sqlite3_backup_pagecount(backup);
        if (total > 0)
            feedback.progress(static_cast<int>(100LL * (total - sqlite3_backup_remaining(backup)) / total));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Error(to.error());
    feedback.progress(100);
}

// ---- PostgreSQL through its own tools

QString conninfoValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString passfileValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return v;
}

// The server the workstation would use, as host (or socket folder) and port (0: the tools' own).
std::pair<QString, int> serverOf(const store::ConnectionSettings &settings)
{
    if (settings.transport == Transport::NamedPipe)
        return {settings.serverName, settings.port};
    if (!settings.serverAddress.isEmpty())
        return {settings.serverAddress, settings.port};
    const QStringList servers = store::Database(settings).discoverServers();
    if (servers.isEmpty())
        throw Error(QStringLiteral("No database server was found on this machine or in the server list."));
    if (servers.size() > 1)
        throw Error(QStringLiteral("Several database servers were found (%1); name one in DataBase.ServerAddress.")
                        .arg(servers.join(QLatin1String(", "))));
    const qsizetype colon = servers.first().lastIndexOf(QLatin1Char(':'));
    return {servers.first().left(colon), servers.first().mid(colon + 1).toInt()};
}

// pg_dump or pg_restore with the workstation's connection. Everything about the connection
// travels in the environment and a private password file, never on the command line where
// other users of the machine could read it; variables of the caller's own do not steer it
// somewhere else.
class PgTool {
public:
    PgTool(const store::ConnectionSettings &settings, const char *tool) : m_tool(QString::fromLatin1(tool))
    {
        m_program = QStandardPaths::findExecutable(m_tool);
        if (m_program.isEmpty())
            throw Error(QStringLiteral("%1 is not installed (Debian package postgresql-client).").arg(m_tool));
        const auto [host, port] = serverOf(settings);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("PG")))
                env.remove(name);
        }
        if (!host.isEmpty())
            env.insert(QStringLiteral("PGHOST"), host);
        if (port > 0)
            env.insert(QStringLiteral("PGPORT"), QString::number(port));
        if (!settings.user.isEmpty())
            env.insert(QStringLiteral("PGUSER"), settings.user);
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(settings.connectTimeoutSeconds));
        env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("vadov-admin"));
        if (settings.transport == Transport::TcpIp && settings.secured) {
            if (settings.caFile.isEmpty()) {
                env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("require"));
            } else {
                env.insert(QStringLiteral("PGSSLMODE"), QStringLiteral("verify-full"));
                env.insert(QStringLiteral("PGSSLROOTCERT"), settings.caFile);
            }
        }
        if (!settings.key.isEmpty()) {
            if (settings.key.contains(QLatin1Char('\n')) || settings.key.contains(QLatin1Char('\r')))
                throw Error(QStringLiteral("The database password holds a line break, which %1 cannot take.").arg(m_tool));
            if (!m_passfile.open()) // the owner's alone
                throw Error(QStringLiteral("A private password file cannot be made: %1").arg(m_passfile.errorString()));
            m_passfile.write(QStringLiteral("*:*:*:*:%1\n").arg(passfileValue(settings.key)).toUtf8());
            m_passfile.flush();
            env.insert(QStringLiteral("PGPASSFILE"), m_passfile.fileName());
        }
        m_process.setProcessEnvironment(env);
        // The database named as a connection value, so that no name is ever read as an option
        // or as further connection settings.
        m_database = QStringLiteral("--dbname=dbname=") + conninfoValue(settings.alias);
    }

    const QString &databaseArgument() const { return m_database; }

    // Runs the tool; lines of its verbose output that contain marker advance the progress
    // over expected steps. Returns when it has ended well; throws otherwise.
    void run(const QStringList &arguments, const QString &marker, int expected, const Feedback &feedback)
    {
        m_process.setProgram(m_program);
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(30000))
            throw Error(QStringLiteral("%1 cannot be started: %2").arg(m_tool, m_process.errorString()));
        int done = 0;
        QStringList said;
        QByteArray pending;
        feedback.progress(0);
        auto readLines = [&] {
            pending += m_process.readAllStandardError();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                if (line.contains(marker))
                    feedback.progress(std::min(99, 100 * ++done / std::max(1, expected)));
                else if (!line.contains(QLatin1String(": processing ")) && !line.contains(QLatin1String(": creating "))
                         && !line.contains(QLatin1String(": dumping ")) && !line.contains(QLatin1String(": reading ")))
                    said.append(line);
            }
        };
        for (;;) {
            readLines();
            if (feedback.cancelled()) {
                m_process.terminate();
                if (!m_process.waitForFinished(30000))
                    m_process.kill();
                m_process.waitForFinished(-1);
                throw Interrupted(QStringLiteral("Interrupted."));
            }
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(100))
                break;
        }
        readLines();
        // Ctrl+C at a terminal reaches the tool too, which may end before the loop sees it.
        if (feedback.cancelled())
            throw Interrupted(QStringLiteral("Interrupted."));
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
            QStringList errors;
            for (const QString &line : std::as_const(said)) {
                if (line.contains(QLatin1String("error")) || line.contains(QLatin1String("DETAIL"))
                    || line.contains(QLatin1String("FATAL")))
                    errors.append(line);
            }
            if (errors.isEmpty())
                errors = said.mid(std::max<qsizetype>(0, said.size() - 5));
            throw Error(QStringLiteral("%1 failed: %2").arg(m_tool, errors.join(QLatin1Char('\n'))));
        }
        feedback.progress(100);
    }

private:
    QString m_tool;
    QString m_program;
    QString m_database;
    QTemporaryFile m_passfile;
    QProcess m_process;
};

} // namespace

QString SqliteFile(const store::ConnectionSettings &settings)
{
    const QString folder = settings.serverName.isEmpty() ? settings.programDir : settings.serverName;
    return QDir(folder).absoluteFilePath(settings.alias + QStringLiteral(".db"));
}

bool HoldsData(store::Database &db)
{
    const QString exists = db.engine() == store::Engine::Sqlite
        ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?")
        : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?");
    for (const store::TableDef &table : store::AllTables()) {
        bool present = false;
        {
            auto q = db.exec(exists, {table.name.toLower()});
            present = q.next() && q.value(0).toInt() > 0;
        }
        if (present && db.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(store::TableSql(table))).next())
            return true;
    }
    return false;
}

void BackupSqlite(const QString &databaseFile, const QString &target, const Feedback &feedback)
{
    if (!QFileInfo(databaseFile).isFile())
        throw Error(QStringLiteral("The database file %1 does not exist.").arg(databaseFile));
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(databaseFile).absoluteFilePath())
        throw Error(QStringLiteral("The backup cannot be written over the database itself."));
    // Read and write, though only read: a read-only connection cannot join a WAL database
    // whose shared-memory file is not there yet.
    Sqlite source(databaseFile, SQLITE_OPEN_READWRITE);
    // One read transaction for the whole copy: every step sees the same snapshot, and in
    // WAL mode the tills go on committing meanwhile without restarting the copy.
    source.exec("BEGIN");
    source.first(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    FileAside aside(target);
    {
        Sqlite copy(aside.path(), SQLITE_OPEN_READWRITE);
        copyPages(source, copy, feedback);
        // The copy takes the database's WAL mark with its first page; a backup is one file
        // that opens as it is, read-only media included.
        copy.exec("PRAGMA journal_mode=DELETE");
    }
    source.exec("COMMIT");
    aside.commit();
}

void RestoreSqlite(const QString &sourceFile, const QString &databaseFile, bool force, const Feedback &feedback)
{
    checkBackupFile(sourceFile, BackupKind::Sqlite);
    Sqlite source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.hasTable(QStringLiteral("KASKUITT")))
        throw Error(QStringLiteral("%1 is not a copy of a Vadov database.").arg(sourceFile));
    const QFileInfo info(databaseFile);
    if (!info.absoluteDir().exists())
        throw Error(QStringLiteral("The database folder %1 does not exist.").arg(info.absolutePath()));
    const bool existed = info.exists();
    bool done = false;
    try {
        Sqlite target(databaseFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (existed && !force && target.holdsData())
            throw Error(QStringLiteral("The database %1 holds data; restore over it only with --force.").arg(databaseFile));
        copyPages(source, target, feedback);
        done = true;
    } catch (...) {
        if (!existed && !done) { // nothing of a half-made file stays behind
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(databaseFile + QLatin1String(suffix));
        }
        throw;
    }
}

void BackupPostgres(const store::ConnectionSettings &settings, const QString &target, const Feedback &feedback)
{
    PgTool dump(settings, "pg_dump");
    FileAside aside(target);
    dump.run({QStringLiteral("--format=custom"), QStringLiteral("--verbose"), QStringLiteral("--file=") + aside.path(),
              dump.databaseArgument()},
             QStringLiteral("dumping contents of table"), static_cast<int>(store::AllTables().size()), feedback);
    aside.commit();
}

void RestorePostgres(const store::ConnectionSettings &settings, const QString &source, bool force, const Feedback &feedback)
{
    checkBackupFile(source, BackupKind::Postgres);
    {
        store::Database db(settings);
        db.open();
        if (!force && HoldsData(db))
            throw Error(QStringLiteral("The database %1 holds data; restore over it only with --force.").arg(settings.alias));
    }
    PgTool restore(settings, "pg_restore");
    // One transaction: a failure or an interruption leaves the database as it was. The tables
    // of the backup replace those found (an empty database made by init-db has them too).
    restore.run({QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 QStringLiteral("--verbose"), restore.databaseArgument(), QFileInfo(source).absoluteFilePath()},
                QStringLiteral("processing data for table"), static_cast<int>(store::AllTables().size()), feedback);
}

} // namespace vadov::admin

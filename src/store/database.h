#pragma once

#include "dberror.h"
#include "sql.h"

#include "core/settings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QThread;
struct sqlite3;
struct sqlite3_stmt;

namespace vadov::store {

// Where and how to connect: the database part of the settings.
struct ConnectionSettings {
    Transport transport = Transport::Com;
    QString alias = QStringLiteral("PORTELA");
    QString serverName;    // COM: the folder of the database file; NAMEDPIPE: the socket folder
    QString serverAddress; // TCPIP: the server's host
    int port = 16000;      // 0: the driver's own port
    bool secured = false;  // TCPIP: TLS required
    QString key;           // the password of the database role
    QString user;          // the database role; empty: the driver's default
    QString caFile;        // verifies the server's certificate under TLS
    QString serverList;    // further servers to offer, "host:port" separated by "," or ";"
    QStringList standbys;  // TCPIP: the standbys of a replicated server, "host:port" each
    QString programDir;    // COM without a folder: the database lives beside the program
    int connectTimeoutSeconds = 5;
    int lockTimeoutSeconds = 5;
    // The embedded file: every commit is on the disk before it returns, also through a power
    // cut (a till's journal); otherwise a commit may be lost with the machine's power.
    bool durable = false;

    static ConnectionSettings fromSettings(const Settings &settings, const QString &programDir);
};

// The rows a statement returned, held whole in memory (a server's reply, or a statement run
// ahead of its reading), and how many rows it changed.
class StoredRows {
public:
    virtual ~StoredRows() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
    int affected = 0;
};

// The result of one statement: its rows and how many rows it changed. A statement whose
// result is still held keeps its read snapshot (or its write) open, so results are read at
// once and let go.
class SqlResult {
public:
    SqlResult(SqlResult &&other) noexcept;
    SqlResult &operator=(SqlResult &&) = delete;
    ~SqlResult();

    bool next()
    {
        if (m_rows)
            return ++m_row < m_rows->rowCount();
        return m_query && m_query->next();
    }
    QVariant value(int column) const
    {
        if (m_rows)
            return m_row >= 0 && m_row < m_rows->rowCount() ? m_rows->value(m_row, column) : QVariant();
        return m_query ? m_query->value(column) : QVariant();
    }
    int numRowsAffected() const { return m_rows ? m_rows->affected : m_query ? m_query->numRowsAffected() : m_affected; }

private:
    friend class Database;
    friend class PendingResult;
    explicit SqlResult(QSqlQuery *prepared) : m_query(prepared) {}
    explicit SqlResult(std::unique_ptr<QSqlQuery> owned) : m_owned(std::move(owned)), m_query(m_owned.get()) {}
    // A write that returns no rows, run on the embedded file without the driver.
    explicit SqlResult(int affected) : m_query(nullptr), m_affected(affected) {}
    explicit SqlResult(std::shared_ptr<const StoredRows> rows) : m_query(nullptr), m_rows(std::move(rows)) {}

    std::unique_ptr<QSqlQuery> m_owned;
    QSqlQuery *m_query;
    int m_affected = 0;
    std::shared_ptr<const StoredRows> m_rows;
    int m_row = -1;
};

class Database;
struct PgStatement;
class PgStatements;

// A statement sent ahead (Database::send), whose result is read when it is needed.
class PendingResult {
public:
    // Waits for the statement's reply if it has not come yet. Throws DbError for a failed
    // statement, and for one that never ran (its transaction rolled back first).
    SqlResult take();

private:
    friend class Database;
    PendingResult(Database *db, std::shared_ptr<PgStatement> statement) : m_db(db), m_statement(std::move(statement)) {}
    explicit PendingResult(std::shared_ptr<const StoredRows> rows) : m_rows(std::move(rows)) {}

    Database *m_db = nullptr;
    std::shared_ptr<PgStatement> m_statement;
    std::shared_ptr<const StoredRows> m_rows;
};

// The one connection of a program to its database: the embedded SQLite file (COM) or a
// PostgreSQL server (TCPIP, NAMEDPIPE). Statements run with bound values only. When the
// server connection is lost, the next statement outside a transaction reconnects once.
class Database {
public:
    // Picks one of several servers found; nothing means cancelled.
    using ServerChooser = std::function<std::optional<QString>(const QStringList &servers)>;

    explicit Database(ConnectionSettings settings);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setServerChooser(ServerChooser chooser) { m_chooser = std::move(chooser); }

    // Throws DbError with the database's own text. The embedded database creates its
    // missing tables on opening; a server database must have been prepared (vadov-admin init-db).
    void open();
    // A server that open() could not reach: the program goes on without it, and each later
    // statement tries to reach it again and fails as a lost connection does (ConnectionError)
    // while it is away. False when there is no server to try again (the embedded file, or a
    // server that was never found).
    bool reachLater();
    void close();
    bool isOpen() const;

    Engine engine() const { return m_engine; }
    const ConnectionSettings &settings() const { return m_settings; }
    // "SQLite file …" or "PostgreSQL host:port, database …", for messages and the admin tool.
    QString describe() const;

    // The server this connection reached, and whether it takes writes (a standby that has
    // not been promoted does not).
    struct ServerStatus {
        QString host;
        int port = 0;
        bool acceptsWrites = true;
    };
    ServerStatus serverStatus();

    // What the cashier is told while no server of the database can be reached for writing.
    static QString NoConnectionText();
    // What a save is told when another unit of work's transaction is open on the connection.
    static QString AnotherUnitText();

    // Runs one statement. Throws DbError on failure. Statements that read or write rows are
    // prepared once per connection and reused; the result is valid until the next statement.
    SqlResult exec(const QString &sql, const QVariantList &values = {});
    // Sends a statement whose result is not needed at once. On a server it waits, with the
    // others sent so, for the next statement whose result is needed (or the commit) and goes
    // with it: the program then waits for the server once for all of them. A failure of one is
    // thrown where they are waited for. On the embedded file it runs at once.
    PendingResult send(const QString &sql, const QVariantList &values = {});
    // Statements sent ahead are sent now and waited for. Throws DbError as exec does.
    void flush();
    // A statement whose result is not needed (a write, a lock). Inside a transaction it is sent
    // ahead: its failure is thrown where the transaction next waits, at its commit at the
    // latest. Elsewhere it runs at once.
    void write(const QString &sql, const QVariantList &values = {});
    // How many times this connection has waited for its server (none on the embedded file).
    qint64 waits() const { return m_waits; }
    // How many statements it has sent to its server.
    qint64 statementsSent() const { return m_statementsSent; }

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }
    // Inside a transaction: no other connection writes the table until the transaction ends.
    // Waits at most the lock time-out, then throws the database's error.
    void lockExclusive(const TableDef &table);

    // Creates every missing table and index. An embedded file of an earlier version of the
    // schema is brought to this one; a file of this version is left as it is.
    void ensureSchema();
    // How many of the system's tables exist.
    int countExistingTables();

    // Servers found on this machine and in the server list, as "host:port" or "socketdir:port".
    QStringList discoverServers() const;

private:
    void openConnection();
    void configureSession();
    bool connectionAlive();
    bool connectionLost(const QSqlError &error);
    // The driver's options of a server connection: time-out, name, TLS.
    QStringList serverOptions() const;
    void openReplicated(QSqlDatabase &db);
    SqlResult run(const QString &sql, const QVariantList &values, QSqlError &error);
    SqlResult runPrepared(const QString &sql, const QVariantList &values, QSqlError &error);
    // Refuses statements after an inner rollback, and reaches a server lost earlier again.
    void readyForStatements();
    static QString RolledBackText();
    void dropQueue();
    void dropConnection();
    // Runs the statements sent ahead, with `last` after them when given, waiting once. Throws
    // DbError (ConnectionError for a lost server) for the first that failed.
    void runOnServer(const std::shared_ptr<PgStatement> &last);
    QSqlError runBatch(const QList<std::shared_ptr<PgStatement>> &batch);
    SqlResult runWriteOnFile(const QString &sql, const QVariantList &values, QSqlError &error);
    void forgetStatements();
    int sqliteSchemaVersion();
    bool sqliteTableExists(const QString &name);
    void rebuildSqliteTable(const TableDef &table);

    ConnectionSettings m_settings;
    Engine m_engine;
    QString m_connectionName;
    QString m_host; // resolved at opening
    int m_port = 0;
    ServerChooser m_chooser;
    int m_transactionDepth = 0;
    // The thread and event-loop level of the unit of work whose transaction is open.
    QThread *m_owner = nullptr;
    int m_ownerLoopLevel = 0;
    bool m_aborted = false; // an inner level rolled back: the outer levels may only end
    bool m_everOpened = false; // opened by the program and not closed by it
    // Prepared on the embedded file; a node's address stays put while the map grows.
    std::unordered_map<QString, QSqlQuery> m_statements;
    // A server's statements, spoken through libpq on the driver's connection.
    std::unique_ptr<PgStatements> m_pg;
    // Sent ahead and not yet run; and the last batch run, kept while its transaction may be
    // run again whole on a new connection (nothing of it was committed).
    QList<std::shared_ptr<PgStatement>> m_queue;
    bool m_beginQueued = false; // the open transaction has not reached the server yet
    qint64 m_waits = 0;
    qint64 m_statementsSent = 0;
    // The embedded file's writes that return no rows, prepared on its own handle.
    sqlite3 *m_sqlite = nullptr;
    std::unordered_map<QString, sqlite3_stmt *> m_fileWrites;
};

// Runs a block as one transaction: rolled back unless committed, also when an exception
// leaves the block. Nested guards of the same unit of work join the outer transaction; an
// inner one that rolls back undoes the whole of it, and the outer levels refuse statements and
// commits until the outermost guard ends. A guard of another unit (another thread, or an event
// loop run while the transaction is open) is refused with DbError: it never becomes part of a
// transaction that is not its own.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace vadov::store

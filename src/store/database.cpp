#include "database.h"

#include "pgstatements.h"

#include <QThread>

#include "core/finnishorder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace vadov::store {

ConnectionSettings ConnectionSettings::fromSettings(const Settings &s, const QString &programDir)
{
    ConnectionSettings c;
    c.transport = s.TransportCode;
    c.alias = s.DataBase.Alias;
    c.serverName = s.DataBase.ServerName;
    c.serverAddress = s.DataBase.ServerAddress;
    c.port = s.DataBase.Port;
    c.secured = s.DataBase.SecuredTransport;
    c.key = s.DataBase.Key;
    c.user = s.DataBase.ServerUser;
    c.caFile = s.DataBase.CAFile;
    c.serverList = s.DataBase.ServerList;
    c.standbys = s.DataBase.Standbys;
    c.programDir = programDir;
    return c;
}

namespace {

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// vadov_fold(text): the Finnish case-blind key of a text, which the key columns of files made
// by earlier versions call. Those files are rebuilt on opening (see ensureSchema); the
// function is there so that their old tables can still be read, renamed and dropped.
void legacyFold(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const int size = sqlite3_value_bytes(args[0]);
    const QByteArray folded = FinnishFold(QString::fromUtf8(bytes, size)).toUtf8();
    sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Rows read whole from a statement run at once where it was sent ahead.
class VariantRows final : public StoredRows {
public:
    int rowCount() const override { return static_cast<int>(rows.size()); }
    QVariant value(int row, int column) const override { return rows.at(row).value(column); }
    QList<QVariantList> rows;
};

// Statements sent ahead go to the server at the latest when this many are waiting, or this
// many values.
constexpr qsizetype kQueueStatements = 64;
constexpr qsizetype kQueueValues = 20000;

bool portAnswers(const QString &host, int port)
{
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    const bool ok = socket.waitForConnected(300);
    socket.abort();
    return ok;
}

} // namespace

Database::Database(ConnectionSettings settings)
    : m_settings(std::move(settings)),
      m_engine(m_settings.transport == Transport::Com ? Engine::Sqlite : Engine::Postgres),
      m_connectionName(QStringLiteral("vadov-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QStringList Database::discoverServers() const
{
    QStringList found;
    const int port = m_settings.port > 0 ? m_settings.port : 5432;
    // Local sockets of running servers. One server is offered once: its socket may show in
    // more than one folder, and it answers on the local TCP port too.
    QList<int> localPorts;
    for (const QString &folder : {QStringLiteral("/var/run/postgresql"), QStringLiteral("/tmp")}) {
        const QStringList sockets = QDir(folder).entryList({QStringLiteral(".s.PGSQL.*")}, QDir::System | QDir::Hidden);
        for (const QString &socket : sockets) {
            if (socket.endsWith(QLatin1String(".lock")))
                continue;
            const int socketPort = socket.section(QLatin1Char('.'), 3, 3).toInt();
            if (localPorts.contains(socketPort))
                continue;
            localPorts.append(socketPort);
            found.append(folder + QLatin1Char(':') + QString::number(socketPort));
        }
    }
    if (!localPorts.contains(port) && portAnswers(QStringLiteral("127.0.0.1"), port))
        found.append(QStringLiteral("127.0.0.1:%1").arg(port));
    const QStringList listed = m_settings.serverList.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (QString entry : listed) {
        entry = entry.trimmed();
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        const QString host = colon > 0 ? entry.left(colon) : entry;
        const int entryPort = colon > 0 ? entry.mid(colon + 1).toInt() : port;
        const QString name = QStringLiteral("%1:%2").arg(host).arg(entryPort);
        if (!found.contains(name) && (host.startsWith(QLatin1Char('/')) || portAnswers(host, entryPort)))
            found.append(name);
    }
    found.removeDuplicates();
    return found;
}

QString Database::AnotherUnitText()
{
    return QStringLiteral("Toinen työ on kesken samalla tietokantayhteydellä: mitään ei talletettu. Yritä uudelleen, kun se on "
                          "päättynyt.");
}

bool Database::reachLater()
{
    if (m_engine != Engine::Postgres || m_host.isEmpty() || isOpen())
        return false;
    m_everOpened = true;
    return true;
}

void Database::open()
{
    if (isOpen())
        return;
    m_host.clear();
    m_port = m_settings.port;
    if (m_engine == Engine::Postgres) {
        if (m_settings.transport == Transport::NamedPipe) {
            m_host = m_settings.serverName;
        } else if (!m_settings.serverAddress.isEmpty()) {
            m_host = m_settings.serverAddress;
        } else {
            const QStringList servers = discoverServers();
            if (servers.isEmpty())
                throw DbError(QStringLiteral("No database server was found on this machine or in the server list."));
            QString chosen = servers.first();
            if (servers.size() > 1) {
                const auto choice = m_chooser ? m_chooser(servers) : std::optional<QString>();
                if (!choice)
                    throw DbError(QStringLiteral("No database server was chosen."));
                chosen = *choice;
            }
            const qsizetype colon = chosen.lastIndexOf(QLatin1Char(':'));
            m_host = chosen.left(colon);
            m_port = chosen.mid(colon + 1).toInt();
        }
    }
    openConnection();
    m_everOpened = true;
    if (m_engine == Engine::Sqlite)
        ensureSchema();
}

void Database::openConnection()
{
    forgetStatements(); // prepared on a connection that is gone
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(m_engine == Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                    m_connectionName);
    if (!db.isValid())
        throw DbError(QStringLiteral("The database driver is not installed."));
    if (m_engine == Engine::Sqlite) {
        const QString folder = m_settings.serverName.isEmpty() ? m_settings.programDir : m_settings.serverName;
        if (!folder.isEmpty() && !QFileInfo(folder).isDir())
            throw DbError(QStringLiteral("The database folder %1 does not exist.").arg(folder));
        db.setDatabaseName(QDir(folder).filePath(m_settings.alias + QStringLiteral(".db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_settings.lockTimeoutSeconds * 1000));
    } else {
        db.setDatabaseName(m_settings.alias);
        if (!m_settings.user.isEmpty())
            db.setUserName(m_settings.user);
        if (!m_settings.key.isEmpty())
            db.setPassword(m_settings.key);
        const bool replicated = m_settings.transport == Transport::TcpIp && !m_settings.standbys.isEmpty();
        if (replicated) {
            openReplicated(db);
            configureSession();
            return;
        }
        if (!m_host.isEmpty())
            db.setHostName(m_host);
        if (m_port > 0)
            db.setPort(m_port);
        db.setConnectOptions(serverOptions().join(QLatin1Char(';')));
    }
    if (!db.open())
        throw DbError(errorText(db.lastError()));
    configureSession();
}

QStringList Database::serverOptions() const
{
    QStringList options{QStringLiteral("connect_timeout=%1").arg(m_settings.connectTimeoutSeconds), QStringLiteral("application_name=Vadov")};
    if (m_settings.transport == Transport::TcpIp && m_settings.secured) {
        if (m_settings.caFile.isEmpty()) {
            options.append(QStringLiteral("sslmode=require"));
        } else {
            options.append(QStringLiteral("sslmode=verify-full"));
            options.append(QStringLiteral("sslrootcert=") + m_settings.caFile);
        }
    }
    return options;
}

void Database::openReplicated(QSqlDatabase &db)
{
    // A replicated server is named with its standbys, and the driver takes the first of them
    // that accepts writes: after a failover that is the promoted standby.
    QStringList hosts{m_host}, ports{QString::number(m_port > 0 ? m_port : 5432)};
    for (const QString &standby : m_settings.standbys) {
        const qsizetype colon = standby.lastIndexOf(QLatin1Char(':'));
        hosts.append(standby.left(colon));
        ports.append(standby.mid(colon + 1));
    }
    const auto attempt = [&](const QStringList &someHosts, const QStringList &somePorts) {
        QStringList options = serverOptions();
        options.append(QStringLiteral("port=") + somePorts.join(QLatin1Char(',')));
        options.append(QStringLiteral("target_session_attrs=read-write"));
        db.setHostName(someHosts.join(QLatin1Char(',')));
        db.setConnectOptions(options.join(QLatin1Char(';')));
        return db.open();
    };
    if (attempt(hosts, ports))
        return;
    // The driver gives up the list at a host that takes the connection and then drops it (a
    // relay in front of a dead server, a server shutting down): each host is asked on its own.
    QStringList failures;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        if (attempt({hosts[i]}, {ports[i]}))
            return;
        failures.append(errorText(db.lastError()));
    }
    throw DbError(failures.join(QLatin1Char('\n')));
}

QString Database::NoConnectionText()
{
    return QStringLiteral("Tietokantaan ei saada yhteyttä.");
}

Database::ServerStatus Database::serverStatus()
{
    ServerStatus status;
    if (m_engine == Engine::Sqlite) {
        status.host = QSqlDatabase::database(m_connectionName, false).databaseName();
        return status;
    }
    SqlResult row = exec(QStringLiteral("SELECT COALESCE(host(inet_server_addr()), ''), COALESCE(inet_server_port(), 0), pg_is_in_recovery()"));
    if (row.next()) {
        status.host = row.value(0).toString();
        status.port = row.value(1).toInt();
        status.acceptsWrites = !row.value(2).toBool();
    }
    if (status.host.isEmpty())
        status.host = m_host; // a local socket has no address
    return status;
}

void Database::configureSession()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_engine == Engine::Sqlite) {
        const QVariant handle = db.driver()->handle();
        auto *sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
        if (!sqlite)
            throw DbError(QStringLiteral("The SQLite driver gave no connection handle."));
        sqlite3_create_function(sqlite, "vadov_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, legacyFold, nullptr, nullptr);
        m_sqlite = sqlite;
        // WAL lets a report read while a till writes.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(m_settings.durable ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        // The program speaks to the server through libpq on the driver's connection. The
        // handle's type is named after libpq's struct in some Qt versions, after its typedef
        // in others.
        const QVariant handle = db.driver()->handle();
        const bool isPg = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0);
        auto *connection = isPg ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
        if (!connection)
            throw DbError(QStringLiteral("The PostgreSQL driver gave no connection handle."));
        m_pg = std::make_unique<PgStatements>(connection);
        send(QStringLiteral("SET lock_timeout = '%1s'").arg(m_settings.lockTimeoutSeconds));
        send(QStringLiteral("SET client_encoding = 'UTF8'"));
        send(QStringLiteral("SET client_min_messages = warning"));
        // Moments are written and read in UTC, dates in ISO form.
        send(QStringLiteral("SET TIME ZONE 'UTC'"));
        send(QStringLiteral("SET DateStyle = 'ISO, YMD'"));
        flush();
    }
}

void Database::dropQueue()
{
    m_queue.clear();
    m_beginQueued = false;
}

void Database::forgetStatements()
{
    m_pg.reset();
    dropQueue();
    m_statements.clear();
    for (const auto &[sql, statement] : m_fileWrites)
        sqlite3_finalize(statement);
    m_fileWrites.clear();
}

SqlResult::SqlResult(SqlResult &&other) noexcept : m_owned(std::move(other.m_owned)), m_query(other.m_query), m_affected(other.m_affected)
{
    other.m_query = nullptr;
}

SqlResult::~SqlResult()
{
    if (m_query && !m_owned && m_query->isActive())
        m_query->finish();
}

void Database::close()
{
    m_everOpened = false;
    forgetStatements();
    m_sqlite = nullptr;
    m_transactionDepth = 0;
    m_aborted = false;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen())
        db.close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QString Database::describe() const
{
    if (m_engine == Engine::Sqlite)
        return QStringLiteral("SQLite file %1").arg(QSqlDatabase::database(m_connectionName, false).databaseName());
    const QString host = m_host.isEmpty() ? m_settings.serverAddress : m_host;
    return QStringLiteral("PostgreSQL %1:%2, database %3")
        .arg(host.isEmpty() ? QStringLiteral("(default)") : host)
        .arg(m_port > 0 ? m_port : 5432)
        .arg(m_settings.alias);
}

SqlResult Database::runPrepared(const QString &sql, const QVariantList &values, QSqlError &error)
{
    if (m_sqlite && IsWriteWithoutRows(sql))
        return runWriteOnFile(sql, values, error);
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            error = query.lastError();
            return SqlResult(std::make_unique<QSqlQuery>(std::move(query)));
        }
        found = m_statements.emplace(sql, std::move(query)).first;
    }
    QSqlQuery &query = found->second;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        error = query.lastError();
    return SqlResult(&query);
}


// The driver binds each value by the name it makes for its place, which costs more than
// SQLite's own work on a write of a receipt's few hundred values. A write that returns no
// rows binds them here the way the driver does, on the connection's own handle.
SqlResult Database::runWriteOnFile(const QString &sql, const QVariantList &values, QSqlError &error)
{
    const auto fail = [&](int code, const QString &message) {
        error = QSqlError(QStringLiteral("Unable to execute statement"), message, QSqlError::StatementError, QString::number(code));
        return SqlResult(0);
    };
    auto found = m_fileWrites.find(sql);
    if (found == m_fileWrites.end()) {
        sqlite3_stmt *statement = nullptr;
        const int prepared = sqlite3_prepare16_v2(m_sqlite, sql.constData(), static_cast<int>(sql.size() * sizeof(QChar)), &statement, nullptr);
        if (prepared != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            sqlite3_finalize(statement);
            return fail(prepared, message);
        }
        found = m_fileWrites.emplace(sql, statement).first;
    }
    sqlite3_stmt *statement = found->second;
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return SqlResult(0);
    }
    int bound = SQLITE_OK;
    for (int i = 0; i < values.size() && bound == SQLITE_OK; ++i) {
        const QVariant &value = values[i];
        const int at = i + 1;
        if (SentAsNull(value)) {
            bound = sqlite3_bind_null(statement, at);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray *bytes = static_cast<const QByteArray *>(value.constData());
            bound = sqlite3_bind_blob(statement, at, bytes->constData(), static_cast<int>(bytes->size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            bound = sqlite3_bind_int(statement, at, value.toInt());
            break;
        case QMetaType::Double:
            bound = sqlite3_bind_double(statement, at, value.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            bound = sqlite3_bind_int64(statement, at, value.toLongLong());
            break;
        case QMetaType::QString: {
            const QString *text = static_cast<const QString *>(value.constData());
            bound = sqlite3_bind_text16(statement, at, text->constData(), static_cast<int>(text->size() * sizeof(QChar)), SQLITE_STATIC);
            break;
        }
        default: {
            const QString text = value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs)
                : value.typeId() == QMetaType::QTime                    ? value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                                                                        : value.toString();
            bound = sqlite3_bind_text16(statement, at, text.constData(), static_cast<int>(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    const int stepped = bound == SQLITE_OK ? sqlite3_step(statement) : bound;
    const int affected = sqlite3_changes(m_sqlite);
    const bool done = stepped == SQLITE_DONE || stepped == SQLITE_ROW;
    const QString message = done ? QString() : QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    // Reset at once: the values bound without copies are only the caller's until it returns.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!done)
        return fail(stepped, message);
    return SqlResult(affected);
}

SqlResult Database::run(const QString &sql, const QVariantList &values, QSqlError &error)
{
    if (IsRowStatement(sql))
        return runPrepared(sql, values, error);
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
    query->setForwardOnly(true);
    if (values.isEmpty()) {
        if (!query->exec(sql))
            error = query->lastError();
        return SqlResult(std::move(query));
    }
    if (!query->prepare(sql)) {
        error = query->lastError();
        return SqlResult(std::move(query));
    }
    for (const QVariant &value : values)
        query->addBindValue(value);
    if (!query->exec())
        error = query->lastError();
    return SqlResult(std::move(query));
}

bool Database::connectionLost(const QSqlError &error)
{
    // The server's own word: a connection failure (class 08), or the server shutting down
    // or refusing connections (57P01-57P03).
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return true;
    // The connection itself says whether the server went away, also inside a transaction,
    // where a probe would only report the transaction's failure.
    if (!m_pg || m_pg->broken())
        return true;
    return !inTransaction() && !connectionAlive();
}

bool Database::connectionAlive()
{
    return m_pg && !runBatch({std::make_shared<PgStatement>(QStringLiteral("SELECT 1"), QVariantList())}).isValid();
}

void Database::dropConnection()
{
    forgetStatements();
    QSqlDatabase::database(m_connectionName, false).close();
}

QString Database::RolledBackText()
{
    return QStringLiteral("The transaction was rolled back; nothing more is written until it ends.");
}

void Database::readyForStatements()
{
    if (m_aborted)
        throw DbError(RolledBackText());
    if (isOpen())
        return;
    // A server connection lost earlier, whose reconnection failed then: try again now.
    if (!m_everOpened || m_engine != Engine::Postgres)
        throw DbError(QStringLiteral("The database is not open."));
    try {
        openConnection();
    } catch (const DbError &e) {
        throw ConnectionError(NoConnectionText() + QLatin1Char(' ') + e.message());
    }
}

SqlResult Database::exec(const QString &sql, const QVariantList &values)
{
    readyForStatements();
    if (m_engine == Engine::Postgres) {
        auto statement = std::make_shared<PgStatement>(sql, values);
        runOnServer(statement);
        return SqlResult(statement->rows);
    }
    QSqlError error;
    {
        SqlResult query = run(sql, values, error);
        if (!error.isValid())
            return query;
    }
    throw DbError(errorText(error));
}

PendingResult Database::send(const QString &sql, const QVariantList &values)
{
    readyForStatements();
    if (m_engine == Engine::Postgres) {
        auto statement = std::make_shared<PgStatement>(sql, values);
        m_queue.append(statement);
        // A long run of statements is sent a part at a time: the replies wait in the
        // connection's buffers until they are read.
        qsizetype queuedValues = 0;
        for (const auto &queued : std::as_const(m_queue))
            queuedValues += queued->values.size();
        if (m_queue.size() >= kQueueStatements || queuedValues >= kQueueValues)
            flush();
        return PendingResult(this, statement);
    }
    SqlResult result = exec(sql, values);
    auto rows = std::make_shared<VariantRows>();
    rows->affected = result.numRowsAffected();
    const int columns = result.m_query ? result.m_query->record().count() : 0;
    while (result.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(result.value(column));
        rows->rows.append(row);
    }
    return PendingResult(rows);
}

void Database::write(const QString &sql, const QVariantList &values)
{
    if (inTransaction())
        send(sql, values);
    else
        exec(sql, values);
}

void Database::flush()
{
    if (m_queue.isEmpty())
        return;
    readyForStatements();
    runOnServer(nullptr);
}

SqlResult PendingResult::take()
{
    if (m_rows)
        return SqlResult(m_rows);
    if (!m_statement)
        throw DbError(QStringLiteral("The statement was not sent."));
    if (!m_statement->done)
        m_db->flush();
    if (!m_statement->done)
        throw DbError(QStringLiteral("The statement was not run: its transaction ended before it."));
    if (m_statement->error.isValid())
        throw DbError(errorText(m_statement->error));
    return SqlResult(m_statement->rows);
}

QSqlError Database::runBatch(const PgBatch &batch)
{
    ++m_waits;
    m_statementsSent += batch.size();
    return m_pg ? m_pg->run(batch) : QSqlError(QStringLiteral("No connection"), NoConnectionText(), QSqlError::ConnectionError, QStringLiteral("08003"));
}

void Database::runOnServer(const std::shared_ptr<PgStatement> &last)
{
    PgBatch batch;
    batch.swap(m_queue);
    if (last)
        batch.append(last);
    // A batch that holds the whole of its transaction so far (it starts it and does not end
    // it), or reads alone outside a transaction, has done nothing the server keeps when the
    // connection goes before its reply: it may run again whole on a new connection.
    const auto isCommit = [](const std::shared_ptr<PgStatement> &s) { return s->sql == QLatin1String("COMMIT"); };
    const bool runsAgain = (m_beginQueued && std::none_of(batch.cbegin(), batch.cend(), isCommit))
        || (!inTransaction() && std::all_of(batch.cbegin(), batch.cend(), [](const auto &s) { return IsReadStatement(s->sql); }));
    m_beginQueued = false;
    QSqlError error = runBatch(batch);
    if (!error.isValid())
        return;
    // A server that went away and came back: reconnect once. Inside a transaction the work
    // so far is lost with the connection, so the error stands, unless the whole transaction
    // is in this batch. Outside one, only reads run again: a write whose reply was lost may
    // have been done, and doing it twice would advance a counter twice or store a row twice.
    if (connectionLost(error)) {
        const auto lost = [&] { return ConnectionError(NoConnectionText() + QLatin1Char(' ') + errorText(error)); };
        const auto reconnect = [&] {
            try {
                openConnection();
            } catch (const DbError &) {
                throw lost();
            }
        };
        dropConnection();
        // The transaction went with the connection; its guard ends it without a server.
        if (!runsAgain && inTransaction())
            throw lost();
        reconnect();
        if (!runsAgain)
            throw DbError(errorText(error));
        error = runBatch(batch);
        if (!error.isValid())
            return;
        if (connectionLost(error)) {
            dropConnection();
            throw lost();
        }
    }
    throw DbError(errorText(error));
}

void Database::beginTransaction()
{
    if (m_aborted)
        throw DbError(RolledBackText());
    // A transaction belongs to the unit of work that began it: parts of that unit join it,
    // but work of another thread, or work started from an event loop run while the
    // transaction is open (a dialog's, say), would only become part of it and be undone with
    // it. It is refused instead.
    QThread *const thread = QThread::currentThread();
    if (m_transactionDepth > 0 && (thread != m_owner || thread->loopLevel() != m_ownerLoopLevel))
        throw DbError(AnotherUnitText());
    if (m_transactionDepth == 0) {
        // SQLite: take the write lock at once, so that two writers wait for each other
        // instead of failing when the second tries to upgrade its read lock.
        if (m_engine == Engine::Sqlite) {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else {
            // Goes to the server with the transaction's first statement.
            send(QStringLiteral("BEGIN"));
            m_beginQueued = true;
        }
        m_owner = thread;
        m_ownerLoopLevel = thread->loopLevel();
    }
    ++m_transactionDepth;
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        throw DbError(QStringLiteral("No transaction is active."));
    if (m_aborted)
        throw DbError(QStringLiteral("The transaction was rolled back by an inner part of it and cannot be committed."));
    if (m_transactionDepth == 1)
        exec(QStringLiteral("COMMIT"));
    --m_transactionDepth;
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    // The whole transaction is undone at the first rollback, also an inner one; the outer
    // levels then refuse to go on until the outermost one ends.
    if (m_engine == Engine::Postgres) {
        // Statements sent ahead never run; a transaction that never reached the server
        // has nothing there to undo.
        const bool reachedServer = !m_beginQueued;
        dropQueue();
        if (!m_aborted && reachedServer && isOpen())
            runBatch({std::make_shared<PgStatement>(QStringLiteral("ROLLBACK"), QVariantList())});
    } else if (!m_aborted && isOpen()) {
        QSqlError ignored;
        run(QStringLiteral("ROLLBACK"), {}, ignored);
    }
    --m_transactionDepth;
    m_aborted = m_transactionDepth > 0;
}

void Database::lockExclusive(const TableDef &table)
{
    if (!inTransaction())
        throw DbError(QStringLiteral("An exclusive lock needs a transaction."));
    // SQLite's transactions already hold the database's write lock (BEGIN IMMEDIATE).
    if (m_engine == Engine::Postgres)
        exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(TableSql(table)));
}

void Database::ensureSchema()
{
    if (m_engine == Engine::Postgres) {
        Transaction transaction(*this);
        for (const TableDef &table : AllTables()) {
            for (const QString &statement : CreateStatements(table, m_engine))
                exec(statement);
        }
        transaction.commit();
        return;
    }
    // A file of this version is complete: opening it only reads, so a workstation opening
    // while others write neither waits for their lock nor takes one.
    if (sqliteSchemaVersion() == kSchemaVersion)
        return;
    Transaction transaction(*this);
    const int version = sqliteSchemaVersion(); // another workstation may have just done it
    if (version == kSchemaVersion)
        return;
    if (version > kSchemaVersion)
        throw DbError(QStringLiteral("The database was made by a newer version of the program (%1).").arg(version));
    for (const TableDef &table : AllTables()) {
        if (version < kPortableKeysVersion && sqliteTableExists(table.name))
            rebuildSqliteTable(table);
        for (const QString &statement : CreateStatements(table, m_engine))
            exec(statement);
    }
    exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    transaction.commit();
}

int Database::sqliteSchemaVersion()
{
    auto query = exec(QStringLiteral("PRAGMA user_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

bool Database::sqliteTableExists(const QString &name)
{
    auto query = exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {name.toLower()});
    return query.next() && query.value(0).toInt() > 0;
}

// A table of an earlier version gets the key columns and indexes of this one: its rows are
// copied, with their row ids, into the table made anew.
void Database::rebuildSqliteTable(const TableDef &table)
{
    const QString old = QStringLiteral("\"%1_old\"").arg(table.name.toLower());
    QStringList indexes;
    {
        auto query = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
                          {table.name.toLower()});
        while (query.next())
            indexes.append(query.value(0).toString());
    }
    for (const QString &index : indexes)
        exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(index).replace(QLatin1Char('"'), QLatin1String("\"\""))));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(TableSql(table), old));
    exec(CreateStatements(table, m_engine).first());
    QStringList columns{RowIdSql()};
    for (const FieldDef &field : table.fields)
        columns.append(ColumnSql(field));
    const QString list = columns.join(QStringLiteral(", "));
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(TableSql(table), list, old));
    exec(QStringLiteral("DROP TABLE %1").arg(old));
}

int Database::countExistingTables()
{
    int count = 0;
    for (const TableDef &table : AllTables()) {
        const QString sql = m_engine == Engine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?")
            : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?");
        auto q = exec(sql, {table.name.toLower()});
        if (q.next() && q.value(0).toInt() > 0)
            ++count;
    }
    return count;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace vadov::store

/*
 * Gives the store and window tests a fresh database per case on either engine. SQLite lives in the
 * object's own temporary folder. PostgreSQL gets a newly created, uniquely named database on the
 * server named by the VADOV_PG_* variables, which the destructor drops again. Both open one
 * connection and create every table on it. Further connections and workstation settings are
 * derived from the same ConnectionSettings.
 */
#include "testdatabase.h"

#include "store/tablecursor.h"

#include <QTest>
#include <QUuid>

namespace vadov::test {

QStringList Engines()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgres")};
}

bool PostgresAvailable()
{
    // Only the port decides: the host has a default, the port has none.
    return !qEnvironmentVariable("VADOV_PG_PORT").isEmpty();
}

void AddEngineRows()
{
    QTest::addColumn<QString>("engine");
    // Each data row is named after its engine, so results read as "sqlite" or "postgres".
    for (const QString &engine : Engines())
        QTest::newRow(engine.toLatin1().constData()) << engine;
}

void AddRow(store::Database &db, const char *table, const QList<QPair<QString, QVariant>> &values)
{
    store::AppendRow(db, QString::fromLatin1(table), values);
}

qint64 RowCount(store::Database &db, const char *table)
{
    store::TableCursor c(db, QString::fromLatin1(table));
    c.open();
    // The count is taken over the whole table once the cursor is open.
    return c.recordCount();
}

store::ConnectionSettings TestDatabase::serverSettings(const QString &alias)
{
    store::ConnectionSettings s;
    s.transport = Transport::TcpIp;
    s.alias = alias;
    s.serverAddress = qEnvironmentVariable("VADOV_PG_HOST", QStringLiteral("127.0.0.1"));
    // Unset or non-numeric gives 0.
    s.port = qEnvironmentVariableIntValue("VADOV_PG_PORT");
    s.user = qEnvironmentVariable("VADOV_PG_USER");
    s.key = qEnvironmentVariable("VADOV_PG_PASSWORD");
    return s;
}

TestDatabase::TestDatabase(const QString &engine) : m_engine(engine)
{
    if (engine == QLatin1String("sqlite")) {
        m_settings.transport = Transport::Com;
        m_settings.alias = QStringLiteral("TEST");
        m_settings.serverName = m_dir.path();
    } else {
        // "vadov_t_" plus 16 hex digits of a random UUID, so parallel runs don't share a database.
        const QString name = QStringLiteral("vadov_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        // CREATE DATABASE needs a connection to some other database, so the maintenance database
        // "postgres" is used.
        store::Database server(serverSettings(QStringLiteral("postgres")));
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        m_settings = serverSettings(name);
    }
    m_db = std::make_unique<store::Database>(m_settings);
    m_db->open();
    m_db->ensureSchema();
}

TestDatabase::~TestDatabase()
{
    // Our own connection is closed before the drop; FORCE ends any others, such as those from
    // connectAgain.
    m_db.reset();
    if (m_engine == QLatin1String("postgres")) {
        try {
            store::Database server(serverSettings(QStringLiteral("postgres")));
            server.open();
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_settings.alias));
        } catch (const store::DbError &) {
            // A database left behind goes with the test server.
        }
    }
}

Settings TestDatabase::workstationSettings() const
{
    Settings s;
    s.TransportCode = m_settings.transport;
    // Any transport other than Com is written as "TCPIP".
    s.DataBase.Engine = m_settings.transport == Transport::Com ? QStringLiteral("COM") : QStringLiteral("TCPIP");
    s.DataBase.Alias = m_settings.alias;
    s.DataBase.ServerName = m_settings.serverName;
    s.DataBase.ServerAddress = m_settings.serverAddress;
    s.DataBase.Port = m_settings.port;
    s.DataBase.ServerUser = m_settings.user;
    s.DataBase.Key = m_settings.key;
    s.Security.PassPhrase = BuiltInPassPhrase();
    return s;
}

std::unique_ptr<store::Database> TestDatabase::connectAgain() const
{
    // A separate connection each call, owned by the caller.
    auto db = std::make_unique<store::Database>(m_settings);
    db->open();
    return db;
}

} // namespace vadov::test

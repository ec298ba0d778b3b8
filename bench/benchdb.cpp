#include "benchdb.h"

#include "support/replicatedpair.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace vadov::bench {

std::unique_ptr<BenchDatabase> MakeBenchDatabase(const std::string &engine)
{
    auto f = std::make_unique<BenchDatabase>();
    if (engine == "sqlite") {
        f->settings.alias = QStringLiteral("BENCH");
        f->settings.serverName = f->dir.path();
    } else if (engine == "pair") {
        // The primary of the replicated pair that scripts/bench starts, with its standby.
        const QString alias = QStringLiteral("vadov_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        f->settings = PairSettings(QStringLiteral("postgres"));
        f->settings.standbys.clear();
        store::Database server(f->settings);
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias));
        f->settings = PairSettings(alias);
    } else {
        const QString alias = QStringLiteral("vadov_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        store::Database server(test::TestDatabase::serverSettings(QStringLiteral("postgres")));
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias));
        f->settings = test::TestDatabase::serverSettings(alias);
    }
    f->db = std::make_unique<store::Database>(f->settings);
    f->db->open();
    f->db->ensureSchema();
    return f;
}

std::string EngineOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? "sqlite" : state.range(0) == 1 ? "postgres" : "pair";
}

bool EngineAvailable(benchmark::State &state)
{
    if (state.range(0) == 1 && !test::PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (run scripts/bench)");
        return false;
    }
    if (state.range(0) == 2 && qEnvironmentVariableIntValue("VADOV_PAIR_PRIMARY_PORT") == 0) {
        state.SkipWithError("no replicated pair (run scripts/bench)");
        return false;
    }
    return true;
}

store::ConnectionSettings PairSettings(const QString &alias)
{
    return test::PairServer(QProcessEnvironment::systemEnvironment(), alias, true);
}

FloorConnection::FloorConnection(const BenchDatabase &f)
    : m_name(QStringLiteral("floor-") + QUuid::createUuid().toString(QUuid::Id128)), m_engine(f.db->engine())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(m_engine == store::Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
    const store::ConnectionSettings &s = f.settings;
    if (m_engine == store::Engine::Sqlite) {
        db.setDatabaseName(QDir(s.serverName).filePath(s.alias + QStringLiteral(".db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(s.alias);
        db.setHostName(s.serverAddress);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.key);
    }
    if (!db.open())
        throw store::DbError(db.lastError().text());
    if (m_engine == store::Engine::Sqlite)
        run(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

FloorConnection::~FloorConnection()
{
    m_statements.clear();
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery &FloorConnection::statement(const QString &sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw store::DbError(query.lastError().text());
        found = m_statements.emplace(sql, std::move(query)).first;
    }
    return found->second;
}

void FloorConnection::exec(QSqlQuery &query, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        throw store::DbError(query.lastError().text());
}

void FloorConnection::run(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(sql))
        throw store::DbError(query.lastError().text());
}

void InsertRows(store::Database &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row)
{
    const store::TableDef &t = *store::FindTable(table);
    store::Transaction tx(db);
    const int batch = 200;
    const QString marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    for (int start = 0; start < count; start += batch) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < std::min(count, start + batch); ++i) {
            rows.append(marks);
            values.append(row(i));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(store::TableSql(t), columns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
                values);
    }
    tx.commit();
}

namespace {

qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

void ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 PeakMemory() { return statusBytes("VmHWM:"); }
qint64 CurrentMemory() { return statusBytes("VmRSS:"); }

int RunBenchmarks(int argc, char **argv, const std::function<void()> &releaseFixtures, bool painting)
{
    if (painting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = painting ? std::make_unique<QGuiApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFixtures();
    return 0;
}

} // namespace vadov::bench

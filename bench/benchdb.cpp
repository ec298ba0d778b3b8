#include "benchdb.h"

#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QUuid>

namespace vadov::bench {

std::unique_ptr<BenchDatabase> MakeBenchDatabase(const std::string &engine)
{
    auto f = std::make_unique<BenchDatabase>();
    if (engine == "sqlite") {
        f->settings.alias = QStringLiteral("BENCH");
        f->settings.serverName = f->dir.path();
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
    return state.range(0) == 0 ? "sqlite" : "postgres";
}

bool EngineAvailable(benchmark::State &state)
{
    if (state.range(0) == 1 && !test::PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (run scripts/bench)");
        return false;
    }
    return true;
}

int RunBenchmarks(int argc, char **argv, const std::function<void()> &releaseFixtures)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFixtures();
    return 0;
}

} // namespace vadov::bench

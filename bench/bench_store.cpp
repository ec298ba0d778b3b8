// Store benchmarks on a table of 1,000,000 customers, on the embedded engine and (when the
// VADOV_PG_* variables name a server, as scripts/bench arranges) on PostgreSQL:
// an exact key lookup, a prefix search that shows the first 50 names for "MÄ", and a
// full walk in name order.
#include "core/keyforms.h"
#include "store/tablecursor.h"
#include "support/testdatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace vadov;
using namespace vadov::store;

namespace {

constexpr int kCustomers = 1'000'000;

const char *kSurnames[] = {"Virtanen", "Korhonen", "Mäkinen", "Nieminen", "Mäkelä", "Hämäläinen", "Laine", "Heikkinen",
                           "Koskinen", "Järvinen", "Lehtonen", "Lehtinen", "Saarinen", "Salminen", "Heinonen", "Niemi",
                           "Heikkilä", "Kinnunen", "Salonen", "Turunen", "Salo", "Laitinen", "Tuominen", "Rantanen",
                           "Karjalainen", "Jokinen", "Mattila", "Savolainen", "Lahtinen", "Ahonen", "Åkerlund", "Östman",
                           "Mäki", "Männistö", "Mäkiranta", "Ylönen", "Öhman", "Väisänen", "Pitkänen", "Hiltunen"};
const char *kFirstNames[] = {"Matti", "Liisa", "Juha", "Anna", "Pekka", "Sari", "Eero", "Tiina", "Ville", "Minna",
                             "Timo", "Kaisa", "Olli", "Päivi", "Jari", "Marja", "Antti", "Riitta", "Mikko", "Elina"};

struct Fixture {
    QTemporaryDir dir;
    ConnectionSettings settings;
    std::unique_ptr<Database> db;
};

void fill(Database &db)
{
    QRandomGenerator random(20261213);
    const TableDef &t = *FindTable(QStringLiteral("ASIAKAS"));
    Transaction tx(db);
    const int batch = 1000;
    for (int start = 0; start < kCustomers; start += batch) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < start + batch; ++i) {
            rows.append(QStringLiteral("(?, ?, ?)"));
            values << PadKey15(QString::number(i + 1))
                   << QStringLiteral("%1 %2").arg(QString::fromUtf8(kSurnames[random.bounded(int(std::size(kSurnames)))]),
                                                  QString::fromUtf8(kFirstNames[random.bounded(int(std::size(kFirstNames)))]))
                   << QStringLiteral("33100");
        }
        db.exec(QStringLiteral("INSERT INTO %1 (\"asno\", \"asnimi\", \"postino\") VALUES %2").arg(TableSql(t), rows.join(',')), values);
    }
    tx.commit();
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("ANALYZE \"asiakas\""));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

// Released before the application object goes, which the database drivers need.
std::map<std::string, std::unique_ptr<Fixture>> &fixtures()
{
    static std::map<std::string, std::unique_ptr<Fixture>> all;
    return all;
}

Database *fixture(const std::string &engine)
{
    auto &f = fixtures()[engine];
    if (!f) {
        f = std::make_unique<Fixture>();
        if (engine == "sqlite") {
            f->settings.alias = QStringLiteral("BENCH");
            f->settings.serverName = f->dir.path();
        } else {
            const QString alias = QStringLiteral("vadov_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            Database server(vadov::test::TestDatabase::serverSettings(QStringLiteral("postgres")));
            server.open();
            server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias));
            f->settings = vadov::test::TestDatabase::serverSettings(alias);
        }
        f->db = std::make_unique<Database>(f->settings);
        f->db->open();
        f->db->ensureSchema();
        fill(*f->db);
    }
    return f->db.get();
}

std::string engineOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? "sqlite" : "postgres";
}

// The customers of the engine the benchmark's argument names, in the given order; nothing
// when that engine has no server here.
std::unique_ptr<TableCursor> customers(benchmark::State &state, const char *order)
{
    if (state.range(0) == 1 && !vadov::test::PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (run scripts/bench)");
        return nullptr;
    }
    auto cursor = std::make_unique<TableCursor>(*fixture(engineOf(state)), QStringLiteral("ASIAKAS"));
    cursor->setIndexFieldNames(QString::fromLatin1(order));
    cursor->open();
    state.SetLabel(engineOf(state));
    return cursor;
}

void BM_ExactKeyLookup(benchmark::State &state)
{
    const auto cursor = customers(state, "AsNo");
    if (!cursor)
        return;
    TableCursor &c = *cursor;
    QRandomGenerator random(7);
    for (auto _ : state) {
        const bool found = c.findKey({PadKey15(QString::number(random.bounded(kCustomers) + 1))});
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("key not found");
    }
}

void BM_PrefixFirst50(benchmark::State &state)
{
    const auto cursor = customers(state, "AsNimi");
    if (!cursor)
        return;
    TableCursor &c = *cursor;
    for (auto _ : state) {
        c.findNearest({QStringLiteral("MÄ")});
        int shown = 0;
        for (; shown < 50 && !c.eof(); ++shown)
            c.next();
        benchmark::DoNotOptimize(shown);
        if (!c.text(QStringLiteral("AsNimi")).startsWith(QStringLiteral("Mä")))
            state.SkipWithError("prefix search went wrong");
    }
}

void BM_FullOrderedWalk(benchmark::State &state)
{
    const auto cursor = customers(state, "AsNimi");
    if (!cursor)
        return;
    TableCursor &c = *cursor;
    for (auto _ : state) {
        qint64 rows = 0;
        for (c.first(); !c.eof(); c.next())
            ++rows;
        if (rows != kCustomers)
            state.SkipWithError("the walk missed rows");
        state.counters["rows"] = static_cast<double>(rows);
    }
}

} // namespace

BENCHMARK(BM_ExactKeyLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefixFirst50)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullOrderedWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}

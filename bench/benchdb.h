#pragma once

// What the benchmarks share: a fresh database of either engine, and the engine a
// benchmark's first argument names.
#include "store/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vadov::bench {

// A fresh database with every table: a file in a temporary folder for "sqlite", a database
// of its own on the private server (scripts/bench) for "postgres".
struct BenchDatabase {
    QTemporaryDir dir;
    store::ConnectionSettings settings;
    std::unique_ptr<store::Database> db;
};
std::unique_ptr<BenchDatabase> MakeBenchDatabase(const std::string &engine);
// The database on the replicated pair of scripts/bench (its VADOV_PAIR_* variables), named
// with its standby.
store::ConnectionSettings PairSettings(const QString &alias);

// Argument 0 of a benchmark: 0 = SQLite, 1 = PostgreSQL, 2 = a PostgreSQL primary with a
// synchronous standby. False (and the benchmark skipped) when the engine has no server here.
std::string EngineOf(const benchmark::State &state);
bool EngineAvailable(benchmark::State &state);

// A bare Qt connection named `name` to the database of `s`, not opened yet.
QSqlDatabase AddBareConnection(const store::ConnectionSettings &s, store::Engine engine, const QString &name);

// The floor of a benchmark: bare statements, each prepared once, through the same Qt driver
// on a connection of its own to the same database.
class FloorConnection {
public:
    explicit FloorConnection(const BenchDatabase &f);
    ~FloorConnection();
    FloorConnection(const FloorConnection &) = delete;
    FloorConnection &operator=(const FloorConnection &) = delete;

    QSqlQuery &statement(const QString &sql);
    void exec(QSqlQuery &query, const QVariantList &values);
    void run(const QString &sql);
    store::Engine engine() const { return m_engine; }

private:
    QString m_name;
    store::Engine m_engine;
    std::map<QString, QSqlQuery> m_statements;
};

// Inserts `count` rows into a table in one transaction, a few hundred rows a statement;
// `row(i)` gives row i's values for the (quoted) columns.
void InsertRows(store::Database &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row);

// The middle value (the upper one of an even count); `values` not empty.
double Median(std::vector<double> values);

// The peak resident memory of this process since the last reset, in bytes (Linux).
void ResetPeakMemory();
qint64 PeakMemory();
qint64 CurrentMemory();

// Pairs a benchmark with its floor: after the run, every result of `measured` whose floor
// ran with the same arguments is printed as a ratio to it ("BM_A/0/1: 1.18x BM_AFloor/0/1"),
// the median of the repetitions of each when there are several.
void CompareToFloor(const std::string &measured, const std::string &floor);

// Gathers statistics and lets the database drivers go before the application object does.
// With `painting`, a GUI application on the offscreen platform (reports need fonts); a
// program that made its application object already keeps it.
int RunBenchmarks(int argc, char **argv, const std::function<void()> &releaseFixtures, bool painting = false);

} // namespace vadov::bench

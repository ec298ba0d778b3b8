/*
 * Sets up the databases the benchmarks use and runs Google Benchmark with an extra report of
 * ratios. MakeBenchDatabase creates a fresh SQLite file, PostgreSQL database or replicated-pair
 * database, then opens it with the full schema. FloorConnection opens a second, bare Qt connection
 * to that same database and caches its prepared statements by SQL text. CompareToFloor adds
 * measured/floor name pairs to a static list, and RatioReporter reads that list in Finalize, so
 * every pair must be registered before RunBenchmarks. The memory helpers read /proc/self and give
 * 0 when the file or field cannot be read.
 */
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

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace vadov::bench {

std::unique_ptr<BenchDatabase> MakeBenchDatabase(const std::string &engine)
{
    auto f = std::make_unique<BenchDatabase>();
    // The SQLite file lives in the fixture's QTemporaryDir, so it goes away with the fixture.
    if (engine == "sqlite") {
        f->settings.alias = QStringLiteral("BENCH");
        f->settings.serverName = f->dir.path();
    } else if (engine == "pair") {
        // The primary of the replicated pair that scripts/bench starts, with its standby.
        const QString alias = QStringLiteral("vadov_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        f->settings = PairSettings(QStringLiteral("postgres"));
        // The maintenance connection to "postgres" carries no standbys; only the settings rebuilt
        // below for the new alias are used by the fixture.
        f->settings.standbys.clear();
        store::Database server(f->settings);
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias));
        f->settings = PairSettings(alias);
    } else {
        // Any engine name other than "sqlite" or "pair" lands here, which in practice is
        // "postgres".
        const QString alias = QStringLiteral("vadov_bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        store::Database server(test::TestDatabase::serverSettings(QStringLiteral("postgres")));
        server.open();
        server.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias));
        f->settings = test::TestDatabase::serverSettings(alias);
    }
    // Opened through the store layer with ensureSchema, so every table exists before a benchmark
    // touches it.
    f->db = std::make_unique<store::Database>(f->settings);
    f->db->open();
    f->db->ensureSchema();
    return f;
}

std::string EngineOf(const benchmark::State &state)
{
    // Maps argument 0 to an engine name: 0 gives "sqlite", 1 gives "postgres", and any other
    // value, for example 2, gives "pair".
    return state.range(0) == 0 ? "sqlite" : state.range(0) == 1 ? "postgres" : "pair";
}

bool EngineAvailable(benchmark::State &state)
{
    // Argument 0 is always available; the other two are skipped with a message when their server
    // is absent, and the skip also ends the benchmark.
    if (state.range(0) == 1 && !test::PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (run scripts/bench)");
        return false;
    }
    // An unset or zero VADOV_PAIR_PRIMARY_PORT both read as 0, which means no pair.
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

QSqlDatabase AddBareConnection(const store::ConnectionSettings &s, store::Engine engine, const QString &name)
{
    // Qt keeps connections in a process-wide registry by name, so `name` must be unique for as
    // long as the connection is in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(engine == store::Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (engine == store::Engine::Sqlite) {
        // Builds the path as folder/alias.db. The 5000 ms busy timeout makes this connection wait
        // on another connection's lock instead of failing at once.
        db.setDatabaseName(QDir(s.serverName).filePath(s.alias + QStringLiteral(".db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(s.alias);
        db.setHostName(s.serverAddress);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.key);
    }
    return db;
}

// A UUID in the connection name lets several floors exist side by side with the fixture's own
// connection.
FloorConnection::FloorConnection(const BenchDatabase &f)
    : m_name(QStringLiteral("floor-") + QUuid::createUuid().toString(QUuid::Id128)), m_engine(f.db->engine())
{
    QSqlDatabase db = AddBareConnection(f.settings, m_engine, m_name);
    if (!db.open())
        throw store::DbError(db.lastError().text());
    if (m_engine == store::Engine::Sqlite)
        run(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

FloorConnection::~FloorConnection()
{
    // The cached queries are dropped before close and removeDatabase, because Qt warns about a
    // connection that is removed while queries still use it.
    m_statements.clear();
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

// The first call for a given SQL text prepares a forward-only query and stores it. Later calls
// return that same object, and the std::map node keeps the reference valid. A failed prepare
// throws and caches nothing.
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

// Binds `values` by position from 0 in list order and throws the driver's text when execution
// fails.
void FloorConnection::exec(QSqlQuery &query, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        throw store::DbError(query.lastError().text());
}

// Runs an unprepared one-off statement such as BEGIN or COMMIT on a temporary query.
void FloorConnection::run(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(sql))
        throw store::DbError(query.lastError().text());
}

// Writes rows 0 to count-1 in batches of 200 inside one transaction that is committed only after
// every batch. For example, 450 rows go out as statements of 200, 200 and 50 rows. A throw from
// db.exec skips the commit. `row(i)` must return one value per column.
void InsertRows(store::Database &db, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &row)
{
    const store::TableDef &t = *store::FindTable(table);
    store::Transaction tx(db);
    const int batch = 200;
    // One placeholder group per row; three columns give "(?,?,?)".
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

// Takes the first number after the field name and converts kB to bytes, so "VmHWM:   2048 kB"
// gives 2097152. It returns 0 when the file or the field is missing.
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
    // On Linux, writing "5" to clear_refs resets VmHWM to the current resident size. A failed open
    // is ignored silently.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 PeakMemory() { return statusBytes("VmHWM:"); }
qint64 CurrentMemory() { return statusBytes("VmRSS:"); }

namespace {

std::vector<std::pair<std::string, std::string>> &floorPairs()
{
    // A function-local static, so CompareToFloor can be called at any point during static
    // initialisation.
    static std::vector<std::pair<std::string, std::string>> pairs;
    return pairs;
}

// The console's report, and at its end every benchmark of a pair as a ratio to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    // The console output is written first. Then each successful run's wall time is recorded in
    // seconds, which is the adjusted time divided by its unit's multiplier. m_order keeps names in
    // first-seen order so the ratios follow the report.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const std::string name = run.run_name.str();
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
                m_order.push_back(name);
            // Plain iterations give one time per repetition, and the "median" aggregate is kept
            // apart; other aggregates are ignored.
            if (run.run_type == Run::RT_Iteration)
                m_seconds[name].push_back(seconds);
            else if (run.aggregate_name == "median")
                m_medians[name] = seconds;
        }
    }

    // Each reported name is matched against every pair. The floor's name is the floor prefix plus
    // the measured name's argument suffix, so "BM_A/0/1" with the pair (BM_A, BM_AFloor) is
    // compared with "BM_AFloor/0/1". The heading is printed once, and only if at least one ratio
    // is printed.
    void Finalize() override
    {
        bool headed = false;
        for (const std::string &name : m_order) {
            for (const auto &[measured, floor] : floorPairs()) {
                // Requiring the "/" after the prefix keeps BM_A from matching BM_AB/0.
                if (name.compare(0, measured.size() + 1, measured + "/") != 0)
                    continue;
                const std::string floorName = floor + name.substr(measured.size());
                const double ours = secondsOf(name), base = secondsOf(floorName);
                // When either side failed or did not run, secondsOf gives 0 and the pair is
                // skipped.
                if (ours <= 0 || base <= 0)
                    continue;
                if (!headed) {
                    GetOutputStream() << "\nRatios to the floors (wall time, measured / floor, same run):\n";
                    headed = true;
                }
                char line[512];
                // For example, 1.2e-4 s against 1.0e-4 s prints "1.20x" with "(120.0 us / 100.0
                // us)". Names longer than 48 characters widen the column, and the 512-byte buffer
                // cuts off anything longer.
                std::snprintf(line, sizeof line, "%-48s %6.2fx  %s (%.1f us / %.1f us)\n", name.c_str(), ours / base, floorName.c_str(),
                              ours * 1e6, base * 1e6);
                GetOutputStream() << line;
            }
        }
        benchmark::ConsoleReporter::Finalize();
    }

private:
    // Seconds an iteration: the median of the repetitions; 0 for a run that did not run.
    double secondsOf(const std::string &name) const
    {
        // A median aggregate from repetitions takes precedence. Otherwise this computes the median
        // of the iteration times, averaging the two middle values for an even count, so {3,1,2,4}
        // gives 2.5.
        if (const auto median = m_medians.find(name); median != m_medians.end())
            return median->second;
        const auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty())
            return 0;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_seconds; // per iteration of each repetition, by run name
    std::map<std::string, double> m_medians;             // the median aggregates, by run name
    // The order in which run names first arrived, used for printing.
    std::vector<std::string> m_order;
};

} // namespace

void CompareToFloor(const std::string &measured, const std::string &floor)
{
    floorPairs().emplace_back(measured, floor);
}

int RunBenchmarks(int argc, char **argv, const std::function<void()> &releaseFixtures, bool painting)
{
    // A QT_QPA_PLATFORM the caller has already set is kept.
    if (painting && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A program with windows makes its own application object first.
    std::unique_ptr<QCoreApplication> app;
    // The application object is made only when none exists, and it lives until this function
    // returns, after the fixtures are released.
    if (!QCoreApplication::instance())
        app = painting ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The ratios go with the console's report; another format gets its own reporter as asked.
    bool console = true;
    // The arguments are scanned before benchmark::Initialize, which removes the flags it
    // recognises from argv.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--benchmark_format=", 0) == 0 && argument != "--benchmark_format=console")
            console = false;
    }
    benchmark::Initialize(&argc, argv);
    if (console) {
        // Colour is used only when stdout is a terminal.
        RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    // Releases the fixtures after Shutdown but while the application object still exists, so the
    // database drivers go first. The function always returns 0.
    releaseFixtures();
    return 0;
}

double Median(std::vector<double> values)
{
    // nth_element partly reorders the local copy. For an even count it returns the upper middle
    // value, so {4,1,3,2} gives 3. `values` must not be empty.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace vadov::bench

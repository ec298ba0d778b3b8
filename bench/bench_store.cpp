// Store benchmarks on tables of 10,000 and 1,000,000 customers, on the embedded engine and
// (when the VADOV_PG_* variables name a server, as scripts/bench arranges) on PostgreSQL:
// an exact key lookup, a keystroke of the lookup dialog (the first page of 50 names for "MÄ",
// read as the dialog's grid reads it), and a full walk in name order. The keystroke's floor is
// one bare prepared query of the same range with LIMIT 50 through the cursor's own connection
// (goal: within 1.3x, and flat from 10,000 to 1,000,000 customers).
#include "benchdb.h"

#include "core/keyforms.h"
#include "store/sql.h"
#include "store/tablecursor.h"

#include <QRandomGenerator>

#include <map>
#include <memory>

using namespace vadov;
using namespace vadov::store;
using namespace vadov::bench;

namespace {

constexpr int kSmall = 10'000;
constexpr int kLarge = 1'000'000;

const char *kSurnames[] = {"Virtanen", "Korhonen", "Mäkinen", "Nieminen", "Mäkelä", "Hämäläinen", "Laine", "Heikkinen",
                           "Koskinen", "Järvinen", "Lehtonen", "Lehtinen", "Saarinen", "Salminen", "Heinonen", "Niemi",
                           "Heikkilä", "Kinnunen", "Salonen", "Turunen", "Salo", "Laitinen", "Tuominen", "Rantanen",
                           "Karjalainen", "Jokinen", "Mattila", "Savolainen", "Lahtinen", "Ahonen", "Åkerlund", "Östman",
                           "Mäki", "Männistö", "Mäkiranta", "Ylönen", "Öhman", "Väisänen", "Pitkänen", "Hiltunen"};
const char *kFirstNames[] = {"Matti", "Liisa", "Juha", "Anna", "Pekka", "Sari", "Eero", "Tiina", "Ville", "Minna",
                             "Timo", "Kaisa", "Olli", "Päivi", "Jari", "Marja", "Antti", "Riitta", "Mikko", "Elina"};

void fill(Database &db, int customers)
{
    QRandomGenerator random(20261213);
    const TableDef &t = *FindTable(QStringLiteral("ASIAKAS"));
    Transaction tx(db);
    const int batch = 1000;
    for (int start = 0; start < customers; start += batch) {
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
    // Vacuumed too, so that the server's own vacuum of the new rows does not run beside the
    // measurement.
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("VACUUM (ANALYZE) \"asiakas\""));
    else
        db.exec(QStringLiteral("ANALYZE"));
}

// Released before the application object goes, which the database drivers need.
std::map<std::pair<std::string, int>, std::unique_ptr<BenchDatabase>> &fixtures()
{
    static std::map<std::pair<std::string, int>, std::unique_ptr<BenchDatabase>> all;
    return all;
}

int sizeOf(const benchmark::State &state)
{
    return static_cast<int>(state.range(1));
}

// The customers of the engine and size the benchmark's arguments name, in the given order;
// nothing when that engine has no server here.
std::unique_ptr<TableCursor> customers(benchmark::State &state, const char *order)
{
    if (!EngineAvailable(state))
        return nullptr;
    auto &f = fixtures()[{EngineOf(state), sizeOf(state)}];
    if (!f) {
        f = MakeBenchDatabase(EngineOf(state));
        fill(*f->db, sizeOf(state));
    }
    auto cursor = std::make_unique<TableCursor>(*f->db, QStringLiteral("ASIAKAS"));
    cursor->setIndexFieldNames(QString::fromLatin1(order));
    cursor->open();
    state.SetLabel(EngineOf(state) + " " + std::to_string(sizeOf(state)) + " customers");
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
        const bool found = c.findKey({PadKey15(QString::number(random.bounded(sizeOf(state)) + 1))});
        benchmark::DoNotOptimize(found);
        if (!found)
            state.SkipWithError("key not found");
    }
}

// What one keystroke in the lookup dialog costs: the range of names that begin with the
// typed text, and its first page read into the grid as the till's customer lookup reads it
// (number, name and address of 50 rows, as text).
void BM_KeystrokeFirstPage(benchmark::State &state)
{
    const auto cursor = customers(state, "AsNimi");
    if (!cursor)
        return;
    TableCursor &c = *cursor;
    c.setBatchSize(51); // the grid's chunk and one row more, which tells whether more follow
    const QStringList shown{QStringLiteral("AsNo"), QStringLiteral("AsNimi"), QStringLiteral("KatuOsoite1")};
    c.setReadFields(shown);
    QList<int> columns;
    for (const QString &field : shown)
        columns.append(c.table().fieldIndex(field));
    static const QString highest = QString::fromUcs4(U"\U0010FFFF");
    for (auto _ : state) {
        c.setRange({QStringLiteral("MÄ")}, {QString(QStringLiteral("MÄ") + highest)});
        int shown = 0;
        QString last;
        for (; shown < 50 && !c.eof(); ++shown) {
            for (const int f : columns)
                benchmark::DoNotOptimize(c.text(f));
            last = c.text(QStringLiteral("AsNimi"));
            c.next();
        }
        if (shown != 50 || !last.startsWith(QStringLiteral("Mä")))
            state.SkipWithError("prefix search went wrong");
    }
}

// The floor of the exact key lookup: the same statement with the same values through a bare
// prepared query, reading the same fields.
const QString kPageSql = QStringLiteral("SELECT \"vrowid\", \"asno\", \"asnimi\", \"katuosoite1\" FROM \"asiakas\" "
                                        "WHERE \"asnimi_k\" >= ? AND \"asnimi_k\" <= ? ORDER BY \"asnimi_k\", \"vrowid\" LIMIT 51");

void BM_ExactKeyFloor(benchmark::State &state)
{
    if (!customers(state, "AsNo"))
        return;
    FloorConnection c(*fixtures()[{EngineOf(state), sizeOf(state)}]);
    // The whole row, as the cursor reads it.
    const TableDef &table = *FindTable(QStringLiteral("ASIAKAS"));
    QStringList columns{RowIdSql()};
    for (const FieldDef &field : table.fields)
        columns.append(SelectExpression(field, c.engine()));
    QSqlQuery &query = c.statement(QStringLiteral("SELECT %1 FROM \"asiakas\" WHERE \"asno_k\" = ? ORDER BY \"asno_k\" LIMIT 1")
                                       .arg(columns.join(QStringLiteral(", "))));
    QRandomGenerator random(7);
    for (auto _ : state) {
        c.exec(query, {PadKey15(QString::number(random.bounded(sizeOf(state)) + 1))});
        if (!query.next())
            state.SkipWithError("key not found");
        for (int f = 1; f < columns.size(); ++f)
            benchmark::DoNotOptimize(query.value(f));
        query.finish();
    }
}

// One bare prepared query of the same range with LIMIT 50, through the cursor's own
// connection, reading the same fields as text.
void BM_KeystrokeFloor(benchmark::State &state)
{
    if (!customers(state, "AsNimi"))
        return;
    Database &db = *fixtures()[{EngineOf(state), sizeOf(state)}]->db;
    const TableDef &table = *FindTable(QStringLiteral("ASIAKAS"));
    const FieldDef &name = table.fields[table.fieldIndex(QStringLiteral("AsNimi"))];
    static const QString highest = QString::fromUcs4(U"\U0010FFFF");
    const QVariantList range{KeyValue(name, QStringLiteral("MÄ"), db.engine()), KeyValue(name, QString(QStringLiteral("MÄ") + highest), db.engine())};
    const QString sql = QString(kPageSql).replace(QStringLiteral("LIMIT 51"), QStringLiteral("LIMIT 50"));
    for (auto _ : state) {
        auto rows = db.exec(sql, range);
        int shown = 0;
        while (rows.next()) {
            for (int f = 1; f <= 3; ++f)
                benchmark::DoNotOptimize(rows.value(f).toString());
            ++shown;
        }
        if (shown != 50)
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
        if (rows != sizeOf(state))
            state.SkipWithError("the walk missed rows");
        state.counters["rows"] = static_cast<double>(rows);
    }
}

} // namespace

// Each one and its floor in turns, at each engine and size, so that both meet the machine
// in the same state.
void registerInTurns()
{
    for (const int engine : {0, 1}) {
        for (const int size : {kSmall, kLarge}) {
            benchmark::RegisterBenchmark("BM_ExactKeyFloor", BM_ExactKeyFloor)->Args({engine, size})->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_ExactKeyLookup", BM_ExactKeyLookup)->Args({engine, size})->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_KeystrokeFloor", BM_KeystrokeFloor)->Args({engine, size})->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("BM_KeystrokeFirstPage", BM_KeystrokeFirstPage)->Args({engine, size})->Unit(benchmark::kMicrosecond);
        }
    }
}

BENCHMARK(BM_FullOrderedWalk)->ArgsProduct({{0, 1}, {kLarge}})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    registerInTurns();
    CompareToFloor("BM_ExactKeyLookup", "BM_ExactKeyFloor");
    CompareToFloor("BM_KeystrokeFirstPage", "BM_KeystrokeFloor");
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); });
}

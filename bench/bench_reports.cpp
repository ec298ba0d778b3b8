// Report benchmarks on the embedded engine and (through scripts/bench) on PostgreSQL:
//
// - the product listing over 100,000 products and the cash report over 50,000 receipt rows
//   (10,000 receipts of five rows), each: the first page of the preview, and the whole report
//   written as PDF;
// - the floor of each: one SQL query reading the same rows in the same order through a bare
//   prepared query.
#include "benchdb.h"

#include "reports/cashlayouts.h"
#include "reports/listings.h"

#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include <map>

using namespace vadov;
using namespace vadov::store;
using namespace vadov::bench;
using namespace vadov::reports;

namespace {

constexpr int kProducts = 100'000;
constexpr int kReceipts = 10'000;
constexpr int kRowsPerReceipt = 5;
const QString kReport = QStringLiteral("R2026");
const Translator kFinnish = [](const QString &, const QString &text) { return text; };

void insertRows(Database &db, const QString &table, const QStringList &columns, int count, const std::function<QVariantList(int)> &row)
{
    const TableDef &t = *FindTable(table);
    Transaction tx(db);
    const int batch = 200;
    const QString marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    for (int start = 0; start < count; start += batch) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < std::min(count, start + batch); ++i) {
            rows.append(marks);
            values.append(row(i));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(TableSql(t), columns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
                values);
    }
    tx.commit();
}

void fill(Database &db)
{
    insertRows(db, QStringLiteral("KASALV"), {"\"alvkoodi\"", "\"alvselite\"", "\"alvpros\""}, 3, [](int i) {
        static const char *codes[] = {"10", "14", "24"};
        return QVariantList{QString::fromLatin1(codes[i]), QStringLiteral("Alv %1").arg(codes[i]), QString::fromLatin1(codes[i]).toDouble()};
    });
    insertRows(db, QStringLiteral("KASTUOTE"), {"\"tkoodi\"", "\"tnimi\"", "\"thinta\"", "\"talvko\"", "\"tryhma\"", "\"tviivakoodi\"", "\"tyriosallistuu\""},
               kProducts, [](int i) {
                   return QVariantList{QString::number(100000 + i), QStringLiteral("Tuote %1").arg((i * 7919) % kProducts, 6, 10, QLatin1Char('0')),
                                       1.25 * (i % 400), i % 3 == 0 ? "10" : "24", QStringLiteral("RYHMA%1").arg(i % 20),
                                       i % 2 ? QString::number(6420000000000LL + i) : QString(), i % 5 == 0 ? 1 : 0};
               });
    insertRows(db, QStringLiteral("TMPKAS01"), {"\"rapno\"", "\"vakio\"", "\"otsikko\"", "\"aikarajat\"", "\"yhteensa\"", "\"vero\"", "\"kassano\""}, 1,
               [](int) { return QVariantList{kReport, "1", "Kassaraportti", "1.1.2026 - 31.12.2026", 123456.78, 12345.67, 1}; });
    insertRows(db, QStringLiteral("TMPKAS03"), {"\"rapno\"", "\"knro\"", "\"krivi\"", "\"kpvm\"", "\"kklo\"", "\"ktnimi\"", "\"kmy\"", "\"kmaara\"",
                                                "\"khinta\"", "\"ksumma\"", "\"klvv\"", "\"klvvkoodi\""},
               kReceipts * kRowsPerReceipt, [](int i) {
                   return QVariantList{kReport, 1 + i / kRowsPerReceipt, 1 + i % kRowsPerReceipt, QStringLiteral("2026-06-01"),
                                       QStringLiteral("12:00:00.000"), QStringLiteral("Tuote %1").arg(i % 50), " 1", 1 + i % 3, 6.5,
                                       6.5 * (1 + i % 3), 0.59, "10"};
               });
    insertRows(db, QStringLiteral("TMPKAS04"), {"\"rapno\"", "\"knro\"", "\"selite\"", "\"yhteensa\"", "\"alvyhteensa\"", "\"asno\"", "\"asnimi\""},
               kReceipts, [](int i) { return QVariantList{kReport, 1 + i, "Käteinen", 39.0, 3.54, QString(), QString()}; });
    insertRows(db, QStringLiteral("TMPKAS02"), {"\"rapno\"", "\"alvkoodi\"", "\"alvkoodiselite\"", "\"selite\"", "\"veroton\"", "\"vero\"", "\"yhteensa\""},
               2, [](int i) { return QVariantList{kReport, i ? "24" : "10", "Alv", "Käteinen", 100.0, 10.0, 110.0}; });
    db.exec(QStringLiteral("ANALYZE"));
}

std::map<std::string, std::unique_ptr<BenchDatabase>> &fixtures()
{
    static std::map<std::string, std::unique_ptr<BenchDatabase>> all;
    return all;
}

BenchDatabase *fixture(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    auto &f = fixtures()[EngineOf(state)];
    if (!f) {
        f = MakeBenchDatabase(EngineOf(state));
        fill(*f->db);
    }
    state.SetLabel(EngineOf(state));
    return f.get();
}

Layout layoutOf(benchmark::State &state, Database &db)
{
    return state.range(1) == 0 ? ProductListing(db, {"Liikuntakeskus", ""}, kFinnish)
                               : CashReportLayout(db, {"Liikuntakeskus", ""}, kReport, kFinnish);
}

void BM_FirstPage(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    for (auto _ : state) {
        const Layout layout = layoutOf(state, *f->db);
        Renderer renderer(layout);
        QPicture page;
        QPainter painter(&page);
        if (!renderer.paintNextPage(painter))
            state.SkipWithError("no page");
    }
}

void BM_WholePdf(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!WritePdf(layoutOf(state, *f->db), dir.filePath(QStringLiteral("report.pdf"))))
            state.SkipWithError("no PDF");
    }
}

// The same rows, in the same order, through one bare query.
void BM_ReadFloor(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    FloorConnection c(*f);
    const bool products = state.range(1) == 0;
    QSqlQuery &query = c.statement(
        products ? QStringLiteral("SELECT \"tkoodi\", \"tnimi\", \"tryhma\", \"thinta\", \"talvko\", \"tviivakoodi\", \"tyriosallistuu\" "
                                  "FROM \"kastuote\" ORDER BY \"tnimi_k\", \"vrowid\"")
                 : QStringLiteral("SELECT \"knro\", \"kpvm\", \"kklo\", \"ktnimi\", \"kmy\", \"kmaara\", \"khinta\", \"ksumma\", \"klvv\", "
                                  "\"klvvkoodi\" FROM \"tmpkas03\" WHERE \"rapno_k\" = ? ORDER BY \"rapno_k\", \"knro_k\", \"krivi_k\""));
    for (auto _ : state) {
        c.exec(query, products ? QVariantList{} : QVariantList{kReport});
        int rows = 0;
        while (query.next()) {
            for (int i = 0; i < (products ? 7 : 10); ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

} // namespace

// Argument 0: engine; argument 1: 0 the product listing, 1 the cash report.
BENCHMARK(BM_ReadFloor)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstPage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePdf)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); }, true);
}

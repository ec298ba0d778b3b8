// Receipt saves on the embedded engine and (through scripts/bench) on PostgreSQL:
//
// - BM_ReceiptSave: the till's save of a 20-row receipt with a customer and a seller, into a
//   table that already holds 1,000 or 1,000,000 receipt rows of other tills.
// - BM_ReceiptSaveFloor: the floor, measured in turns with it: the same reads before it and
//   one bare transaction of the same statements with the same values through the same Qt
//   driver, each statement prepared once.
//   With argument 2 both run on a primary with a synchronous standby (scripts/bench starts one).
// - BM_SixteenWorkstations: sixteen workstations (a connection and a thread each) saving
//   receipts on one server for a few seconds, in turns with pgbench running the same
//   statements per transaction with sixteen clients, sent as plain text and as prepared
//   statements, three rounds each; every number is checked afterwards.
#include "benchdb.h"
#include "receiptfloor.h"

#include "store/tablecursor.h"
#include "support/testdatabase.h"
#include "till/receiptsaver.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace vadov;
using namespace vadov::store;
using namespace vadov::bench;

namespace {

constexpr int kSmall = 1'000;
constexpr int kLarge = 1'000'000;
const QString kSeller = QStringLiteral("1");

// Receipt rows of tills 1-9, 21 rows a receipt, as a till of a year's sales leaves them.
void fillReceiptRows(Database &db, int count)
{
    const TableDef &t = *FindTable(QStringLiteral("KASKUITT"));
    Transaction tx(db);
    const int batch = 500;
    for (int start = 0; start < count; start += batch) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < std::min(count, start + batch); ++i) {
            const int receipt = i / 21;
            rows.append(QStringLiteral("(?, ?, ?, 0, ?, ?, ?, ?, ?, 2, 6.5, 13.0, 1.18, '10', 0, 0)"));
            values << 1 + receipt % 9 << 1 + receipt / 9 << 1 + i % 21
                   << QDate(2026, 1, 1).addDays(receipt / 300).toString(Qt::ISODate) << QStringLiteral("12:00:00.000")
                   << QString::number(1001 + i % 20) << QStringLiteral("Tuote %1").arg(i % 20) << QStringLiteral(" 1");
        }
        db.exec(QStringLiteral("INSERT INTO %1 (\"kassano\", \"knro\", \"krivi\", \"ktyyppi\", \"kpvm\", \"kklo\", \"ktkoodi\", "
                               "\"ktnimi\", \"kmy\", \"kmaara\", \"khinta\", \"ksumma\", \"klvv\", \"klvvkdi\", \"krec\", "
                               "\"kmaksutapa\") VALUES %2")
                    .arg(TableSql(t), rows.join(QLatin1Char(','))),
                values);
    }
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}

std::map<std::pair<std::string, int>, std::unique_ptr<BenchDatabase>> &fixtures()
{
    static std::map<std::pair<std::string, int>, std::unique_ptr<BenchDatabase>> all;
    return all;
}

BenchDatabase *fixture(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return nullptr;
    auto &f = fixtures()[{EngineOf(state), static_cast<int>(state.range(1))}];
    if (!f) {
        f = MakeBenchDatabase(EngineOf(state));
        AddVatCodes(*f->db);
        fillReceiptRows(*f->db, static_cast<int>(state.range(1)));
    }
    state.SetLabel(EngineOf(state) + " " + std::to_string(state.range(1)) + " stored rows");
    return f.get();
}

void BM_ReceiptSave(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    till::ReceiptSaver saver(*f->db, 50);
    const till::ReceiptCustomer customer = ExampleCustomer();
    for (auto _ : state) {
        const till::Receipt receipt = ExampleReceipt(); // each sale is a receipt of its own
        benchmark::DoNotOptimize(saver.LisaaKuitti(receipt, till::PaymentType::Cash, kSeller, QStringLiteral("Anna"), customer,
                                                   QDateTime::currentDateTime()));
    }
}

// The reads a save makes before its transaction: the receipt's VAT percentages, and whether
// its sale was stored before under its token.
void readBeforeSave(FloorConnection &c, const till::Receipt &receipt)
{
    QSqlQuery &vat = c.statement(QStringLiteral("SELECT \"alvkoodi_k\", \"alvpros\" FROM \"kasalv\" WHERE \"alvkoodi_k\" IN (?, ?, ?)"));
    c.exec(vat, {QString::fromLatin1(kVatCodes[0]), QString::fromLatin1(kVatCodes[1]), QString::fromLatin1(kVatCodes[2])});
    while (vat.next()) {
    }
    vat.finish();
    QSqlQuery &stored = c.statement(QStringLiteral(
        "SELECT \"vrowid\", \"token\", \"kassano\", \"knro\" FROM \"kastalle\" WHERE \"token_k\" = ? ORDER BY \"token_k\" LIMIT 1"));
    c.exec(stored, {receipt.token()});
    stored.next();
    stored.finish();
}

void BM_ReceiptSaveFloor(benchmark::State &state)
{
    BenchDatabase *f = fixture(state);
    if (!f)
        return;
    FloorConnection c(*f);
    for (auto _ : state) {
        const till::Receipt receipt = ExampleReceipt();
        readBeforeSave(c, receipt);
        SaveFloorReceipt(c, 51, receipt);
    }
}

// pgbench's script: the statements of one save, with the till's client number as its till.
// The tills' counter rows are there before it runs, as they are after a till's first save.
QString pgbenchScript()
{
    const till::Receipt receipt = ExampleReceipt();
    QStringList lines{QStringLiteral("\\set till 200 + :client_id")};
    lines << QStringLiteral("SELECT \"alvkoodi_k\", \"alvpros\" FROM \"kasalv\" WHERE \"alvkoodi_k\" IN ('%1', '%2', '%3');")
                 .arg(QString::fromLatin1(kVatCodes[0]), QString::fromLatin1(kVatCodes[1]), QString::fromLatin1(kVatCodes[2]));
    lines << QStringLiteral("SELECT \"vrowid\", \"token\", \"kassano\", \"knro\" FROM \"kastalle\" WHERE \"token_k\" = 'none' ORDER BY \"token_k\" LIMIT 1;")
          << QStringLiteral("BEGIN;")
          << QStringLiteral("UPDATE \"kaskuino\" SET \"knro\" = COALESCE(\"knro\", 0) + 1 WHERE \"kassano_k\" = :till RETURNING \"knro\" \\gset")
          << QStringLiteral("INSERT INTO \"kastalle\" (\"token\", \"kassano\", \"knro\") VALUES (gen_random_uuid()::text, :till, :knro);");
    QStringList rows, customers, sellers;
    int rowNumber = 0;
    double total = 0;
    for (const till::ReceiptRow &row : receipt.rows()) {
        ++rowNumber;
        total += row.total;
        rows << QStringLiteral("(:till, :knro, %1, 0, 0, CURRENT_DATE, LOCALTIME, '%2', '%3', ' 1', %4, %5, %6, %7, '%8', 0)")
                    .arg(rowNumber).arg(row.code, row.name).arg(row.quantity).arg(row.unitPrice).arg(row.total).arg(row.vat).arg(row.vatCode);
        for (QStringList *tracked : {&customers, &sellers}) {
            const bool customer = tracked == &customers;
            *tracked << QStringLiteral("('%1', '%2', '%3', 'KAS', lpad(CAST(:knro AS text), 11), CAST(:till AS text), %4, NULL, "
                                       "'%5', NULL, NULL, CURRENT_DATE, NULL, %6, %7, NULL, %8, NULL, %8, 100)")
                            .arg(row.code, customer ? kCustomer.rightJustified(15) : QString(), customer ? QString() : QStringLiteral(" 1"))
                            .arg(rowNumber)
                            .arg(row.name)
                            .arg(double(row.quantity))
                            .arg(row.unitPrice)
                            .arg(row.total);
        }
    }
    rows << QStringLiteral("(:till, :knro, %1, 1, 0, CURRENT_DATE, LOCALTIME, NULL, 'Summa/Käteinen', ' 1', 0, 0, %2, 0, '88', 0)")
                .arg(rowNumber + 1)
                .arg(total);
    // Each table's rows in statements of the sizes the save uses.
    const auto statements = [&](const QString &head, const QStringList &values) {
        qsizetype done = 0;
        for (const int size : StatementSizes(static_cast<int>(values.size()))) {
            lines << head + values.mid(done, size).join(QStringLiteral(", ")) + QLatin1Char(';');
            done += size;
        }
    };
    statements(QStringLiteral("INSERT INTO \"kaskuitt\" (") + kReceiptColumns + QStringLiteral(") VALUES "), rows);
    statements(QStringLiteral("INSERT INTO \"asimys\" (") + kTrackingColumns + QStringLiteral(") VALUES "), customers);
    statements(QStringLiteral("INSERT INTO \"myyjamys\" (") + kTrackingColumns + QStringLiteral(") VALUES "), sellers);
    lines << QStringLiteral("INSERT INTO \"kasasi\" (\"kassano\", \"knro\", \"asno\", \"asnimi\", \"postino\", \"postitoimipaikka\", "
                            "\"katuosoite1\", \"katuosoite2\") VALUES (:till, :knro, '%1', 'Korhonen Juha', '33100', 'TAMPERE', "
                            "'Kotikatu 1', NULL);")
                 .arg(kCustomer.rightJustified(15))
          << QStringLiteral("COMMIT;");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Transactions per second pgbench reaches with the script; 0 when it does not run.
double pgbenchRate(const ConnectionSettings &s, const QString &protocol, int clients, int seconds)
{
    QTemporaryFile script;
    if (!script.open())
        return 0;
    script.write(pgbenchScript().toUtf8());
    script.flush();
    QProcess pgbench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.key);
    pgbench.setProcessEnvironment(env);
    pgbench.start(qEnvironmentVariable("VADOV_PG_BIN") + QStringLiteral("/pgbench"),
                  {QStringLiteral("-n"), QStringLiteral("-M"), protocol, QStringLiteral("-c"), QString::number(clients),
                   QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("-T"), QString::number(seconds), QStringLiteral("-h"),
                   s.serverAddress, QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"), s.user, QStringLiteral("-f"),
                   script.fileName(), s.alias});
    if (!pgbench.waitForFinished((seconds + 60) * 1000) || pgbench.exitCode() != 0) {
        fprintf(stderr, "pgbench failed: %s\n", pgbench.readAllStandardError().constData());
        return 0;
    }
    const QRegularExpression tps(QStringLiteral("tps = ([0-9.]+)"));
    const auto match = tps.match(QString::fromUtf8(pgbench.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

void BM_SixteenWorkstations(benchmark::State &state)
{
    if (!test::PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (run scripts/bench)");
        return;
    }
    constexpr int kWorkstations = 16;
    constexpr int kRounds = 3;
    const int seconds = static_cast<int>(state.range(0));
    auto f = MakeBenchDatabase("postgres");
    AddVatCodes(*f->db);
    for (int client = 0; client < kWorkstations; ++client)
        AppendRow(*f->db, QStringLiteral("KASKUINO"), {{QStringLiteral("KassaNo"), 200 + client}, {QStringLiteral("KNro"), 0}});
    std::atomic<int> failures{0};
    std::vector<std::vector<int>> numbers(kWorkstations);
    // Receipts a second of the sixteen workstations saving for `seconds`.
    const auto runOurs = [&] {
        std::atomic<int> saved{0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> workstations;
        for (int w = 0; w < kWorkstations; ++w) {
            workstations.emplace_back([&, w] {
                try {
                    Database db(f->settings);
                    db.open();
                    till::ReceiptSaver saver(db, 100 + w);
                    const till::ReceiptCustomer customer = ExampleCustomer();
                    while (std::chrono::steady_clock::now() < until) {
                        numbers[w].push_back(saver.LisaaKuitti(ExampleReceipt(), till::PaymentType::Cash, kSeller, QStringLiteral("Anna"),
                                                               customer, QDateTime::currentDateTime())
                                                 .number);
                        ++saved;
                    }
                } catch (const std::exception &) {
                    ++failures;
                }
            });
        }
        for (auto &t : workstations)
            t.join();
        return saved / std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    for (auto _ : state) {
        // In turns, so that each meets the machine in the same state. Two floors. "simple":
        // each statement goes as text with its values in it, which the server reads every
        // time; that is how Qt's driver sent a prepared statement (EXECUTE with the values
        // written out). "prepared": the statements are parsed once with the values in them and
        // only the till and number bound, which no save of new values can do.
        std::vector<double> ours, simple, prepared;
        for (int round = 0; round < kRounds; ++round) {
            ours.push_back(runOurs());
            simple.push_back(pgbenchRate(f->settings, QStringLiteral("simple"), kWorkstations, seconds));
            prepared.push_back(pgbenchRate(f->settings, QStringLiteral("prepared"), kWorkstations, seconds));
        }
        state.SetIterationTime(kRounds * 3.0 * seconds);

        // Nothing lost and nothing twice: each till numbered 1..n, and n receipts stored.
        qint64 saved = 0;
        bool whole = failures == 0;
        for (int w = 0; w < kWorkstations; ++w) {
            for (int i = 0; i < static_cast<int>(numbers[w].size()); ++i)
                whole = whole && numbers[w][i] == i + 1;
            saved += static_cast<int>(numbers[w].size());
        }
        auto ourRows = f->db->exec(QStringLiteral("SELECT COUNT(*) FROM \"kaskuitt\" WHERE \"kassano\" < 200"));
        whole = whole && ourRows.next() && ourRows.value(0).toLongLong() == saved * (kReceiptRows + 1);
        if (!whole)
            state.SkipWithError("receipts were lost or numbered twice");

        const double rate = Median(ours);
        state.counters["receipts_per_s"] = rate;
        state.counters["pgbench_simple_tps"] = Median(simple);
        state.counters["pgbench_prepared_tps"] = Median(prepared);
        state.counters["ratio_to_pgbench_simple"] = Median(simple) > 0 ? rate / Median(simple) : 0;
        state.counters["ratio_to_pgbench_prepared"] = Median(prepared) > 0 ? rate / Median(prepared) : 0;
        state.SetLabel("medians of 3 rounds in turns; goal: ratio_to_pgbench_prepared at least 0.9");
    }
}

} // namespace

// The save and its floor in turns, at each size.
BENCHMARK(BM_ReceiptSaveFloor)->Args({0, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSave)->Args({0, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSaveFloor)->Args({0, kLarge})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSave)->Args({0, kLarge})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSaveFloor)->Args({1, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSave)->Args({1, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSaveFloor)->Args({1, kLarge})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSave)->Args({1, kLarge})->Unit(benchmark::kMicrosecond);
// A primary whose every commit waits for its synchronous standby.
BENCHMARK(BM_ReceiptSaveFloor)->Args({2, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptSave)->Args({2, kSmall})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixteenWorkstations)->Arg(5)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    CompareToFloor("BM_ReceiptSave", "BM_ReceiptSaveFloor");
    return RunBenchmarks(argc, argv, [] { fixtures().clear(); });
}

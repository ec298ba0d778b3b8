// What the receipt chain costs, each measured in the same run:
//
// - BM_ChainedSave: a 20-row receipt with a customer and a seller sold by a till that signs its
//   chain, and, in turns with it, the same receipt sold by a till that does not. Argument 0 is
//   the engine; argument 1 is 1 for the journal-first save (kept in the till's journal on the
//   disk inside the database's transaction that stores it) and 0 for the embedded file's own
//   save. Counters: the save without the chain and the ratio (goal: within 1.05).
// - BM_VerifyYear: `vadov-admin verify` over one till's year of receipts (1,000,000 on both
//   engines, three rows each), the entries and the stored rows of every receipt compared.
//   Counters: entries a second (goal: at least 5,000 on one core) and the peak memory beyond
//   what the process held before (flat: the same at a tenth of the receipts).
#include "benchdb.h"
#include "receiptfloor.h"

#include "till/chainverify.h"
#include "till/till.h"
#include "till/tilljournal.h"

#include <QDir>

#include <chrono>

using namespace vadov;
using namespace vadov::bench;

namespace {

double seconds(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A till on the database, with its own journal (or none) and, when `chained`, its own key.
struct BenchTill {
    std::unique_ptr<till::TillJournal> journal;
    std::unique_ptr<till::Till> till;
    int number;
    BenchTill(store::Database &db, const QTemporaryDir &dir, int number, bool journaled, bool chained) : number(number)
    {
        const QString base = QDir(dir.path()).filePath(QStringLiteral("till%1").arg(number));
        if (journaled)
            journal = std::make_unique<till::TillJournal>(base + QStringLiteral(".db"));
        till = std::make_unique<till::Till>(db, journal.get(), number);
        if (chained)
            till->setChain(std::make_shared<till::ChainWriter>(base + QStringLiteral(".key")));
    }
    bool sell(const till::ReceiptCustomer &customer, const QDateTime &at)
    {
        return till->sell({number, ExampleReceipt(), till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer, at})
                   .outcome
            == till::Till::Outcome::Stored;
    }
};

void BM_ChainedSave(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return;
    const bool journaled = state.range(1) != 0;
    const std::unique_ptr<BenchDatabase> server = MakeBenchDatabase(EngineOf(state));
    AddVatCodes(*server->db);
    QTemporaryDir dir;
    BenchTill chained(*server->db, dir, 1, journaled, true), plain(*server->db, dir, 2, journaled, false);
    const till::ReceiptCustomer customer = ExampleCustomer();
    double chainedTotal = 0, plainTotal = 0;
    int n = 0;
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        auto start = std::chrono::steady_clock::now();
        const bool signedOne = chained.sell(customer, now);
        const double chainedTime = seconds(start);
        start = std::chrono::steady_clock::now();
        const bool plainOne = plain.sell(customer, now);
        const double plainTime = seconds(start);
        if (!signedOne || !plainOne) {
            state.SkipWithError("a receipt was not stored");
            return;
        }
        state.SetIterationTime(chainedTime);
        chainedTotal += chainedTime;
        plainTotal += plainTime;
        ++n;
    }
    if (n > 0) {
        state.counters["unchained_us"] = plainTotal / n * 1e6;
        state.counters["ratio"] = chainedTotal / plainTotal;
    }
    state.SetLabel(EngineOf(state) + (journaled ? ", journal first" : ", embedded"));
}

// A year of one till's receipts (three rows each, a customer, evenly over the days), sold by
// the till itself so that the chain and the rows are what a till writes; a few thousand
// receipts a transaction, which only makes the filling faster.
void fillYear(store::Database &db, const QTemporaryDir &dir, int receipts)
{
    till::Till till(db, nullptr, 1);
    till.setChain(std::make_shared<till::ChainWriter>(QDir(dir.path()).filePath(QStringLiteral("year.key"))));
    const till::ReceiptCustomer customer = ExampleCustomer();
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
    const int perDay = std::max(1, receipts / 365);
    constexpr int kBatch = 5000;
    for (int from = 0; from < receipts; from += kBatch) {
        store::Transaction transaction(db);
        for (int i = from; i < std::min(receipts, from + kBatch); ++i) {
            const QDateTime at = first.addDays(i / perDay).addSecs(i % perDay * 30 % 43200);
            till.sell({1, ExampleReceipt(3), till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer, at});
        }
        transaction.commit();
    }
}

void BM_VerifyYear(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return;
    const int receipts = static_cast<int>(state.range(1));
    const std::unique_ptr<BenchDatabase> server = MakeBenchDatabase(EngineOf(state));
    AddVatCodes(*server->db);
    fillYear(*server->db, server->dir, receipts);
    for (auto _ : state) {
        const qint64 before = CurrentMemory();
        ResetPeakMemory();
        till::ChainVerifyOptions options;
        const auto start = std::chrono::steady_clock::now();
        const till::ChainVerifyReport report = till::VerifyChains(*server->db, options);
        const double took = seconds(start);
        if (report.exitCode() != 0 || report.tills.size() != 1 || report.tills.first().receipts != receipts) {
            state.SkipWithError("the year did not verify");
            return;
        }
        state.SetIterationTime(took);
        state.counters["entries_per_s"] = static_cast<double>(report.tills.first().entries) / took;
        state.counters["peak_mib"] = static_cast<double>(PeakMemory() - before) / (1024.0 * 1024.0);
    }
    state.SetLabel(EngineOf(state) + QStringLiteral(", %1 receipts").arg(receipts).toStdString());
}

} // namespace

BENCHMARK(BM_ChainedSave)->Args({0, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_VerifyYear)
    ->Args({0, 100'000})
    ->Args({0, 1'000'000})
    ->Args({1, 100'000})
    ->Args({1, 1'000'000})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv, [] {});
}

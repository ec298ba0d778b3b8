// Selling through an outage, next to its floors, each measured in the same run:
//
// - BM_OfflineSave: a 20-row receipt with a customer and a seller kept in the till's journal
//   (every commit on the disk), and, in turns with it, its floor: one bare SQLite transaction
//   with the same rows (the receipt's rows and the journal's row) on a file kept the same way.
//   Counters: the floor's time and the ratio (goal: within 1.5).
// - BM_OnlineSave: a 20-row receipt sold online by a till on a database server: kept in the
//   till's journal (on the disk) inside the database's transaction that stores it, then marked
//   stored. In turns with it, its floor: the bare server transaction of the same receipt with,
//   inside it, one bare durable SQLite transaction of the same rows on a journal file.
//   Counters: the floor's time, the save without the journal, and the ratio (goal: within 1.2).
// - BM_OfflineSync: 10,000 journal receipts (three rows each, a customer and a seller) stored
//   on the database, one transaction each, against the bare inserts of the same rows, one
//   transaction a receipt, on a database of its own (goal: within 2).
#include "benchdb.h"
#include "receiptfloor.h"

#include "till/journalsync.h"
#include "till/till.h"
#include "till/tilljournal.h"

#include <QDir>
#include <QElapsedTimer>

#include <chrono>

using namespace vadov;
using namespace vadov::bench;

namespace {

// A till's journal file in a folder of its own, with the copy's VAT codes.
struct JournalFile {
    QTemporaryDir dir;
    std::unique_ptr<till::TillJournal> journal;
    JournalFile()
    {
        journal = std::make_unique<till::TillJournal>(QDir(dir.path()).filePath(QStringLiteral("Portela-till.db")));
        AddVatCodes(journal->db());
    }
    // The same file for the floor's own connection.
    std::unique_ptr<BenchDatabase> asBenchDatabase() const
    {
        auto f = std::make_unique<BenchDatabase>();
        f->settings.transport = Transport::Com;
        f->settings.serverName = dir.path();
        f->settings.alias = QStringLiteral("Portela-till");
        f->db = std::make_unique<store::Database>(f->settings);
        f->db->open();
        return f;
    }
};

double seconds(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The journal's own row of a receipt, bare.
void insertJournalRow(FloorConnection &file, const till::Receipt &receipt, int number)
{
    file.exec(file.statement(QStringLiteral("INSERT INTO till_journal (till, number, token, sold_at, payment, seller_number, "
                                            "seller_name, customer, receipt_rows) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
              {1, number, receipt.token(), QDateTime::currentDateTime().toString(Qt::ISODateWithMs), 0, QStringLiteral("1"),
               QStringLiteral("Anna"), QStringLiteral("{}"), QStringLiteral("[]")});
}

void BM_OfflineSave(benchmark::State &state)
{
    JournalFile kept, bare;
    const std::unique_ptr<BenchDatabase> floorFile = bare.asBenchDatabase();
    FloorConnection floor(*floorFile);
    floor.run(QStringLiteral("PRAGMA synchronous=FULL"));
    const till::ReceiptCustomer customer = ExampleCustomer();
    double floorTotal = 0, keptTotal = 0;
    int n = 0;
    for (auto _ : state) {
        const till::Receipt receipt = ExampleReceipt();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kept.journal->keep({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"),
                                                     customer, QDateTime::currentDateTime()},
                                                    0));
        const double keptTime = seconds(start);
        state.SetIterationTime(keptTime);
        keptTotal += keptTime;

        const till::Receipt same = ExampleReceipt();
        start = std::chrono::steady_clock::now();
        SaveFloorReceipt(floor, 1, same, [&](int number) { insertJournalRow(floor, same, number); });
        floorTotal += seconds(start);
        ++n;
    }
    if (n > 0) {
        state.counters["floor_us"] = floorTotal / n * 1e6;
        state.counters["ratio"] = keptTotal / floorTotal;
    }
}

void BM_OnlineSave(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return;
    const std::unique_ptr<BenchDatabase> server = MakeBenchDatabase(EngineOf(state));
    AddVatCodes(*server->db);
    JournalFile kept, bare;
    till::Till till(*server->db, kept.journal.get(), 1);
    till::ReceiptSaver alone(*server->db, 3);
    FloorConnection serverFloor(*server);
    const std::unique_ptr<BenchDatabase> bareFile = bare.asBenchDatabase();
    FloorConnection fileFloor(*bareFile);
    fileFloor.run(QStringLiteral("PRAGMA synchronous=FULL"));
    const till::ReceiptCustomer customer = ExampleCustomer();
    double floorTotal = 0, tillTotal = 0, aloneTotal = 0;
    int n = 0;
    for (auto _ : state) {
        const till::Receipt receipt = ExampleReceipt();
        auto start = std::chrono::steady_clock::now();
        const till::Till::Result sold = till.sell({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer,
                                                   QDateTime::currentDateTime()});
        const double tillTime = seconds(start);
        if (sold.outcome != till::Till::Outcome::Stored) {
            state.SkipWithError("a receipt was not stored online");
            return;
        }
        state.SetIterationTime(tillTime);
        tillTotal += tillTime;

        const till::Receipt same = ExampleReceipt();
        start = std::chrono::steady_clock::now();
        SaveFloorReceipt(serverFloor, 2, same, [&](int) {
            SaveFloorReceipt(fileFloor, 2, same, [&](int number) { insertJournalRow(fileFloor, same, number); });
        });
        floorTotal += seconds(start);

        const till::Receipt third = ExampleReceipt();
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(alone.LisaaKuitti(third, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer,
                                                   QDateTime::currentDateTime()));
        aloneTotal += seconds(start);
        ++n;
    }
    if (n > 0) {
        state.counters["floor_us"] = floorTotal / n * 1e6;
        state.counters["no_journal_us"] = aloneTotal / n * 1e6;
        state.counters["ratio"] = tillTotal / floorTotal;
    }
    state.SetLabel(EngineOf(state));
}

void BM_OfflineSync(benchmark::State &state)
{
    if (!EngineAvailable(state))
        return;
    constexpr int kReceipts = 10'000;
    for (auto _ : state) {
        const std::unique_ptr<BenchDatabase> server = MakeBenchDatabase(EngineOf(state));
        AddVatCodes(*server->db);
        JournalFile file;
        // Filling is not measured; its commits need not reach the disk.
        file.journal->db().exec(QStringLiteral("PRAGMA synchronous=OFF"));
        const till::ReceiptCustomer customer = ExampleCustomer();
        for (int i = 0; i < kReceipts; ++i) {
            const till::Receipt receipt = ExampleReceipt(3);
            file.journal->keep({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), customer,
                                QDateTime::currentDateTime()},
                               0);
        }
        file.journal->db().exec(QStringLiteral("PRAGMA synchronous=FULL"));

        auto start = std::chrono::steady_clock::now();
        const till::SyncOutcome outcome = till::SyncJournal(*file.journal, *server->db);
        const double synced = seconds(start);
        if (outcome.stored != kReceipts) {
            state.SkipWithError("not every receipt was stored");
            return;
        }
        state.SetIterationTime(synced);

        const std::unique_ptr<BenchDatabase> bare = MakeBenchDatabase(EngineOf(state));
        FloorConnection floor(*bare);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kReceipts; ++i)
            SaveFloorReceipt(floor, 1, ExampleReceipt(3));
        const double floorTime = seconds(start);
        state.counters["floor_s"] = floorTime;
        state.counters["ratio"] = synced / floorTime;
        state.SetLabel(EngineOf(state) + ", 10,000 receipts");
    }
}

} // namespace

BENCHMARK(BM_OfflineSave)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_OnlineSave)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_OfflineSync)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();

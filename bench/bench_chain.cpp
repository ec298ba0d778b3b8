// What the receipt chain costs, each measured in the same run:
//
// - BM_ChainedSave: a 20-row receipt with a customer and a seller sold by a till that signs its
//   chain, and, in turns with it, the same receipt sold by a till that does not. Argument 0 is
//   the engine; argument 1 is 1 for the journal-first save (kept in the till's journal on the
//   disk inside the database's transaction that stores it) and 0 for the embedded file's own
//   save. Counters: the save without the chain, the ratio of the mean times and that of the
//   median times (goal: within 1.05).
// - BM_VerifyYear: `vadov-admin verify` over one till's year of receipts (1,000,000 on both
//   engines, three rows each), the entries and the stored rows of every receipt compared.
//   Counters: entries a second (goal: at least 5,000 on one core) and the peak memory beyond
//   what the process held before (flat: the same at a tenth of the receipts).
#include "benchdb.h"
#include "receiptfloor.h"

#include "store/sql.h"
#include "till/chainverify.h"
#include "till/till.h"
#include "till/tilljournal.h"

#include <QDir>

#include <chrono>
#include <cstdio>
#include <vector>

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
    std::vector<double> chainedTimes, plainTimes;
    qint64 chainedWaits = 0;
    int n = 0;
    for (auto _ : state) {
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 waitsBefore = server->db->waits();
        auto start = std::chrono::steady_clock::now();
        const bool signedOne = chained.sell(customer, now);
        const double chainedTime = seconds(start);
        chainedWaits += server->db->waits() - waitsBefore;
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
        chainedTimes.push_back(chainedTime);
        plainTimes.push_back(plainTime);
        ++n;
    }
    if (n > 0) {
        state.counters["unchained_us"] = plainTotal / n * 1e6;
        state.counters["ratio"] = chainedTotal / plainTotal;
        // The file's flushes now and then take many times their usual time, in either save:
        // the medians compare the saves without them.
        state.counters["median_ratio"] = Median(chainedTimes) / Median(plainTimes);
        state.counters["waits_per_save"] = static_cast<double>(chainedWaits) / n;
    }
    state.SetLabel(EngineOf(state) + (journaled ? ", journal first" : ", embedded"));
}

// The local moment of receipt `i` of a year of `receipts`: evenly over the days, from 8:00.
QDateTime momentOf(int i, int receipts)
{
    const int perDay = std::max(1, receipts / 365);
    return QDateTime(QDate(2026, 1, 1).addDays(i / perDay), QTime(8, 0)).addSecs(i % perDay * 43200 / perDay);
}

// The rows of a table that one receipt of till 2 holds, as stored, with the table's columns.
struct TemplateRows {
    QStringList columns;
    QList<QVariantList> rows;
    int till = 0, number = 0, day = -1, time = -1;
};
TemplateRows templateRows(store::Database &db, const QString &table, bool withMoment)
{
    const store::TableDef &t = *store::FindTable(table);
    TemplateRows r;
    for (const store::FieldDef &f : t.fields)
        r.columns.append(store::ColumnSql(f));
    r.till = t.fieldIndex(QStringLiteral("KassaNo"));
    r.number = t.fieldIndex(QStringLiteral("KNro"));
    if (withMoment) {
        r.day = t.fieldIndex(QStringLiteral("KPvm"));
        r.time = t.fieldIndex(QStringLiteral("KKlo"));
    }
    auto q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 2").arg(r.columns.join(QLatin1Char(',')), store::TableSql(t),
                                                                         store::KeyColumnSql(t.fields[r.till])));
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < r.columns.size(); ++c)
            row.append(q.value(c));
        r.rows.append(row);
    }
    return r;
}

// A year of one till's receipts (three rows each, a customer), at the size of a busy
// facility. One receipt is sold by a till (till 2, without a chain); every receipt of the
// year copies its rows under its own number and moment, and the year's chain is signed
// entry by entry with a key of its own, as the till signs it, and stored in large batches.
void fillYear(store::Database &db, const QTemporaryDir &dir, int receipts)
{
    const store::Engine engine = db.engine();
    till::Till sample(db, nullptr, 2);
    till::SavedReceipt saved = sample.sell({2, ExampleReceipt(3), till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"),
                                            ExampleCustomer(), momentOf(0, receipts)})
                                   .saved;
    const store::TableDef &rowsTable = *store::FindTable(QStringLiteral("KASKUITT"));
    for (const auto &[table, withMoment] : {std::pair{QStringLiteral("KASKUITT"), true}, std::pair{QStringLiteral("KASASI"), false}}) {
        const TemplateRows t = templateRows(db, table, withMoment);
        const int each = static_cast<int>(t.rows.size());
        InsertRows(db, table, t.columns, receipts * each, [&](int n) {
            const int i = n / each;
            QVariantList v = t.rows[n % each];
            v[t.till] = 1;
            v[t.number] = i + 1;
            if (withMoment) {
                const QDateTime at = momentOf(i, receipts);
                v[t.day] = store::ToStorage(rowsTable.fields[t.day], at.date(), engine);
                v[t.time] = store::ToStorage(rowsTable.fields[t.time], at.time(), engine);
            }
            return v;
        });
    }

    const till::TillKey key = till::TillKey::Make(QDir(dir.path()).filePath(QStringLiteral("year.key")));
    QByteArray prev = till::ZeroHash();
    till::ChainTotals totals;
    saved.till = 1;
    InsertRows(db, QStringLiteral("KASKETJU"),
               {QStringLiteral("\"kassano\""), QStringLiteral("\"seq\""), QStringLiteral("\"laji\""), QStringLiteral("\"knro\""),
                QStringLiteral("\"tavut\""), QStringLiteral("\"allekirjoitus\""), QStringLiteral("\"tiiviste\"")},
               receipts + 1, [&](int n) {
                   till::ChainContent c;
                   if (n == 0) {
                       c.kind = till::ChainKind::Start;
                       c.till = 1;
                       c.key = key.publicKey();
                       const QDateTime at = momentOf(0, receipts);
                       c.moment = at.toUTC();
                       c.offsetMinutes = at.offsetFromUtc() / 60;
                   } else {
                       saved.number = n;
                       saved.date = momentOf(n - 1, receipts).date();
                       saved.time = momentOf(n - 1, receipts).time();
                       c = till::ReceiptContent(saved, key.publicKey());
                       totals = {totals.gross + c.total, totals.absoluteGross + std::llabs(c.total), totals.count + 1};
                   }
                   c.seq = n + 1;
                   c.prev = prev;
                   c.totals = totals;
                   const QByteArray bytes = till::CanonicalBytes(c);
                   const QByteArray signature = key.sign(bytes);
                   prev = till::EntryHash(bytes, signature);
                   return QVariantList{1, n + 1, static_cast<int>(c.kind), c.kind == till::ChainKind::Receipt ? c.number : 0, bytes, signature,
                                       QString::fromLatin1(prev)};
               });
    InsertRows(db, QStringLiteral("KASAVAIN"),
               {QStringLiteral("\"kassano\""), QStringLiteral("\"seq\""), QStringLiteral("\"avain\""), QStringLiteral("\"rekisteroity\"")}, 1,
               [&](int) {
                   return QVariantList{1, 1, QString::fromLatin1(key.publicKey()),
                                       store::ToStorage(store::FindTable(QStringLiteral("KASAVAIN"))->fields[3], QDateTime::currentDateTime(), engine)};
               });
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
            for (const QString &line : till::VerifySummary(report))
                std::fprintf(stderr, "%s\n", qPrintable(line));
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

BENCHMARK(BM_ChainedSave)->Args({0, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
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

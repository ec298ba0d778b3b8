// A failover as a till meets it, on a primary with a synchronous standby made for each run:
//
// - BM_FailoverToFirstReceipt: from the primary's death (kill -9) to the first receipt the
//   till stores on the promoted standby, less the time the promotion itself takes: what the
//   workstation adds to the server's own failover (noticing the lost connection, finding the
//   server that takes writes, the save).
#include "benchdb.h"

#include "support/replicatedpair.h"

#include "till/receiptsaver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

using namespace vadov;

namespace {

till::Receipt coffee()
{
    till::Receipt receipt;
    receipt.addRow(till::MakeRow(QStringLiteral("3001"), QStringLiteral("Kahvi"), 1, 2.5, QStringLiteral("14"), 14));
    return receipt;
}

void BM_FailoverToFirstReceipt(benchmark::State &state)
{
    if (!test::ReplicatedPair::Available()) {
        state.SkipWithError("no PostgreSQL server binaries");
        return;
    }
    for (auto _ : state) {
        test::ReplicatedPair pair;
        if (!pair.start()) {
            state.SkipWithError("the pair did not start");
            return;
        }
        {
            store::Database admin(pair.server(QStringLiteral("postgres"), false));
            admin.open();
            admin.exec(QStringLiteral("CREATE DATABASE failover"));
        }
        store::Database db(pair.server(QStringLiteral("failover"), true));
        db.open();
        db.ensureSchema();
        till::ReceiptSaver saver(db, 1);
        saver.LisaaKuitti(coffee(), till::PaymentType::Cash, QStringLiteral("1"), QString(), {}, QDateTime::currentDateTime());

        QElapsedTimer sinceDeath;
        pair.kill();
        sinceDeath.start();
        QElapsedTimer promotion;
        promotion.start();
        pair.promote();
        const qint64 promoting = promotion.nsecsElapsed();
        const till::Receipt next = coffee();
        for (int attempt = 0;; ++attempt) {
            try {
                saver.LisaaKuitti(next, till::PaymentType::Cash, QStringLiteral("1"), QString(), {}, QDateTime::currentDateTime());
                break;
            } catch (const Error &) {
                if (attempt > 1000) {
                    state.SkipWithError("no receipt stored after the failover");
                    return;
                }
            }
        }
        state.SetIterationTime(static_cast<double>(sinceDeath.nsecsElapsed() - promoting) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_FailoverToFirstReceipt)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunBenchmarks(argc, argv, [] {});
}

// A failover as a till meets it, on a primary with a synchronous standby made for each run:
//
// - BM_FailoverToFirstReceipt: from the primary's death (kill -9) to the first receipt the
//   till stores on the promoted standby, less the time the promotion itself takes: what the
//   workstation adds to the server's own failover (noticing the lost connection, finding the
//   server that takes writes, the save).
#include "benchdb.h"

#include "till/receiptsaver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

using namespace vadov;

namespace {

bool pair(const QString &command, const QString &dir)
{
    QProcess script;
    script.start(QStringLiteral(VADOV_PGPAIR), {command, dir});
    return script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

void readPairEnvironment(const QString &dir)
{
    QFile file(QDir(dir).filePath(QStringLiteral("env")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray text = line.trimmed().mid(line.startsWith("export ") ? 7 : 0);
        const qsizetype equals = text.indexOf('=');
        if (equals > 0)
            qputenv(text.left(equals).constData(), text.mid(equals + 1));
    }
}

till::Receipt coffee()
{
    till::Receipt receipt;
    receipt.addRow(till::MakeRow(QStringLiteral("3001"), QStringLiteral("Kahvi"), 1, 2.5, QStringLiteral("14"), 14));
    return receipt;
}

void BM_FailoverToFirstReceipt(benchmark::State &state)
{
    if (QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        state.SkipWithError("no PostgreSQL server binaries");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir base(QDir::tempPath() + QStringLiteral("/vadov-failover-XXXXXX"));
        if (!pair(QStringLiteral("start"), base.path())) {
            state.SkipWithError("the pair did not start");
            return;
        }
        readPairEnvironment(base.path());
        {
            store::ConnectionSettings server = bench::PairSettings(QStringLiteral("postgres"));
            server.standbys.clear();
            store::Database admin(server);
            admin.open();
            admin.exec(QStringLiteral("CREATE DATABASE failover"));
        }
        store::Database db(bench::PairSettings(QStringLiteral("failover")));
        db.open();
        db.ensureSchema();
        till::ReceiptSaver saver(db, 1);
        saver.LisaaKuitti(coffee(), till::PaymentType::Cash, QStringLiteral("1"), QString(), {}, QDateTime::currentDateTime());

        QElapsedTimer sinceDeath;
        pair(QStringLiteral("kill"), base.path());
        sinceDeath.start();
        QElapsedTimer promotion;
        promotion.start();
        pair(QStringLiteral("promote"), base.path());
        const qint64 promoting = promotion.nsecsElapsed();
        const till::Receipt next = coffee();
        for (int attempt = 0;; ++attempt) {
            try {
                saver.LisaaKuitti(next, till::PaymentType::Cash, QStringLiteral("1"), QString(), {}, QDateTime::currentDateTime());
                break;
            } catch (const Error &) {
                if (attempt > 1000) {
                    state.SkipWithError("no receipt stored after the failover");
                    pair(QStringLiteral("stop"), base.path());
                    return;
                }
            }
        }
        state.SetIterationTime(static_cast<double>(sinceDeath.nsecsElapsed() - promoting) / 1e9);
        pair(QStringLiteral("stop"), base.path());
    }
}

} // namespace

BENCHMARK(BM_FailoverToFirstReceipt)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunBenchmarks(argc, argv, [] {});
}

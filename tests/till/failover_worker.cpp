// A till that sells on through a failover: saves a number of one-row receipts for one till on
// a replicated server (its primary and standby from the VADOV_PAIR_* variables), signing its
// receipt chain, and prints the number each receipt was stored under. A save that fails is
// tried again with the same sale, as the cashier presses the same button again, until a
// server takes it.
//   failover_worker DATABASE TILL COUNT
#include "support/replicatedpair.h"

#include "till/till.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace vadov;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    store::ConnectionSettings settings = test::PairServer(QProcessEnvironment::systemEnvironment(), args[1], true);
    settings.connectTimeoutSeconds = 2;
    settings.lockTimeoutSeconds = 30;
    const int till = args[2].toInt();
    const int count = args[3].toInt();
    // The cashier's pace between sales, so that a failover meets the till in mid-selling.
    const int pause = qEnvironmentVariableIntValue("VADOV_TILL_PAUSE_MS");
    try {
        store::Database db(settings);
        db.open();
        const QTemporaryDir keyFolder;
        till::Till seller(db, nullptr, till);
        seller.setChain(std::make_shared<till::ChainWriter>(keyFolder.filePath(QStringLiteral("Portela-till.key"))));
        for (int i = 0; i < count; ++i) {
            if (pause > 0)
                QThread::msleep(static_cast<unsigned long>(pause));
            till::Receipt receipt; // a sale of its own each time, kept while it is tried again
            receipt.addRow(till::MakeRow(QStringLiteral("3001"), QStringLiteral("Kahvi"), 1, 2.5, QStringLiteral("14"), 14));
            const QDeadlineTimer patience(240000);
            for (;;) {
                try {
                    const auto saved = seller.sell({till, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"),
                                                    {}, QDateTime::currentDateTime()})
                                           .saved;
                    std::printf("%d\n", saved.number);
                    std::fflush(stdout);
                    break;
                } catch (const Error &e) {
                    std::fprintf(stderr, "not stored: %s\n", e.what());
                    if (patience.hasExpired())
                        throw;
                    QThread::msleep(100); // the cashier's pause before pressing again
                }
            }
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

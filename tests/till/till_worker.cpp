// Saves a number of one-row receipts for one till, as one workstation would, and prints the
// number each receipt was given. Used by the concurrent-saving test.
//   till_worker sqlite FOLDER ALIAS TILL COUNT
//   till_worker postgres - DATABASE TILL COUNT   (server from the VADOV_PG_* variables)
#include "support/testdatabase.h"

#include "till/receiptsaver.h"

#include <QCoreApplication>
#include <cstdio>

using namespace vadov;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    store::ConnectionSettings settings;
    if (args[1] == QLatin1String("sqlite")) {
        settings.transport = Transport::Com;
        settings.serverName = args[2];
        settings.alias = args[3];
    } else {
        settings = test::TestDatabase::serverSettings(args[3]);
    }
    settings.lockTimeoutSeconds = 30;
    try {
        store::Database db(settings);
        db.open();
        till::ReceiptSaver saver(db, args[4].toInt());
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            till::Receipt receipt; // a sale of its own each time
            receipt.addRow(till::MakeRow(QStringLiteral("3001"), QStringLiteral("Kahvi"), 1, 2.5, QStringLiteral("14"), 14));
            const auto saved = saver.LisaaKuitti(receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"),
                                                 {}, QDateTime::currentDateTime());
            std::printf("%d\n", saved.number);
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

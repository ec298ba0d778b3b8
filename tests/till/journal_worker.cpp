// A till's journal at work, to be killed at any moment:
//   journal_worker keep JOURNAL COUNT         keeps COUNT two-row receipts of till 1 in the
//                                             journal, printing "kept TOKEN NUMBER" after each
//   journal_worker sync JOURNAL sqlite DIR    stores the journal's waiting receipts in the
//   journal_worker sync JOURNAL postgres NAME database, printing "stored N" after each
#include "support/testdatabase.h"

#include "till/journalsync.h"
#include "till/tilljournal.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vadov;

namespace {

int keep(till::TillJournal &journal, int count)
{
    for (int i = 0; i < count; ++i) {
        till::Receipt receipt;
        receipt.addRow(till::MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 1 + i % 3, 6.5, QStringLiteral("10"), 10));
        receipt.addRow(till::MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1, 9.9, QStringLiteral("24"), 24));
        const till::SavedReceipt saved =
            journal.keep({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), {}, QDateTime::currentDateTime()}, 0);
        std::printf("kept %s %d\n", qPrintable(receipt.token()), saved.number);
        std::fflush(stdout);
    }
    return 0;
}

int sync(till::TillJournal &journal, const QString &engine, const QString &where)
{
    store::ConnectionSettings settings;
    if (engine == QLatin1String("sqlite")) {
        settings.transport = Transport::Com;
        settings.alias = QStringLiteral("TEST");
        settings.serverName = where;
    } else {
        settings = test::TestDatabase::serverSettings(where);
    }
    store::Database server(settings);
    server.open();
    const till::SyncOutcome outcome = till::SyncJournal(journal, server, [](int done, int) {
        std::printf("stored %d\n", done);
        std::fflush(stdout);
        return true;
    });
    if (!outcome.stop.isEmpty() || outcome.serverAway) {
        std::fprintf(stderr, "stopped: %s\n", qPrintable(outcome.stop));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("keep")) {
            till::TillJournal journal(args[2]);
            return keep(journal, args[3].toInt());
        }
        if (args.size() == 5 && args[1] == QLatin1String("sync")) {
            till::TillJournal journal(args[2]);
            return sync(journal, args[3], args[4]);
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}

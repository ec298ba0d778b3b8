// A till's journal at work, to be killed at any moment:
//   journal_worker keep JOURNAL COUNT         keeps COUNT two-row receipts of till 1 in the
//                                             journal, printing "kept TOKEN NUMBER" after each
//   journal_worker sync JOURNAL sqlite DIR    stores the journal's waiting receipts in the
//   journal_worker sync JOURNAL postgres NAME database, printing "stored N" after each
//   journal_worker sell JOURNAL ENGINE WHERE COUNT [STEP AT]
//                                             sells COUNT receipts of till 1 as the till does,
//                                             online while the database answers: first prints
//                                             "due TOKEN NUMBER" for each slip left unprinted,
//                                             then "printed TOKEN NUMBER" for each sale; with
//                                             STEP (rows, journalled, committed, printed) the
//                                             process kills itself there in sale number AT
#include "support/testdatabase.h"

#include "till/till.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace vadov;

namespace {

till::Receipt twoRows(int i)
{
    till::Receipt receipt;
    receipt.addRow(till::MakeRow(QStringLiteral("1001"), QStringLiteral("Uinti aikuinen"), 1 + i % 3, 6.5, QStringLiteral("10"), 10));
    receipt.addRow(till::MakeRow(QStringLiteral("5001"), QStringLiteral("Uimalasit"), 1, 9.9, QStringLiteral("24"), 24));
    return receipt;
}

void say(const char *what, const QString &token, int number)
{
    std::printf("%s %s %d\n", what, qPrintable(token), number);
    std::fflush(stdout);
}

// As a power cut would: nothing of this process runs on.
[[noreturn]] void die()
{
    std::raise(SIGKILL);
    std::abort();
}

// The till's key beside its journal, as the workstation keeps it beside its settings.
QString keyPathOf(const till::TillJournal &journal)
{
    return QString(journal.path()).replace(QStringLiteral(".db"), QStringLiteral(".key"));
}

int keep(till::TillJournal &journal, int count)
{
    till::ChainWriter chain(keyPathOf(journal));
    for (int i = 0; i < count; ++i) {
        const till::Receipt receipt = twoRows(i);
        const till::SavedReceipt saved =
            journal.keep({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), {}, QDateTime::currentDateTime()}, 0, nullptr, &chain);
        say("kept", receipt.token(), saved.number);
    }
    return 0;
}

store::ConnectionSettings serverOf(const QString &engine, const QString &where)
{
    store::ConnectionSettings settings;
    if (engine == QLatin1String("sqlite")) {
        settings.transport = Transport::Com;
        settings.alias = QStringLiteral("TEST");
        settings.serverName = where;
    } else {
        settings = test::TestDatabase::serverSettings(where);
        settings.connectTimeoutSeconds = 2;
    }
    settings.lockTimeoutSeconds = 30;
    return settings;
}

int sync(till::TillJournal &journal, const QString &engine, const QString &where)
{
    store::Database server(serverOf(engine, where));
    server.open();
    till::Till till(server, &journal, 1);
    const till::SyncOutcome outcome = till.synchronise([](int done, int) {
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

int sell(till::TillJournal &journal, const QString &engine, const QString &where, int count, const QString &dieStep, int dieAt)
{
    store::Database server(serverOf(engine, where));
    try {
        server.open();
    } catch (const store::DbError &) {
        if (!server.reachLater())
            throw;
    }
    till::Till till(server, &journal, 1);
    till.setChain(std::make_shared<till::ChainWriter>(keyPathOf(journal)));
    till.askJournal = [] { return true; };
    for (const till::TillJournal::Entry &due : till.slipsDue()) {
        say("due", due.token, due.number);
        till.printed(due.token);
    }
    static const char *const kSteps[] = {"rows", "journalled", "committed"};
    int sale = 0;
    till.setStepHook([&](till::Till::Step step) {
        if (sale == dieAt && dieStep == QLatin1String(kSteps[static_cast<int>(step)]))
            die();
    });
    for (sale = 1; sale <= count; ++sale) {
        const till::Receipt receipt = twoRows(sale);
        const till::Till::Result result =
            till.sell({1, receipt, till::PaymentType::Cash, QStringLiteral("1"), QStringLiteral("Anna"), {}, QDateTime::currentDateTime(), true});
        if (result.outcome == till::Till::Outcome::Declined)
            return 1;
        say("printed", receipt.token(), result.saved.number);
        if (sale == dieAt && dieStep == QLatin1String("printed"))
            die();
        till.printed(receipt.token());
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
        if ((args.size() == 6 || args.size() == 8) && args[1] == QLatin1String("sell")) {
            till::TillJournal journal(args[2]);
            return sell(journal, args[3], args[4], args[5].toInt(), args.value(6), args.value(7).toInt());
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}

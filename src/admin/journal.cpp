#include "journal.h"

#include "till/till.h"
#include "till/tilljournal.h"

#include "core/money.h"
#include "store/lookups.h"

#include <QFileInfo>

#include <set>

namespace vadov::admin {

namespace {

QString stateName(till::TillJournal::State state)
{
    switch (state) {
    case till::TillJournal::State::Waiting: return QStringLiteral("waiting");
    case till::TillJournal::State::Stored: return QStringLiteral("stored");
    case till::TillJournal::State::Refused: return QStringLiteral("refused");
    case till::TillJournal::State::Retry: return QStringLiteral("to retry");
    }
    return QString();
}

double totalOf(const till::TillJournal::Entry &entry)
{
    double total = 0;
    for (const till::ReceiptRow &row : entry.rows)
        total += row.total;
    return till::CashRound(RoundCents(total));
}

int show(till::TillJournal &journal, QTextStream &out)
{
    const auto made = journal.copyMade();
    out << "Journal: " << journal.path() << Qt::endl
        << "Copy made: " << (made ? made->toString(QStringLiteral("d.M.yyyy H:mm:ss")) : QStringLiteral("never")) << Qt::endl;
    const QList<till::TillJournal::Entry> entries = journal.entries(false);
    std::set<int> tills;
    int open = 0, slipsDue = 0;
    for (const till::TillJournal::Entry &e : entries) {
        tills.insert(e.till);
        if (e.state != till::TillJournal::State::Stored)
            ++open;
        if (e.slipDue)
            ++slipsDue;
    }
    for (const int till : tills)
        out << "Till " << till << ": numbering last seen in the database at " << journal.lastServerNumber(till) << Qt::endl;
    out << "Receipts: " << entries.size() << ", not stored: " << open << Qt::endl;
    if (slipsDue > 0)
        out << "Slips never printed (offered when the till opens): " << slipsDue << Qt::endl;
    for (const till::TillJournal::Entry &e : entries) {
        if (e.state == till::TillJournal::State::Stored)
            continue;
        out << QStringLiteral("  till %1 number %2%3  %4  %5  %6")
                   .arg(e.till)
                   .arg(e.number)
                   .arg(e.printedNumber > 0 ? QStringLiteral(" (printed as %1)").arg(e.printedNumber) : QString())
                   .arg(e.soldAt.toString(QStringLiteral("d.M.yyyy H:mm:ss")))
                   .arg(totalOf(e), 0, 'f', 2)
                   .arg(stateName(e.state))
            << Qt::endl;
        if (!e.reason.isEmpty())
            out << "    " << e.reason << Qt::endl;
    }
    return 0;
}

int synchronise(till::TillJournal &journal, const store::ConnectionSettings &server, QTextStream &out)
{
    store::Database db(server);
    db.open();
    // Every till's receipts that wait: the journal of a workstation holds its own till's.
    const till::SyncOutcome outcome = till::Till(db, &journal, 0).synchronise();
    out << "Stored: " << outcome.stored << ", found stored before: " << outcome.storedBefore << ", refused: " << outcome.refused
        << ", still waiting: " << outcome.pending << Qt::endl;
    if (!outcome.stop.isEmpty())
        out << outcome.stop << Qt::endl;
    if (outcome.serverAway)
        out << store::Database::NoConnectionText() << Qt::endl;
    return outcome.stop.isEmpty() && !outcome.serverAway ? 0 : 5;
}

int renumber(till::TillJournal &journal, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out)
{
    std::set<int> tills;
    for (const till::TillJournal::Entry &e : journal.entries(true))
        if (e.state == till::TillJournal::State::Waiting)
            tills.insert(e.till);
    int till = 0;
    if (!args.isEmpty()) {
        bool ok = false;
        till = args.first().toInt(&ok);
        if (!ok || till < 1)
            throw Error(QStringLiteral("Not a till number: %1").arg(args.first()));
    } else if (tills.size() == 1) {
        till = *tills.begin();
    } else if (tills.empty()) {
        out << "No receipt waits: nothing to renumber." << Qt::endl;
        return 0;
    } else {
        throw Error(QStringLiteral("Receipts of several tills wait: name the till."));
    }
    store::Database db(server);
    db.open();
    const int counter = store::ReceiptCounter(db, till);
    const int renumbered = journal.renumber(till, counter);
    out << "Till " << till << ": the database's numbering stands at " << counter << "; " << renumbered << " receipts renumbered:" << Qt::endl;
    for (const till::TillJournal::Entry &e : journal.entries(true)) {
        if (e.till == till && e.state == till::TillJournal::State::Waiting)
            out << QStringLiteral("  printed %1 -> stored as %2").arg(e.printedNumber).arg(e.number) << Qt::endl;
    }
    return synchronise(journal, server, out);
}

} // namespace

int Journal(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out)
{
    if (!QFileInfo::exists(journalPath)) {
        out << "No journal: " << journalPath << Qt::endl;
        return 0;
    }
    till::TillJournal journal(journalPath);
    const QString what = args.value(0);
    if (what.isEmpty())
        return show(journal, out);
    if (what == QLatin1String("sync"))
        return synchronise(journal, server, out);
    if (what == QLatin1String("retry")) {
        out << "To store again: " << journal.retryRefused() << Qt::endl;
        return synchronise(journal, server, out);
    }
    if (what == QLatin1String("renumber"))
        return renumber(journal, server, args.mid(1), out);
    throw Error(QStringLiteral("Unknown journal command %1").arg(what));
}

} // namespace vadov::admin

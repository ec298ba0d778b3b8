#include "journalsync.h"

#include "receiptchain.h"

#include "store/lookups.h"

namespace vadov::till {

QString NumberTakenText(int till, int number, int counter)
{
    return QStringLiteral("Kassan %1 kuittinumerot ovat edenneet tietokannassa muualla (numero nyt %3): jonon kuittia %2 "
                          "ei talletettu. Jono säilytetään sellaisenaan; ratkaise ristiriita komennolla "
                          "\"vadov-admin journal renumber\".")
        .arg(till)
        .arg(number)
        .arg(counter);
}

namespace {

constexpr qsizetype kMarkBatch = 100;

// A refused receipt keeps its number: the till's counter passes it, so the receipts after it
// go on under theirs. False when the number is no longer the till's next one.
bool keepNumberFree(store::Database &server, int till, int number)
{
    store::Transaction transaction(server);
    if (!store::ClaimReceiptNumber(server, till, number))
        return false;
    transaction.commit();
    return true;
}

} // namespace

SyncOutcome SyncJournal(TillJournal &journal, store::Database &server, const std::function<bool(int, int)> &progress)
{
    SyncOutcome outcome;
    const QList<TillJournal::Entry> pending = journal.entries(true);
    // A receipt stored is marked so in the journal a batch at a time: a mark lost with a crash
    // or a failure costs nothing, since the next synchronisation finds the receipt's token stored.
    QList<QPair<qint64, int>> stored;
    const auto markStored = [&] {
        journal.markStored(stored);
        stored.clear();
    };
    const auto ended = [&] {
        markStored();
        outcome.pending = journal.pendingCount();
        return outcome;
    };
    const auto serverAway = [&] {
        outcome.serverAway = true;
        return ended();
    };
    int done = 0;
    for (const TillJournal::Entry &entry : pending) {
        const Receipt receipt = Receipt::Restored(entry.token, entry.rows);
        ReceiptSaver saver(server, entry.till);
        const bool reserved = entry.state == TillJournal::State::Retry;
        try {
            // Nothing is printed now: the VAT breakdown is not needed.
            SavedReceipt saved = saver.Prepare(receipt, entry.payment, entry.sellerNumber, entry.sellerName, entry.customer, entry.soldAt, false);
            saved.number = entry.number;
            // The receipt's chain entry, and those before it, are stored with it.
            const std::optional<ChainEntry> chained = ChainEntryOf(journal.db(), entry.till, entry.number);
            // Checked before the number is claimed, so that another chain of this till in the
            // database is said as such; stored in the receipt's transaction.
            const ChainEntries toPush =
                chained ? ChainToPush(journal.db(), server, entry.till, chained->seq) : ChainEntries();
            const auto withChain = [&] { StoreChainEntries(server, toPush); };
            const ReceiptSaver::JournaledResult result = saver.StoreJournaled(receipt, saved, reserved, withChain);
            switch (result.outcome) {
            case ReceiptSaver::Journaled::Stored:
                stored.append({entry.id, result.number});
                ++outcome.stored;
                break;
            case ReceiptSaver::Journaled::StoredBefore:
                stored.append({entry.id, result.number});
                ++outcome.storedBefore;
                break;
            case ReceiptSaver::Journaled::NumberTaken: {
                const int counter = store::ReceiptCounter(server, entry.till);
                if (reserved) {
                    journal.markRefused(entry.id, QStringLiteral("Numero %1 on jo käytetty (numero nyt %2).").arg(entry.number).arg(counter));
                    ++outcome.refused;
                    break;
                }
                outcome.stop = NumberTakenText(entry.till, entry.number, counter);
                journal.markBlocked(entry.id, outcome.stop);
                return ended();
            }
            }
        } catch (const store::ConnectionError &) {
            return serverAway();
        } catch (const ChainRefused &e) {
            // Another chain of this till in the database: a numbering conflict of its own kind,
            // which stops synchronisation the same way.
            outcome.stop = e.message();
            journal.markBlocked(entry.id, outcome.stop);
            return ended();
        } catch (const Error &e) {
            // Refused by the database: kept with the reason, its number kept free.
            journal.markRefused(entry.id, e.message());
            ++outcome.refused;
            try {
                if (!reserved && !keepNumberFree(server, entry.till, entry.number)) {
                    outcome.stop = NumberTakenText(entry.till, entry.number, store::ReceiptCounter(server, entry.till));
                    return ended();
                }
            } catch (const store::ConnectionError &) {
                return serverAway();
            }
        }
        ++done;
        if (stored.size() >= kMarkBatch)
            markStored();
        if (progress && !progress(done, static_cast<int>(pending.size())))
            return ended();
    }
    // Entries after the last receipt stored (those of receipts the database refused) follow.
    QList<int> tills;
    for (const TillJournal::Entry &entry : pending) {
        if (!tills.contains(entry.till))
            tills.append(entry.till);
    }
    for (const int till : std::as_const(tills)) {
        try {
            store::Transaction transaction(server);
            PushChain(journal.db(), server, till);
            transaction.commit();
        } catch (const store::ConnectionError &) {
            return serverAway();
        } catch (const ChainRefused &e) {
            outcome.stop = e.message();
            return ended();
        }
    }
    return ended();
}

} // namespace vadov::till

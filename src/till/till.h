#pragma once

#include "journalsync.h"
#include "receiptchain.h"
#include "receiptsaver.h"
#include "tilljournal.h"

#include "store/database.h"

#include <functional>
#include <memory>
#include <optional>

namespace vadov::till {

// Where a till's receipts go and under which numbers. On the embedded file a receipt is
// stored in the database alone. On a database server every receipt is kept in the till's
// journal, on the disk, before the database's transaction that stores it commits: online the
// number comes from the database's counter inside that transaction and the journal records the
// receipt under it; while the database is away the journal gives the number and the receipt
// waits there to be stored. So a workstation killed at any moment leaves its journal knowing
// every number the database may hold for its till, and the receipt in flight is either found
// stored by its token or stored from the journal under its number.
class Till {
public:
    // `journal` is null on the embedded file.
    Till(store::Database &database, TillJournal *journal, int number);

    int number() const { return m_number; }
    TillJournal *journal() const { return m_journal; }

    enum class Outcome {
        Stored,   // in the database (and, on a server, marked so in the journal)
        Waiting,  // kept in the journal, to be stored by synchronisation
        Declined, // the database was away and the cashier did not want the journal: nothing kept
    };
    struct Result {
        SavedReceipt saved;
        Outcome outcome = Outcome::Declined;
    };

    // Keeps and stores one receipt. A receipt the database refuses (not a lost connection)
    // leaves nothing anywhere and the error is thrown (ReceiptStoredOtherwise among them).
    Result sell(const TillJournal::Sale &sale);
    // The receipt's slip is printed (or no longer wanted).
    void printed(const QString &token);
    // Receipts kept whose slips were never printed (the workstation ended between the two).
    QList<TillJournal::Entry> slipsDue();
    // The journal's waiting receipts stored in the database now.
    SyncOutcome synchronise(const std::function<bool(int, int)> &progress = {});

    // The database is away: receipts take the journal's numbers, and look-ups use the copy.
    bool away() const { return m_away; }
    void setAway(bool away);
    // Receipts of this till waiting in the journal: new ones follow them there.
    bool journalHoldsReceipts();

    // Asked before the first receipt takes a number from the journal after the database went
    // away; false keeps the receipt out of the journal.
    std::function<bool()> askJournal;
    // A receipt went to the journal to wait: synchronisation may store it.
    std::function<void()> receiptWaits;

    // Each receipt kept becomes an entry of the till's signed chain (none without a writer).
    void setChain(std::shared_ptr<ChainWriter> chain) { m_chain = std::move(chain); }
    ChainWriter *chain() const { return m_chain.get(); }

    // The steps of an online save, for the tests that end the program between them.
    enum class Step { RowsWritten, Journalled, Committed };
    void setStepHook(std::function<void(Step)> hook) { m_stepHook = std::move(hook); }

private:
    std::optional<Result> sellOnline(const TillJournal::Sale &sale);
    Result keepWaiting(const TillJournal::Sale &sale);
    void step(Step s)
    {
        if (m_stepHook)
            m_stepHook(s);
    }

    store::Database &m_database;
    TillJournal *m_journal;
    int m_number;
    bool m_away = false;
    bool m_journalAgreed = false; // the cashier said yes to the journal since the database went away
    int m_lastStored = 0;         // the till's last number stored in the database this session
    std::function<void(Step)> m_stepHook;
    std::shared_ptr<ChainWriter> m_chain;
};

} // namespace vadov::till

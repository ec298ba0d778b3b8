#include "till.h"

namespace vadov::till {

Till::Till(store::Database &database, TillJournal *journal, int number) : m_database(database), m_journal(journal), m_number(number) {}

void Till::setAway(bool away)
{
    if (!m_journal)
        return;
    m_away = away;
    if (!away)
        m_journalAgreed = false;
}

bool Till::journalHoldsReceipts()
{
    if (!m_journal)
        return false;
    try {
        return m_journal->pendingCount(m_number) > 0;
    } catch (const Error &) {
        return false; // a journal that cannot be read holds nothing to follow
    }
}

Till::Result Till::sell(const TillJournal::Sale &sale)
{
    if (!m_journal) {
        ReceiptSaver saver(m_database, m_number);
        std::function<void(const SavedReceipt &)> chained;
        // The entry is signed while the rows are written.
        std::optional<EntryAhead> ahead;
        if (m_chain) {
            saver.setNumbered([&](const SavedReceipt &numbered) { ahead = m_chain->signAhead(numbered); });
            chained = [&](const SavedReceipt &saved) { m_chain->append(m_database, saved, &m_database, ahead ? &*ahead : nullptr); };
        }
        return {saver.LisaaKuitti(sale.receipt, sale.payment, sale.sellerNumber, sale.sellerName, sale.customer, sale.now, chained),
                Outcome::Stored};
    }
    // While the journal holds receipts of this till, the next ones follow them there: their
    // numbers come before any the database would give now.
    if (!m_away && !journalHoldsReceipts()) {
        if (std::optional<Result> online = sellOnline(sale))
            return *online;
        // The database went away before the receipt was kept: it takes the journal's number.
        m_away = true;
    }
    if (m_away && !m_journalAgreed) {
        if (!askJournal || !askJournal())
            return {};
        m_journalAgreed = true;
    }
    return keepWaiting(sale);
}

std::optional<Till::Result> Till::sellOnline(const TillJournal::Sale &sale)
{
    const QString token = sale.receipt.token();
    bool kept = false;
    ReceiptSaver saver(m_database, m_number);
    // The database's head of the till's chain is read with the counter's advance.
    std::optional<PendingChainHead> storedHead;
    // The entry is signed while the rows are written and the sale kept in the journal.
    std::optional<EntryAhead> ahead;
    if (m_chain) {
        saver.setAhead([&] { storedHead.emplace(m_database, m_number); });
        saver.setNumbered([&](const SavedReceipt &numbered) { ahead = m_chain->signAhead(numbered); });
    }
    try {
        SavedReceipt saved = saver.LisaaKuitti(sale.receipt, sale.payment, sale.sellerNumber, sale.sellerName, sale.customer, sale.now,
                                               [&](const SavedReceipt &numbered) {
                                                   step(Step::RowsWritten);
                                                   m_journal->keep(sale, m_lastStored, &numbered, m_chain.get(), &m_database,
                                                                   ahead ? &*ahead : nullptr);
                                                   kept = true;
                                                   // The entry goes with the receipt, in its transaction.
                                                   if (m_chain)
                                                       PushChain(m_journal->db(), m_database, m_number,
                                                                 std::numeric_limits<qint32>::max(), storedHead ? &*storedHead : nullptr,
                                                                 &m_chain->appended());
                                                   step(Step::Journalled);
                                               });
        step(Step::Committed);
        m_lastStored = saved.number;
        // (A receipt found stored by its token before this save has no entry: nothing is marked.)
        m_journal->markStored(token, saved.number);
        return Result{saved, Outcome::Stored};
    } catch (const store::ConnectionError &) {
        const std::optional<TillJournal::Entry> entry = m_journal->entry(token);
        if (!entry)
            return std::nullopt;
        // The receipt was kept under the database's number and its commit's outcome is
        // unknown: it waits in the journal, where synchronisation finds it stored by its
        // token or stores it under that number.
        m_away = true;
        m_journalAgreed = true;
        if (receiptWaits)
            receiptWaits();
        return Result{m_journal->savedReceipt(*entry), Outcome::Waiting};
    } catch (const Error &) {
        // Refused by the database: the receipt never was, in the journal neither.
        if (kept)
            m_journal->forget(token);
        throw;
    }
}

Till::Result Till::keepWaiting(const TillJournal::Sale &sale)
{
    Result result{m_journal->keep(sale, m_lastStored, nullptr, m_chain.get()), Outcome::Waiting};
    result.outcome = result.saved.waiting ? Outcome::Waiting : Outcome::Stored;
    if (receiptWaits)
        receiptWaits();
    return result;
}

void Till::printed(const QString &token)
{
    if (m_journal)
        m_journal->markPrinted(token);
}

QList<TillJournal::Entry> Till::slipsDue()
{
    return m_journal ? m_journal->slipsDue(m_number) : QList<TillJournal::Entry>();
}

SyncOutcome Till::synchronise(const std::function<bool(int, int)> &progress)
{
    if (!m_journal)
        return {};
    return SyncJournal(*m_journal, m_database, progress);
}

} // namespace vadov::till

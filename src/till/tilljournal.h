#pragma once

#include "receiptsaver.h"

#include "store/database.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace vadov::till {

class ChainWriter;
class EntryAhead;

// The till's own database, a file beside the settings: a copy of what selling needs (products,
// groups, VAT codes, sellers, the company, currencies, postal codes) made while the shared
// database answers, and the journal of the receipts sold while it does not. Every commit is on
// the disk before it returns, so a receipt the till said it kept survives a crash or a power
// cut. Journal receipts are also written to the file's own receipt tables, so that the page
// receipt and the look-ups work on it as on the shared database.
class TillJournal {
public:
    // What became of a journal receipt.
    enum class State {
        Waiting = 0,  // to be stored under its number
        Stored = 1,   // in the shared database
        Refused = 2,  // the database refused it; its number is kept free for it
        Retry = 3,    // refused before, to be stored again under the number kept for it
    };

    struct Entry {
        qint64 id = 0;
        int till = 0;
        int number = 0;
        QString token;
        QDateTime soldAt;
        PaymentType payment = PaymentType::Cash;
        QString sellerNumber, sellerName;
        ReceiptCustomer customer;
        QList<ReceiptRow> rows;
        State state = State::Waiting;
        QString reason;     // why it was refused, or why synchronisation stopped at it
        int printedNumber = 0; // the number on its slip, when it was renumbered on purpose
        bool slipDue = false;  // its slip is still to be printed
    };

    // "<settings folder>/<settings name>-till.db".
    static QString PathBeside(const QString &settingsFile);

    // Opens (and makes) the file. Throws DbError.
    explicit TillJournal(const QString &path);
    ~TillJournal();

    const QString &path() const { return m_path; }
    store::Database &db() { return *m_db; }

    // The copy: the tables selling needs, replaced in one transaction from the shared database,
    // with the moment it was made and where the till's numbering stands there.
    // `stopped` is asked now and then; answering true leaves the copy as it was.
    void refreshCopy(store::Database &server, int till, const std::function<bool()> &stopped = {});
    std::optional<QDateTime> copyMade();

    // What a receipt kept in the journal is: the sale as the cashier closed it.
    struct Sale {
        int till = 0;
        const Receipt &receipt;
        PaymentType payment = PaymentType::Cash;
        QString sellerNumber, sellerName;
        ReceiptCustomer customer;
        QDateTime now;
        bool slipDue = false; // a slip is to be printed for it
    };

    // Keeps a receipt in the journal as `numbered` (prepared and numbered by the shared
    // database in the transaction that is about to store it) or, without one, under the till's next
    // number: the highest of the number the shared database was last seen at (or
    // `lastKnown`, the till's last number stored there) and the journal's own, plus one. One
    // transaction; the receipt is on the disk when this returns. A receipt whose token is in
    // the journal already keeps its number.
    // With `chain`, the receipt's signed entry is made in the same transaction (`shared` and
    // `ahead` as ChainWriter::append has them).
    SavedReceipt keep(const Sale &sale, int lastKnown, const SavedReceipt *numbered = nullptr, ChainWriter *chain = nullptr,
                      store::Database *shared = nullptr, EntryAhead *ahead = nullptr);

    // The entry of a token, if the journal holds one.
    std::optional<Entry> entry(const QString &token);
    // A receipt the database refused while it was being stored online: it never was.
    void forget(const QString &token);
    // The receipt as it was kept, for printing (`waiting` while it is not marked stored).
    SavedReceipt savedReceipt(const Entry &entry);
    // Its slip printed (or no longer wanted).
    void markPrinted(const QString &token);
    // Receipts of the till whose slips were never printed, in their order.
    QList<Entry> slipsDue(int till);
    // Receipts stored and printed, sold before `before`, with their rows in this file: the
    // numbering they leave behind is kept.
    int prune(const QDateTime &before);

    // The shared database's numbering of a till, as seen by this workstation.
    void noteServerNumber(int till, int number);
    int lastServerNumber(int till);

    QList<Entry> entries(bool pendingOnly);
    // Receipts waiting or to be retried, of all tills or of one.
    int pendingCount(int till = 0);
    int refusedCount();
    // The receipt of a token stored under `number`, not on the disk at once (found stored by
    // its token when the mark is lost).
    void markStored(const QString &token, int number);
    // Receipts stored under these numbers, in one transaction.
    void markStored(const QList<QPair<qint64, int>> &stored);
    void markRefused(qint64 id, const QString &reason);
    // A stop of synchronisation at this receipt (its number taken meanwhile); the receipt waits on.
    void markBlocked(qint64 id, const QString &reason);
    // Refused receipts back to be stored again under their kept numbers.
    int retryRefused();
    // A conflict resolved on purpose: the waiting receipts of the till, in their order, take
    // the numbers after `counter` (the shared database's numbering now); each keeps the number
    // its slip shows; with `chain`, their entries after `storedHeadSeq` (the shared database's
    // head of the till's chain) are signed again with the new numbers. Returns how many were
    // renumbered.
    int renumber(int till, int counter, ChainWriter *chain = nullptr, qint64 storedHeadSeq = 0);

private:
    void makeTables();
    static Entry entryOf(store::SqlResult &row);

    QString m_path;
    std::unique_ptr<store::Database> m_db;
};

} // namespace vadov::till

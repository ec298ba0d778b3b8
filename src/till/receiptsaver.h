#pragma once

#include "receipt.h"

#include "core/error.h"
#include "store/database.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace vadov::till {

// The customer named on a receipt, as typed or filled in.
struct ReceiptCustomer {
    QString number, name, address1, address2, postCode, postOffice;
    bool isEmpty() const { return number.trimmed().isEmpty() && name.trimmed().isEmpty(); }
};

// A receipt as stored: what printing needs.
struct SavedReceipt {
    int till = 0;
    int number = 0;
    QDate date;
    QTime time;
    QList<ReceiptRow> rows;
    double total = 0; // cash-rounded
    double vat = 0;
    VatSummary vatSummary;
    PaymentType payment = PaymentType::Cash;
    QString sellerNumber;
    QString sellerName;
    ReceiptCustomer customer;
    // Kept in the till's journal while the database was away: stored there, not yet in the
    // database.
    bool waiting = false;
};

// What the page and the slip of a receipt kept in the till's journal say.
QString WaitingReceiptText();

// A save found its receipt's token stored already, with other rows or another payment: what
// is stored is not what the screen shows, so it must not be printed as stored.
class ReceiptStoredOtherwise : public Error {
public:
    explicit ReceiptStoredOtherwise(int number);
    int number() const { return m_number; }
    // The cashier's message, "%1" standing for the number.
    static QString Text();

private:
    int m_number;
};

// Stores receipts of one till: the receipt number, every row and the sum row, the customer
// and the tracking records, all in one transaction, so that a failure stores nothing and uses
// no number.
class ReceiptSaver {
public:
    ReceiptSaver(store::Database &db, int till);

    // The next number of this till, advanced atomically: two workstations are never given
    // one number. Runs inside the caller's transaction.
    int Uusi_KuittiNo();

    // Stores the receipt once: a receipt whose token is stored already (a retry after a
    // lost connection) gets its number back and nothing is stored again; when the stored
    // receipt has other rows or another payment, ReceiptStoredOtherwise is thrown.
    // `beforeCommit` runs inside the transaction once the number is known and the rows are
    // written, just before the commit (the till keeps the receipt in its journal there).
    SavedReceipt LisaaKuitti(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                             const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now,
                             const std::function<void(const SavedReceipt &saved)> &beforeCommit = {});

    // What a save stores, worked out without storing anything: totals, VAT breakdown, the
    // moment, the seller and the customer. The number is left to the store.
    // The VAT breakdown (which printing needs) is left out without `vatSummary`.
    SavedReceipt Prepare(const Receipt &receipt, PaymentType payment, const QString &sellerNumber, const QString &sellerName,
                         const ReceiptCustomer &customer, const QDateTime &now, bool vatSummary = true);

    // Stores a prepared receipt under the number `number` gives inside the transaction;
    // `alsoInside` runs in the same transaction once the rows are written. Used by the till's
    // journal, whose numbering is its own.
    int StoreNumbered(const Receipt &receipt, const SavedReceipt &saved, const std::function<int()> &number,
                      const std::function<void(int number)> &alsoInside);

    // A receipt sold while the database was away, stored now under the number it was given
    // then. That number must be the till's next one, or (`numberReserved`) one kept free for
    // it; otherwise nothing is stored. A receipt whose token is stored already is not stored
    // again (ReceiptStoredOtherwise when it was stored with other rows or another payment).
    enum class Journaled { Stored, StoredBefore, NumberTaken };
    struct JournaledResult {
        Journaled outcome = Journaled::Stored;
        int number = 0;
    };
    // `alsoInside` runs in the transaction once the rows are written.
    JournaledResult StoreJournaled(const Receipt &receipt, const SavedReceipt &saved, bool numberReserved = false,
                                   const std::function<void()> &alsoInside = {});

    // Runs inside the save's transaction just before it commits (tests lose the connection
    // there).
    void setBeforeCommit(std::function<void()> step) { m_beforeCommit = std::move(step); }
    // Runs inside the save's transaction before the number is taken: on a server, statements
    // it sends ahead (Database::send) go with the counter's advance, and the save waits once.
    void setAhead(std::function<void()> step) { m_ahead = std::move(step); }
    // Runs once the receipt has its number, before its rows are written (LisaaKuitti).
    void setNumbered(std::function<void(const SavedReceipt &)> step) { m_numbered = std::move(step); }
    // Without the customer's and seller's sales tracking: the till's own file keeps the
    // receipt for printing and look-ups; the tracking is written where the receipt is stored.
    void setTracking(bool on) { m_tracking = on; }

private:
    int writeReceipt(const Receipt &receipt, const SavedReceipt &saved, const std::function<int()> &number,
                     const std::function<void(int)> &alsoInside = {});
    // A lost commit reply: the token says whether it was done.
    std::optional<int> storedAfterFailure(const QString &token);
    std::optional<int> storedNumber(const QString &token);
    store::PendingResult sendStoredNumber(const QString &token);
    static std::optional<int> storedNumberOf(store::PendingResult &look);
    static QStringList vatCodesOf(const Receipt &receipt);
    static void addVatSummary(SavedReceipt &saved, const QHash<QString, double> &percents);
    bool storedReceipt(int number);
    bool storedAs(int number, const Receipt &receipt, PaymentType payment);

    store::Database &m_db;
    int m_till;
    std::function<void()> m_beforeCommit;
    std::function<void()> m_ahead;
    std::function<void(const SavedReceipt &)> m_numbered;
    bool m_tracking = true;
};

} // namespace vadov::till

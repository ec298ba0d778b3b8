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
};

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
    SavedReceipt LisaaKuitti(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                             const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now);

    // Runs inside the save's transaction just before it commits (tests lose the connection
    // there).
    void setBeforeCommit(std::function<void()> step) { m_beforeCommit = std::move(step); }

private:
    int writeReceipt(const Receipt &receipt, const SavedReceipt &saved);
    std::optional<int> storedNumber(const QString &token);
    bool storedAs(int number, const Receipt &receipt, PaymentType payment);

    store::Database &m_db;
    int m_till;
    std::function<void()> m_beforeCommit;
};

} // namespace vadov::till

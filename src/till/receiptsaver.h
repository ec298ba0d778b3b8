#pragma once

#include "receipt.h"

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
    // lost connection) gets its number back and nothing is stored again.
    SavedReceipt LisaaKuitti(const Receipt &receipt, PaymentType payment, const QString &sellerNumber,
                             const QString &sellerName, const ReceiptCustomer &customer, const QDateTime &now);

    // Runs inside the save's transaction just before it commits (tests lose the connection
    // there).
    void setBeforeCommit(std::function<void()> step) { m_beforeCommit = std::move(step); }

private:
    int writeReceipt(const Receipt &receipt, const SavedReceipt &saved);
    std::optional<int> storedNumber(const QString &token);

    store::Database &m_db;
    int m_till;
    std::function<void()> m_beforeCommit;
};

} // namespace vadov::till

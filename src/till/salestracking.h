#pragma once

#include "store/rowwriter.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vadov::till {

// Every sold receipt row is also recorded per customer (ASIMYS) and per seller (MYYJAMYS),
// kind "KAS". The till number goes into OsaNo, so records of different tills stay apart.
enum class TrackedParty { Customer, Seller };

// One sold row as the receipt has it.
struct TrackedSale {
    QString code;
    QString name;
    double unitPrice = 0;
    int quantity = 0;
    int rowNumber = 0;
    QDate date;
};

// The tracking records of one receipt, written as new records: a receipt's number is new,
// and a number used again fails on the receipt rows' own unique key before anything here.
// Quantity 0 removes the record of its key instead.
class SalesTracking {
public:
    // The customer and the seller of the sale as typed; either may be empty. Each record
    // carries both, whichever party it is kept for.
    SalesTracking(store::Database &db, int till, int receiptNumber, const QString &customerNumber, const QString &sellerNumber);

    // Records the row for the party; nothing when the sale has no such party. The records are
    // checked at once and written by flush(), a few statements for the whole receipt.
    void Talleta_Myyntiseuranta(TrackedParty party, const TrackedSale &sale);
    void flush();

private:
    store::RowInserter &writerFor(TrackedParty party);

    store::Database &m_db;
    int m_till;
    int m_receiptNumber;
    QString m_customerKey; // right-aligned in 15, or empty
    QString m_sellerKey;   // right-aligned in 2, or empty
    std::optional<store::RowInserter> m_customers;
    std::optional<store::RowInserter> m_sellers;
};

} // namespace vadov::till

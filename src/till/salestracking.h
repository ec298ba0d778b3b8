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
    SalesTracking(store::Database &db, int till, int receiptNumber);

    // partyKey is the customer number or the seller number as typed; nothing is recorded
    // when it is empty.
    void Talleta_Myyntiseuranta(TrackedParty party, const QString &partyKey, const TrackedSale &sale);

private:
    store::RowInserter &writerFor(TrackedParty party);

    store::Database &m_db;
    int m_till;
    int m_receiptNumber;
    std::optional<store::RowInserter> m_customers;
    std::optional<store::RowInserter> m_sellers;
};

} // namespace vadov::till

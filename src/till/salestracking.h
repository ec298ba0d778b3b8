#pragma once

#include "store/database.h"

#include <QString>

namespace vadov::till {

// Every sold receipt row is also recorded per customer (ASIMYS) and per seller (MYYJAMYS),
// kind "KAS". The till number goes into OsaNo, so records of different tills stay apart.
enum class TrackedParty { Customer, Seller };

// Records one row for one party: partyKey is the customer number or the seller number as
// typed (nothing is recorded when it is empty). The row is read back from KASKUITT by till,
// receipt and row; quantity 0 removes a record of the same key instead.
void Talleta_Myyntiseuranta(store::Database &db, TrackedParty party, const QString &partyKey, int till,
                            int receiptNumber, const QString &quantityText, int rowNumber, const QDate &saleDate);

} // namespace vadov::till

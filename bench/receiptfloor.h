#pragma once

// The receipt the save benchmarks sell, and the floor of its save: the same statements with
// the same values, bare, through the same Qt driver.
#include "benchdb.h"

#include "till/receiptsaver.h"

#include <functional>

namespace vadov::bench {

inline constexpr int kReceiptRows = 20;
inline const QString kCustomer = QStringLiteral("1005");
inline const char *const kVatCodes[] = {"10", "14", "24"};
inline constexpr double kVatPercents[] = {10, 14, 24};
// The columns of the sales-tracking rows a save writes.
inline const QString kTrackingColumns = QStringLiteral(
    "\"tyyppi1\", \"asno\", \"myyja\", \"laji\", \"no\", \"osano\", \"rivino\", \"rivino2\", \"selite\", \"huomio1\", "
    "\"huomio2\", \"myyntipvm\", \"varastonumero\", \"myyntimaara\", \"myyntihinta\", \"myyntinettohinta\", "
    "\"myyntihintayhteensa\", \"myyntinettohintayhteensa\", \"katemaarayhteensa\", \"kateprosentti\"");

// The columns of the receipt rows a save writes.
inline const QString kReceiptColumns = QStringLiteral(
    "\"kassano\", \"knro\", \"krivi\", \"ktyyppi\", \"kmaksutapa\", \"kpvm\", \"kklo\", \"ktkoodi\", \"ktnimi\", \"kmy\", "
    "\"kmaara\", \"khinta\", \"ksumma\", \"klvv\", \"klvvkdi\", \"krec\"");

// The sizes of the statements a save writes `rows` rows of one table in: 256, 128, ... 1 rows,
// the largest first, as the save's own writer splits them.
QList<int> StatementSizes(int rows);

// A receipt of `rows` rows of the three VAT codes.
till::Receipt ExampleReceipt(int rows = kReceiptRows);
till::ReceiptCustomer ExampleCustomer();
void AddVatCodes(store::Database &db);

// One save of `receipt` for `till` with the example customer and seller 1, bare, in one
// transaction; `alsoInside` runs in it before the commit (the journal's own row).
void SaveFloorReceipt(FloorConnection &c, int till, const till::Receipt &receipt,
                      const std::function<void(int number)> &alsoInside = {});

} // namespace vadov::bench

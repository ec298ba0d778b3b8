#pragma once

#include "store/registerrows.h"

#include <QDateTime>

namespace vadov::cards {

// A customer's classification ticks: (level-1 code, level-2 code) pairs.
using ClassTicks = QList<std::pair<QString, QString>>;
ClassTicks ReadClassTicks(store::Database &db, const QString &customerKey);

// The classification as the page shows it: every class it offers, and those ticked.
struct ClassChoice {
    ClassTicks offered, ticked;
};

// Saves a customer row, its classification ticks and (with `netCopies`) its net copy in one
// transaction, after the changed-elsewhere check against the row as shown. Without a
// classification (none is kept, or it was not shown) the customer's classes stay as they
// are; with one, only the classes it offers change, so a class kept by another program stays.
store::SaveOutcome SaveCustomer(store::Database &db, const QString &customerKey, const std::optional<QStringList> &shown,
                                const QList<QPair<QString, QVariant>> &values, const std::optional<ClassChoice> &classes,
                                bool netCopies, const QDateTime &now);

// The customer counter's next number that no stored customer has: numbers the counter gives
// again (a counter set back, or a number typed by hand earlier) are passed over, and the
// counter moves past them. Empty when the counter is not kept.
QString NextFreeCustomerNumber(store::Database &db);

// Deletes a customer and the customer's photo; cards, classes, events and copies stay.
// False when the customer was not stored.
bool DeleteCustomer(store::Database &db, const QString &customerKey);

} // namespace vadov::cards

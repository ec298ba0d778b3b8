#pragma once

#include "store/registerrows.h"

#include <QDateTime>

namespace vadov::cards {

// A customer's classification ticks: (level-1 code, level-2 code) pairs.
using ClassTicks = QList<std::pair<QString, QString>>;
ClassTicks ReadClassTicks(store::Database &db, const QString &customerKey);

// Saves a customer row, its classification ticks and (with `netCopies`) its net copy in one
// transaction, after the changed-elsewhere check against the row as shown.
store::SaveOutcome SaveCustomer(store::Database &db, const QString &customerKey, const std::optional<QStringList> &shown,
                                const QList<QPair<QString, QVariant>> &values, const ClassTicks &ticks, bool netCopies,
                                const QDateTime &now);

// Deletes a customer and the customer's photo; cards, classes, events and copies stay.
// False when the customer was not stored.
bool DeleteCustomer(store::Database &db, const QString &customerKey);

} // namespace vadov::cards

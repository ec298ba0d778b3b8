#pragma once

#include "store/database.h"

#include <QDateTime>

namespace vadov::cards {

// The net copy of a customer (ZNetAsi): the stored row's fields that the copy has, stamped
// with the time; the copy row is edited when there is one, added otherwise. Nothing when the
// customer is not stored.
void CopyCustomerToNet(store::Database &db, const QString &customerKey, const QDateTime &now);

} // namespace vadov::cards

#pragma once

#include "receiptsaver.h"

#include "shell/context.h"

#include <QDateTime>
#include <QStringList>

namespace vadov::till {

// The payloads of the "Lip" messages that print a saved receipt at a print node, in order:
// START, the heading, the rows, the totals and the VAT table with ESC/POS control bytes,
// the feed-and-cut, END. Amounts use the decimal comma.
QStringList ReceiptPrintPayloads(const shell::CompanyHeader &company, const QString &selector, const SavedReceipt &receipt,
                                 const QDateTime &now);

// The drawer relay payload: node, relay, time and "OK" joined by "^".
QString DrawerPayload(const Settings &settings);

} // namespace vadov::till

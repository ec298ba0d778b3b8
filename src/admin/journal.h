#pragma once

#include "store/database.h"

#include <QStringList>
#include <QTextStream>

namespace vadov::admin {

// The till's journal beside a workstation's settings file, from the command line:
//   (nothing)         what it holds: the copy's age, the numbering, every receipt not stored
//   sync              stores the waiting receipts now
//   retry             refused receipts to be stored again under their kept numbers, then sync
//   renumber [TILL]   a numbering conflict resolved on purpose: the waiting receipts of the
//                     till take the numbers after the database's, each keeping its printed one
// Returns the exit code; what it did goes to `out`.
int Journal(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out);

} // namespace vadov::admin

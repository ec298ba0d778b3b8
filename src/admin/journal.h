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
//   export --till N [--from D --to D] FILE   the till's signed receipt chain for an auditor
//   key               this workstation's till key and the keys the database registered
//   key --new         a new key for the till `tillNumber`, announced in its chain
//   key --restart     the till's chain, whose key this workstation lost, continued under a new one
int Journal(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out,
            int tillNumber = 0);

// Checks every till's receipt chain in the database (arguments: [--till N] [--from D --to D]
// [--head N:HASH]); `journalPath`'s waiting receipts make it a verification with warnings.
// Exit 0 verified, 1 a violation found, 2 cannot verify, 3 verified with warnings.
int Verify(const QString &journalPath, const store::ConnectionSettings &server, const QStringList &args, QTextStream &out,
           QTextStream &progress);

} // namespace vadov::admin

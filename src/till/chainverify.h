#pragma once

#include "receiptchain.h"

#include "store/database.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

// Checks what each till's chain in the shared database says against itself and against the
// receipts stored beside it, and writes a till's chain out for an auditor.
namespace vadov::till {

struct ChainVerifyOptions {
    int till = 0;     // 0: every till with a chain
    QDate from, to;   // receipts (by their local day) whose rows are compared; invalid: all
    // A head printed on a cash report: the chain must still reach it.
    std::optional<std::pair<qint64, QByteArray>> head;
    // Entries checked so far; false stops the run (it then cannot verify).
    std::function<bool(qint64 checked)> progress;
};

struct TillChainVerdict {
    int till = 0;
    qint64 entries = 0;
    qint64 receipts = 0;
    int before = 0;          // receipts numbered up to this stay outside the chain
    ChainHead head;          // the last entry
    QString failure;         // the first violation, with the entry and receipt named
    QStringList warnings;
};

struct ChainVerifyReport {
    QList<TillChainVerdict> tills;
    QStringList warnings;    // of the whole run
    QString cannotVerify;    // why nothing could be concluded
    // 0 verified, 1 a violation found, 2 cannot verify, 3 verified with warnings.
    int exitCode() const;
};

ChainVerifyReport VerifyChains(store::Database &db, const ChainVerifyOptions &options);
// The summary a person reads: one line per till, its first violation and its warnings.
QStringList VerifySummary(const ChainVerifyReport &report);

// Writes a till's entries (those of receipts sold in the days, with every entry between)
// as JSON Lines to `path`, whole or not at all. Returns how many entries.
qint64 ExportChain(store::Database &db, int till, const QDate &from, const QDate &to, const QString &path);

} // namespace vadov::till

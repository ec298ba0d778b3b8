#pragma once

#include "backup.h"

#include "core/settings.h"
#include "reports/cashbuild.h"

#include <QDate>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace vadov::admin {

// What `vadov-admin report` is asked: one of the cash report window's three reports of a till
// over days, written to a PDF file, a CSV file or both.
struct ReportOrder {
    reports::CashReportType type = reports::CashReportType::Receipts;
    int till = 0;
    QDate from, to;
    QString pdf, csv; // absolute paths; an empty one is not written
};

// Reads `cash|products|groups [--till N] --from DAY [--to DAY] (--pdf FILE | --csv FILE)`. A
// day is "d.M.yyyy", "yyyy-MM-dd", "today" or "yesterday" (as of `today`); --to defaults to
// --from and --till to the workstation's own till. Returns nothing and says why in `problem`
// when the arguments are not such an order.
std::optional<ReportOrder> ParseReportOrder(const QStringList &args, int ownTill, const QDate &today, QString *problem);

// Exit codes of the command besides 0 (written) and 1 (a bad order or a file not written).
inline constexpr int kReportEmpty = 3;       // the period had no receipts: nothing written
inline constexpr int kReportNoDatabase = 4;  // the database could not be reached
inline constexpr int kReportInterrupted = 130;

struct ReportRun {
    store::ConnectionSettings database;
    Settings settings;        // the company lines, the language, the workstation's till
    QString journalPath;      // this workstation's till journal (may not exist)
    Feedback building, writing;
};

// Builds the report as the cash report window does (on its own connection and transaction),
// lays it out as the window's preview does and writes the files whole or not at all; the
// report's work rows are removed afterwards. Says what it did on `out` and what went wrong on
// `err`; returns the exit code.
int Report(const ReportRun &run, const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace vadov::admin

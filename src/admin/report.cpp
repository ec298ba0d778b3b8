/*
 * Turns the arguments of the admin report command into a ReportOrder, then carries out that order
 * against the database. ParseReportOrder checks the report kind, the options and the days. Report
 * builds the report's work rows, lays them out and writes a PDF file, a CSV file or both. Building
 * and PDF writing report their progress through the run's two Feedback objects, and each stops
 * once its object says it was cancelled. After the build, the work rows are dropped whether
 * writing succeeds, fails or throws. After a clean write, Report warns when the local till journal
 * still holds receipts that the report could not include.
 */
#include "report.h"

#include "reports/banded.h"
#include "reports/backgroundjob.h"
#include "reports/cashlayouts.h"
#include "store/lookups.h"
#include "till/tilljournal.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vadov::admin {

namespace {

using reports::CashReportType;

// The two keywords are resolved against the given `today`; otherwise the numeric formats are
// tried. For example, "3.2.2025" parses as 3 February, and "2025-02-03" fails the first format and
// parses with the second.
std::optional<QDate> dayOf(const QString &text, const QDate &today)
{
    if (text == QLatin1String("today"))
        return today;
    if (text == QLatin1String("yesterday"))
        return today.addDays(-1);
    // The day-first format is tried first, and the loop returns at the first valid parse; text
    // that fits neither gives nullopt.
    for (const char *format : {"d.M.yyyy", "yyyy-MM-dd"}) {
        const QDate day = QDate::fromString(text, QString::fromLatin1(format));
        if (day.isValid())
            return day;
    }
    return std::nullopt;
}

// Dates are printed in the same d.M.yyyy form in the period label, the success line and the error
// messages.
QString dayText(const QDate &day) { return day.toString(QStringLiteral("d.M.yyyy")); }

// The returned name appears only in the success line; the trailing return covers a value outside
// the three enumerators.
QString nameOf(CashReportType type)
{
    switch (type) {
    case CashReportType::Receipts: return QStringLiteral("cash report");
    case CashReportType::ProductSales: return QStringLiteral("product sales report");
    case CashReportType::GroupSales: return QStringLiteral("product group sales report");
    }
    return QString();
}

} // namespace

// The first argument is the kind, and the rest are read as option/value pairs, so `i` steps by 2
// from 1. For example, ["cash","--from","today","--pdf","r.pdf"] reads --from/today at i=1 and
// --pdf/r.pdf at i=3. A repeated option overwrites its earlier value. The later checks run in a
// fixed order, and the first one that fails is the one reported.
std::optional<ReportOrder> ParseReportOrder(const QStringList &args, int ownTill, const QDate &today, QString *problem)
{
    // Writes the reason through `problem` and yields an empty optional, so every failure is a
    // single return; `problem` must not be null.
    const auto refuse = [problem](const QString &why) {
        *problem = why;
        return std::nullopt;
    };
    if (args.isEmpty())
        return refuse(QStringLiteral("report needs cash, products or groups"));
    ReportOrder order;
    // The workstation's own till is the default; a till of 0 or less with no --till is refused
    // after the loop.
    order.till = ownTill;
    const QString kind = args[0];
    if (kind == QLatin1String("cash"))
        order.type = CashReportType::Receipts;
    else if (kind == QLatin1String("products"))
        order.type = CashReportType::ProductSales;
    else if (kind == QLatin1String("groups"))
        order.type = CashReportType::GroupSales;
    else
        return refuse(QStringLiteral("unknown report %1 (cash, products or groups)").arg(kind));
    QString from, to;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        const QString &option = args[i];
        // An option given as the last argument has no value to pair with.
        if (i + 1 >= args.size())
            return refuse(QStringLiteral("%1 needs a value").arg(option));
        const QString &value = args[i + 1];
        if (option == QLatin1String("--till")) {
            bool ok = false;
            order.till = value.toInt(&ok);
            // `ok` is false when the value is not an integer; valid tills are 1 to
            // kMaxCashRegister inclusive.
            if (!ok || order.till < 1 || order.till > Settings::kMaxCashRegister)
                return refuse(QStringLiteral("the till number %1 is not one of 1-%2").arg(value).arg(Settings::kMaxCashRegister));
        } else if (option == QLatin1String("--from")) {
            from = value;
        } else if (option == QLatin1String("--to")) {
            to = value;
        } else if (option == QLatin1String("--pdf") || option == QLatin1String("--csv")) {
            // Paths are made absolute against the current directory before the PDF/CSV comparison,
            // so "a.pdf" and "./a.pdf" count as one file.
            if (value.isEmpty())
                return refuse(QStringLiteral("%1 needs a FILE").arg(option));
            (option == QLatin1String("--pdf") ? order.pdf : order.csv) = QFileInfo(value).absoluteFilePath();
        } else {
            return refuse(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (order.till < 1)
        return refuse(QStringLiteral("the workstation has no till number: give --till N"));
    if (from.isEmpty())
        return refuse(QStringLiteral("report needs --from DAY"));
    const auto fromDay = dayOf(from, today);
    if (!fromDay)
        return refuse(QStringLiteral("%1 is not a day (d.M.yyyy, yyyy-MM-dd, today or yesterday)").arg(from));
    // Without --to the period is the single day given by --from.
    const auto toDay = to.isEmpty() ? fromDay : dayOf(to, today);
    if (!toDay)
        return refuse(QStringLiteral("%1 is not a day (d.M.yyyy, yyyy-MM-dd, today or yesterday)").arg(to));
    // The days are compared after parsing, so --from 5.3.2025 --to 4.3.2025 is refused, while
    // equal days are allowed.
    if (*toDay < *fromDay)
        return refuse(QStringLiteral("the period ends (%1) before it starts (%2)").arg(dayText(*toDay), dayText(*fromDay)));
    order.from = *fromDay;
    order.to = *toDay;
    if (order.pdf.isEmpty() && order.csv.isEmpty())
        return refuse(QStringLiteral("report needs --pdf FILE or --csv FILE"));
    // Both paths being empty was refused just above, so equality here means both options name the
    // same absolute path.
    if (order.pdf == order.csv)
        return refuse(QStringLiteral("the PDF and the CSV cannot be one file"));
    return order;
}

// Exits with 1 for a bad order or a failed write, kReportNoDatabase when the open throws,
// kReportEmpty for a period with no receipts, and kReportInterrupted when either feedback object
// reports a cancel.
int Report(const ReportRun &run, const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString problem;
    // "today" and "yesterday" resolve against this machine's local date.
    const auto order = ParseReportOrder(args, run.settings.Defaults.CashRegister, QDate::currentDate(), &problem);
    if (!order) {
        err << "vadov-admin: " << problem << Qt::endl;
        return 1;
    }
    const QString period = dayText(order->from) + QStringLiteral(" - ") + dayText(order->to);
    const QString what = QStringLiteral("The %1 of till %2, %3,").arg(nameOf(order->type)).arg(order->till).arg(period);

    // If the open fails, the function returns before anything is built, so no work rows exist to
    // drop.
    store::Database db(run.database);
    try {
        db.open();
    } catch (const store::DbError &e) {
        err << "vadov-admin: the database cannot be reached: " << e.message() << Qt::endl;
        return kReportNoDatabase;
    }
    // The period label travels with the request, and its last field comes from the database server
    // through store::ServerNow.
    reports::CashBuildRequest request{order->type, order->till, order->from, order->to, period, {}, store::ServerNow(db)};
    const reports::Translator translate = reports::TranslatorOn(db, run.settings.Defaults.Language);
    bool stopped = false;
    // The callback forwards each percent to run.building and returns false once cancelled, which
    // asks the build to stop; `stopped` keeps that answer for the checks after the call.
    const reports::CashBuildResult built = reports::BuildCashReport(db, request, translate, [&](int percent) {
        run.building.progress(percent);
        stopped = run.building.cancelled();
        return !stopped;
    });
    // A cancel is checked before `found`, so an interrupted build is reported as interrupted
    // rather than as empty.
    if (stopped) {
        err << "vadov-admin: interrupted; nothing was written" << Qt::endl;
        return kReportInterrupted;
    }
    if (!built.found) {
        err << "vadov-admin: till " << order->till << " has no receipts in " << period << "; nothing was written" << Qt::endl;
        return kReportEmpty;
    }

    // `code` holds the exit status, and the CSV is attempted only while it is still 0, so a failed
    // or interrupted PDF skips the CSV.
    int code = 0;
    try {
        const reports::CompanyLines company{run.settings.Defaults.CompanyNameRow1, run.settings.Defaults.CompanyNameRow2};
        // Receipts use the cash layout, and the two sales kinds share the sales layout with the
        // enum's integer value as its mode.
        const reports::Layout layout = order->type == CashReportType::Receipts
            ? reports::CashReportLayout(db, company, built.reportNumber, translate)
            : reports::SalesLayout(db, company, built.reportNumber, static_cast<int>(order->type), translate);
        if (!order->pdf.isEmpty()) {
            const bool written = reports::WritePdf(layout, order->pdf, [&](int percent) {
                run.writing.progress(percent);
                stopped = run.writing.cancelled();
                return !stopped;
            });
            // `stopped` is reused; it was false after the build, because a cancelled build has
            // already returned.
            if (stopped) {
                err << "vadov-admin: interrupted; " << order->pdf << " was not written" << Qt::endl;
                code = kReportInterrupted;
            } else if (!written) {
                err << "vadov-admin: " << order->pdf << " could not be written" << Qt::endl;
                code = 1;
            } else {
                out << what << " written to " << order->pdf << Qt::endl;
            }
        }
        if (code == 0 && !order->csv.isEmpty()) {
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves any existing file as it was.
            QSaveFile file(order->csv);
            // The conditions short-circuit, so commit runs only after a successful open and a
            // write that did not return -1.
            if (file.open(QIODevice::WriteOnly) && file.write(reports::Csv(reports::TableOf(layout))) >= 0 && file.commit()) {
                out << what << " written to " << order->csv << Qt::endl;
            } else {
                err << "vadov-admin: " << order->csv << " could not be written: " << file.errorString() << Qt::endl;
                code = 1;
            }
        }
    } catch (...) {
        // The work rows are dropped before rethrowing, so the exception still reaches the caller
        // without leaving rows behind.
        reports::DropCashReport(db, built.reportNumber);
        throw;
    }
    // The report was for these files only: its rows go at once.
    reports::DropCashReport(db, built.reportNumber);

    // Receipts sold through an outage and not yet stored are not in the report: it says so.
    if (code == 0 && QFileInfo::exists(run.journalPath)) {
        // Checked only after both files were written and only when the journal file exists; the
        // count is for the order's till.
        till::TillJournal journal(run.journalPath);
        if (const int waiting = journal.pendingCount(order->till); waiting > 0)
            err << "vadov-admin: " << waiting << " receipts of till " << order->till
                << " wait in this workstation's journal and are not in the report" << Qt::endl;
    }
    return code;
}

} // namespace vadov::admin

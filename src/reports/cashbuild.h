#pragma once

#include "listings.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace vadov::reports {

// The three reports of one till over a period of days.
enum class CashReportType { Receipts = 0, ProductSales = 1, GroupSales = 2 };

struct CashBuildRequest {
    CashReportType type = CashReportType::Receipts;
    int till = 0;
    QDate from, to;     // both days included
    QString periodText; // the period as the window shows it ("1.12.2026 - 31.12.2026")
    // This workstation's earlier reports whose previews are closed: their rows go. Rows of
    // reports older than a day go too; every other report's rows stay, whoever built it.
    QStringList finishedReports;
    QDateTime now = QDateTime::currentDateTime();
};

struct CashBuildResult {
    bool found = false; // the period had receipt rows; nothing is stored otherwise
    QString reportNumber;
    // The finished reports' rows were removed for good (the build was committed, also when it
    // found nothing); a stopped or failed build leaves them for the next one.
    bool finishedRemoved = false;
};

// Reads the till's receipt rows of the period once, in index order, sums them in memory and
// writes the report's rows under a report number of its own, all in one transaction: a
// failure leaves no half report. The number is drawn at random and reserved by its heading
// row's unique key, so two workstations never build into one number. `progress` is told the
// share done (0-100) as the walk goes on, and stops the build by answering false: nothing is
// stored then.
CashBuildResult BuildCashReport(store::Database &db, const CashBuildRequest &request, const Translator &translate,
                                const std::function<bool(int percent)> &progress = {});

// Removes a report's rows from every work table, its number with them.
void DropCashReport(store::Database &db, const QString &reportNumber);

// Marks a report as still shown at `now`: a build removes other workstations' reports a day
// after this moment, not a day after they were built.
void KeepCashReport(store::Database &db, const QString &reportNumber, const QDateTime &now);

// A sales report over several days also lists the sales of each day of the period (days
// without sales with 0) in TMPKAS04 beside its total row (Knro 1): under this number
// (yyyymmdd), the day as "d.M.yyyy" in Selite, its sum and VAT in Yhteensa and AlvYhteensa.
int DayRowNumber(const QDate &day);

// The label a payment type files its rows under in the VAT breakdown.
QString PaymentLabel(int paymentType, const Translator &translate);

} // namespace vadov::reports

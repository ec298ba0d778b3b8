#pragma once

#include "database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace vadov::store {

// The receipt rows of a till over days (KASKUITT by KassaNo;KPvm), summed by the server.
// Amounts are summed in whole cents, each row's amount rounded to cents first exactly as
// RoundCents rounds it (half to even, of the amount times 100), so the sums are the very
// cents that adding the rounded amounts row by row gives.
struct ReceiptRowGroup {
    int type = 0;    // KTyyppi; an empty one counts as 0
    int payment = 0; // KMaksuTapa; an empty one counts as 0
    QString vatCode; // KLvvkdi; an empty one is ""
    QString name;    // KTNimi of sum rows (type 1), null for the others
    qint64 rows = 0;
    qint64 totalCents = 0, vatCents = 0; // KSumma, KLvv
};
QList<ReceiptRowGroup> GroupReceiptRows(Database &db, int till, const QDate &from, const QDate &to);

// Lists each receipt of the till over the days once in TMPKAS04 under the report number: the
// receipt's first sum row (in the order of days, receipts and rows) with its name, amount and
// VAT (both rounded to cents) and the receipt's customer from KASASI. A name found in `names`
// is written as the name it maps to, any other cut to the list's 35 characters. Returns how
// many receipts were listed.
qint64 ListReceipts(Database &db, int till, const QDate &from, const QDate &to, const QString &reportNumber,
                    const QHash<QString, QString> &names);

// An SQL expression of the whole cents of a number column as RoundCents rounds it.
QString CentsSql(const QString &column, Engine engine);

} // namespace vadov::store

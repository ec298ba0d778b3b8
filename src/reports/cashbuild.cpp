#include "cashbuild.h"

#include "core/finnishorder.h"
#include "core/money.h"
#include "store/cashsums.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <QHash>
#include <QRandomGenerator>

#include <map>
#include <optional>

namespace vadov::reports {

QString PaymentLabel(int paymentType, const Translator &translate)
{
    switch (paymentType) {
    case 0: return translate(QStringLiteral("MdiCPrKassaRaportti.C04"), QStringLiteral("Käteismyynti"));
    case 1: return translate(QStringLiteral("MdiCPrKassaRaportti.C05"), QStringLiteral("Luottomyynti"));
    case 2: return translate(QStringLiteral("MdiCPrKassaRaportti.C05a"), QStringLiteral("Pankkikortti"));
    case 3: return translate(QStringLiteral("MdiCPrKassaRaportti.C05b"), QStringLiteral("Liikuntaseteli"));
    case 4: return translate(QStringLiteral("MdiCPrKassaRaportti.C05c"), QStringLiteral("Yrityslippu"));
    default: return QString();
    }
}

namespace {

struct Sums {
    double net = 0, vat = 0, total = 0;
};

// One line of a sales report: the first row met with its key, and what the others add.
struct SalesLine {
    QVariantList first; // Knro, KRivi, KPvm, KKlo, KMy, KHinta, KLvvKoodi
    qint64 quantity = 0;
    double total = 0, vat = 0;
};

QString substituted(QString text, const Translator &translate)
{
    const std::pair<const char *, const char *> words[] = {
        {"Käteinen", "MdiCPrKassaRaportti.C06"},        {"Luotto", "MdiCPrKassaRaportti.C07"},
        {"Pankkikortti", "MdiCPrKassaRaportti.C07a"},   {"Liikuntaseteli", "MdiCPrKassaRaportti.C07b"},
        {"Yrityslippu", "MdiCPrKassaRaportti.C07c"},
    };
    for (const auto &[word, key] : words) {
        if (text.contains(QString::fromUtf8(word)))
            text = translate(QString::fromLatin1(key), text);
    }
    return text;
}

// A cached look-up by key: each key read once.
class NamesByKey {
public:
    NamesByKey(store::Database &db, const QString &table, const QString &order, QString field)
        : m_cursor(db, table), m_field(std::move(field))
    {
        m_cursor.setIndexFieldNames(order);
        m_cursor.open();
    }
    std::optional<QString> of(const QString &key)
    {
        if (key.isEmpty())
            return std::nullopt;
        auto found = m_names.constFind(key);
        if (found == m_names.cend())
            found = m_names.insert(key, m_cursor.findKey({key}) ? std::optional<QString>(m_cursor.text(m_field)) : std::nullopt);
        return *found;
    }

private:
    store::TableCursor m_cursor;
    QString m_field;
    QHash<QString, std::optional<QString>> m_names;
};

// The product groups by product code, read in one walk over the products: a year's rows name
// thousands of codes, and a look-up of each would cost a round trip to the server. Codes
// compare as the product order compares them (case-blind, Finnish).
class ProductGroups {
public:
    explicit ProductGroups(store::Database &db)
    {
        store::TableCursor products(db, QStringLiteral("KASTUOTE"));
        products.setIndexFieldNames(QStringLiteral("TKoodi"));
        products.setReadFields({QStringLiteral("TKoodi"), QStringLiteral("TRyhma")});
        products.setBatchSize(1024);
        products.open();
        const int fCode = products.fieldIndexOf(QStringLiteral("TKoodi")), fGroup = products.fieldIndexOf(QStringLiteral("TRyhma"));
        for (products.first(); products.hasRow() && !products.eof(); products.next())
            m_groups.insert(FinnishFold(products.text(fCode)), products.text(fGroup));
    }
    std::optional<QString> of(const QString &code) const
    {
        if (code.isEmpty())
            return std::nullopt;
        const auto found = m_groups.constFind(FinnishFold(code));
        return found == m_groups.cend() ? std::nullopt : std::optional<QString>(*found);
    }

private:
    QHash<QString, QString> m_groups; // by folded code
};

} // namespace

void DropCashReport(store::Database &db, const QString &reportNumber)
{
    for (const char *table : {"TMPKAS01", "TMPKAS02", "TMPKAS03", "TMPKAS04", "KASRAPNO"})
        store::DeleteByKey(db, QString::fromLatin1(table), QStringLiteral("RapNo"), {reportNumber});
}

void KeepCashReport(store::Database &db, const QString &reportNumber, const QDateTime &now)
{
    store::TableCursor numbers(db, QStringLiteral("KASRAPNO"));
    numbers.setIndexFieldNames(QStringLiteral("RapNo"));
    numbers.open();
    if (!numbers.findKey({reportNumber}))
        return;
    numbers.edit();
    numbers.setValue(QStringLiteral("Luotu"), now);
    numbers.post();
}

int DayRowNumber(const QDate &day)
{
    return day.year() * 10000 + day.month() * 100 + day.day();
}

CashBuildResult BuildCashReport(store::Database &db, const CashBuildRequest &request, const Translator &translate,
                                const std::function<bool(int percent)> &progress)
{
    CashBuildResult result;
    const bool receipts = request.type == CashReportType::Receipts;
    const bool groups = request.type == CashReportType::GroupSales;

    // The report's rows are written in one transaction: a failure leaves no half report. The
    // sales reports read their rows before it begins, so that the database's write lock (the
    // embedded file has one) is held only while the few summed rows are written.
    std::optional<store::Transaction> transaction;
    const auto beginWrites = [&] {
        transaction.emplace(db);
        // Finished reports first: this workstation's closed ones and any older than a day.
        QStringList finished = request.finishedReports;
        {
            store::TableCursor taken(db, QStringLiteral("KASRAPNO"));
            taken.setIndexFieldNames(QStringLiteral("Luotu"));
            taken.setReadFields({QStringLiteral("RapNo")});
            taken.open();
            taken.setRange({}, {request.now.addDays(-1)});
            for (taken.first(); taken.hasRow() && !taken.eof(); taken.next())
                finished.append(taken.text(QStringLiteral("RapNo")));
        }
        finished.removeDuplicates();
        for (const QString &number : std::as_const(finished))
            DropCashReport(db, number);

        // The number is the heading row's key: taken only by the build whose row got in.
        store::RowInserter headings(db, QStringLiteral("TMPKAS01"),
                                    {QStringLiteral("RapNo"), QStringLiteral("Vakio"), QStringLiteral("KassaNo")}, store::OnConflict::Ignore);
        do {
            result.reportNumber = QString::number(QRandomGenerator::global()->bounded(9'999'999));
        } while (!headings.insert({result.reportNumber, QStringLiteral("1"), request.till}));
        store::AppendRow(db, QStringLiteral("KASRAPNO"), {{QStringLiteral("RapNo"), result.reportNumber}, {QStringLiteral("Luotu"), request.now}});
    };

    NamesByKey vatNames(db, QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"), QStringLiteral("AlvSelite"));
    QStringList paymentLabels;
    for (int payment = 0; payment <= 4; ++payment)
        paymentLabels.append(PaymentLabel(payment, translate).left(20)); // TMPKAS02.Selite
    const auto paymentLabel = [&](int payment) { return payment >= 0 && payment <= 4 ? paymentLabels[payment] : QString(); };

    // Hashed: the key order comes from the work tables' own lookup orders.
    QHash<std::pair<QString, QString>, Sums> breakdown; // (VAT code, payment label)
    QHash<QString, SalesLine> lines;                     // by sales key
    double total = 0, vatTotal = 0;
    // Sales over several days are summed per day too, for the report's chart.
    std::map<QDate, Sums> daily;
    const bool perDay = !receipts && request.from < request.to;
    if (receipts) {
        beginWrites();
        // The cash report is summed, listed and copied by the server: its figures are sums
        // of amounts rounded to cents, which the server adds up in whole cents.
        QHash<std::pair<QString, QString>, std::pair<qint64, qint64>> cents; // total, VAT
        qint64 totalCents = 0, vatCents = 0;
        QHash<QString, QString> listNames; // sum rows' names the list shows otherwise
        for (const store::ReceiptRowGroup &group : store::GroupReceiptRows(db, request.till, request.from, request.to)) {
            result.found = true;
            if (group.type == 0) {
                auto &sums = cents[{group.vatCode, paymentLabel(group.payment)}];
                sums.first += group.totalCents;
                sums.second += group.vatCents;
                totalCents += group.totalCents;
                vatCents += group.vatCents;
            } else if (group.type == 1 && !group.name.isNull()) {
                const QString listed = substituted(group.name, translate).left(35);
                if (listed != group.name.left(35))
                    listNames.insert(group.name, listed);
            }
        }
        if (result.found) {
            if (progress && !progress(30))
                return {}; // stopped: the transaction rolls back
            store::ListReceipts(db, request.till, request.from, request.to, result.reportNumber, listNames);
            if (progress && !progress(60))
                return {};
            // The product rows go over unchanged.
            const auto same = [](const char *field) { return std::pair{QString::fromLatin1(field), QString::fromLatin1(field)}; };
            store::CopyRows(db, {QStringLiteral("KASKUITT"), QStringLiteral("KassaNo;KPvm;KNro;KRivi"), {request.till, request.from},
                                 {request.till, request.to}, {{QStringLiteral("KTyyppi"), 0}}, QStringLiteral("TMPKAS03"),
                                 {{QStringLiteral("Knro"), QStringLiteral("KNro")}, same("KRivi"), same("KPvm"), same("KKlo"), same("KTNimi"),
                                  same("KMy"), same("KMaara"), same("KHinta"), same("KSumma"), same("KLvv"),
                                  {QStringLiteral("KLvvKoodi"), QStringLiteral("KLvvkdi")}},
                                 {{QStringLiteral("RapNo"), result.reportNumber}}});
            if (progress && !progress(100))
                return {};
        }
        for (auto it = cents.cbegin(); it != cents.cend(); ++it)
            breakdown.insert(it.key(), Sums{(it->first - it->second) / 100.0, it->second / 100.0, it->first / 100.0});
        total = totalCents / 100.0;
        vatTotal = vatCents / 100.0;
    } else {
        store::TableCursor rows(db, QStringLiteral("KASKUITT"));
        rows.setIndexFieldNames(QStringLiteral("KassaNo;KPvm;KNro;KRivi"));
        rows.setBatchSize(1024);
        rows.open();
        rows.setRange({request.till, request.from}, {request.till, request.to});
        const qint64 count = std::max<qint64>(1, rows.recordCount());

        std::optional<ProductGroups> productGroups;
        std::optional<NamesByKey> groupNames;
        if (groups) {
            productGroups.emplace(db);
            groupNames.emplace(db, QStringLiteral("KASRYHMA"), QStringLiteral("RKoodi"), QStringLiteral("RNimi"));
        }
        // The receipt row's fields, found once: the walk reads a million rows.
        const auto at = [&rows](const char *field) { return rows.fieldIndexOf(QString::fromLatin1(field)); };
        const int fNumber = at("KNro"), fLine = at("KRivi"), fType = at("KTyyppi"), fPayment = at("KMaksuTapa"), fDay = at("KPvm"),
                  fTime = at("KKlo"), fCode = at("KTKoodi"), fName = at("KTNimi"), fSeller = at("KMy"), fQuantity = at("KMaara"),
                  fPrice = at("KHinta"), fTotal = at("KSumma"), fVat = at("KLvv"), fVatCode = at("KLvvkdi");
        // The rows come in day order, so the day's sums are found again only when the day changes.
        QDate sumDay;
        Sums *daySums = nullptr;
        qint64 done = 0;
        const QString dash = QStringLiteral("-");
        for (rows.first(); rows.hasRow() && !rows.eof(); rows.next()) {
            result.found = true;
            if (rows.value(fType).toInt() == 0) {
                const double s = RoundCents(rows.value(fTotal).toDouble());
                const double v = RoundCents(rows.value(fVat).toDouble());
                total = RoundCents(total + s);
                vatTotal = RoundCents(vatTotal + v);
                // Rows stored without a VAT code are filed under the empty code.
                QString vatCode = rows.text(fVatCode);
                if (vatCode.isNull())
                    vatCode = QStringLiteral("");
                QString key = rows.text(fName);
                if (groups) {
                    const auto group = productGroups->of(rows.text(fCode));
                    key = group ? groupNames->of(*group).value_or(dash) : dash;
                }
                auto line = lines.find(key);
                if (line == lines.end()) {
                    line = lines.insert(key, SalesLine{{rows.value(fNumber), rows.value(fLine), rows.value(fDay), rows.value(fTime),
                                                        rows.value(fSeller), rows.value(fPrice), groups ? QString() : vatCode.left(5)},
                                                       0, rows.value(fTotal).toDouble(), rows.value(fVat).toDouble()});
                } else {
                    line->total = RoundCents(RoundCents(line->total) + s);
                    line->vat = RoundCents(RoundCents(line->vat) + v);
                }
                line->quantity += rows.value(fQuantity).toLongLong();
                if (perDay) {
                    if (const QDate d = rows.value(fDay).toDate(); !daySums || d != sumDay) {
                        sumDay = d;
                        daySums = &daily[d];
                    }
                    daySums->total = RoundCents(daySums->total + s);
                    daySums->vat = RoundCents(daySums->vat + v);
                }
                Sums &sums = breakdown[{vatCode, paymentLabel(rows.value(fPayment).toInt())}];
                sums.net = RoundCents(sums.net + (s - v));
                sums.vat = RoundCents(sums.vat + v);
                sums.total = RoundCents(sums.total + s);
            }
            ++done;
            if (progress && !progress(static_cast<int>(std::min<qint64>(100, (done * 100 + count / 2) / count))))
                return {}; // stopped: nothing was written
        }
        beginWrites();
    }
    if (!result.found) {
        // Nothing to report: the number goes back, but the finished reports' rows stay
        // removed, so that the list of them may be emptied.
        for (const char *table : {"TMPKAS01", "KASRAPNO"})
            store::DeleteByKey(db, QString::fromLatin1(table), QStringLiteral("RapNo"), {result.reportNumber});
        transaction->commit();
        return {false, QString(), true};
    }

    // The few summed rows, written at the end.
    store::RowInserter breakdownRows(db, QStringLiteral("TMPKAS02"),
                                     {QStringLiteral("RapNo"), QStringLiteral("AlvKoodi"), QStringLiteral("AlvKoodiSelite"), QStringLiteral("Selite"),
                                      QStringLiteral("Veroton"), QStringLiteral("Vero"), QStringLiteral("Yhteensa")});
    for (auto it = breakdown.cbegin(); it != breakdown.cend(); ++it)
        breakdownRows.queue({result.reportNumber, it.key().first.left(3), vatNames.of(it.key().first).value_or(QString()).left(25),
                              it.key().second, it->net, it->vat, it->total});
    breakdownRows.flush();
    if (!receipts) {
        store::RowInserter salesRows(db, QStringLiteral("TMPKAS03"),
                                     {QStringLiteral("RapNo"), QStringLiteral("KTNimi"), QStringLiteral("Knro"), QStringLiteral("KRivi"),
                                      QStringLiteral("KPvm"), QStringLiteral("KKlo"), QStringLiteral("KMy"), QStringLiteral("KHinta"),
                                      QStringLiteral("KLvvKoodi"), QStringLiteral("KMaara"), QStringLiteral("KSumma"), QStringLiteral("KLvv")});
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            salesRows.queue(QVariantList{result.reportNumber, it.key().left(35)} + it->first
                            + QVariantList{it->quantity, it->total, it->vat});
        salesRows.flush();
        store::AppendRow(db, QStringLiteral("TMPKAS04"),
                         {{QStringLiteral("RapNo"), result.reportNumber}, {QStringLiteral("Knro"), 1},
                          {QStringLiteral("Selite"), translate(QStringLiteral("MdiCPrKassaRaportti.C03"), QStringLiteral("Myynti Yhteensä")).left(35)},
                          {QStringLiteral("Yhteensa"), total}, {QStringLiteral("AlvYhteensa"), vatTotal}});
        if (perDay) {
            // Every day of the period, also those without sales, numbered yyyymmdd after the total.
            store::RowInserter dayRows(db, QStringLiteral("TMPKAS04"),
                                       {QStringLiteral("RapNo"), QStringLiteral("Knro"), QStringLiteral("Selite"), QStringLiteral("Yhteensa"),
                                        QStringLiteral("AlvYhteensa")});
            for (QDate d = request.from; d <= request.to; d = d.addDays(1)) {
                const Sums sums = daily.count(d) ? daily.at(d) : Sums{};
                dayRows.queue({result.reportNumber, DayRowNumber(d), d.toString(QStringLiteral("d.M.yyyy")), sums.total, sums.vat});
            }
            dayRows.flush();
        }
    }
    const QString title = request.type == CashReportType::Receipts    ? QStringLiteral("Kassaraportti")
        : request.type == CashReportType::ProductSales                ? QStringLiteral("Kassaraportti, tuotemyynti")
                                                                      : QStringLiteral("Kassaraportti, tuoteryhmämyynti");
    store::TableCursor heading(db, QStringLiteral("TMPKAS01"));
    heading.setIndexFieldNames(QStringLiteral("RapNo;Vakio"));
    heading.open();
    if (!heading.findKey({result.reportNumber, QStringLiteral("1")}))
        throw store::DbError(QStringLiteral("The heading row of report %1 is gone.").arg(result.reportNumber));
    heading.edit();
    heading.setValue(QStringLiteral("Otsikko"), translate(QStringLiteral("MdiCPrKassaRaportti.C01"), title).left(40));
    heading.setValue(QStringLiteral("Aikarajat"),
                     QString(translate(QStringLiteral("MdiCPrKassaRaportti.C02"), QStringLiteral("Ajalta: ")) + request.periodText).left(40));
    heading.setValue(QStringLiteral("Yhteensa"), total);
    heading.setValue(QStringLiteral("Vero"), vatTotal);
    heading.post();
    transaction->commit();
    result.finishedRemoved = true;
    return result;
}

} // namespace vadov::reports

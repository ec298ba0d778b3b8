#include "cashbuild.h"

#include "core/money.h"
#include "store/rowwriter.h"
#include "store/tablecursor.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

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

} // namespace

CashBuildResult BuildCashReport(store::Database &db, const CashBuildRequest &request, const Translator &translate,
                                const std::function<bool(int percent)> &progress)
{
    CashBuildResult result;
    const bool receipts = request.type == CashReportType::Receipts;
    const bool groups = request.type == CashReportType::GroupSales;

    store::Transaction transaction(db);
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
    for (const QString &number : std::as_const(finished)) {
        for (const char *table : {"TMPKAS01", "TMPKAS02", "TMPKAS03", "TMPKAS04", "KASRAPNO"})
            store::DeleteByKey(db, QString::fromLatin1(table), QStringLiteral("RapNo"), {number});
    }

    // The number is the heading row's key: taken only by the build whose row got in.
    store::RowInserter headings(db, QStringLiteral("TMPKAS01"),
                                {QStringLiteral("RapNo"), QStringLiteral("Vakio"), QStringLiteral("KassaNo")}, store::OnConflict::Ignore);
    do {
        result.reportNumber = QString::number(QRandomGenerator::global()->bounded(9'999'999));
    } while (!headings.insert({result.reportNumber, QStringLiteral("1"), request.till}));
    store::AppendRow(db, QStringLiteral("KASRAPNO"), {{QStringLiteral("RapNo"), result.reportNumber}, {QStringLiteral("Luotu"), request.now}});

    store::TableCursor rows(db, QStringLiteral("KASKUITT"));
    rows.setIndexFieldNames(QStringLiteral("KassaNo;KPvm;KNro;KRivi"));
    rows.setBatchSize(1024);
    rows.open();
    rows.setRange({request.till, request.from}, {request.till, request.to});
    const qint64 count = std::max<qint64>(1, rows.recordCount());

    NamesByKey vatNames(db, QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"), QStringLiteral("AlvSelite"));
    std::optional<NamesByKey> productGroups, groupNames;
    if (groups) {
        productGroups.emplace(db, QStringLiteral("KASTUOTE"), QStringLiteral("TKoodi"), QStringLiteral("TRyhma"));
        groupNames.emplace(db, QStringLiteral("KASRYHMA"), QStringLiteral("RKoodi"), QStringLiteral("RNimi"));
    }
    std::optional<store::RowInserter> receiptRows, receiptList;
    if (receipts) {
        receiptRows.emplace(db, QStringLiteral("TMPKAS03"),
                            QStringList{QStringLiteral("RapNo"), QStringLiteral("Knro"), QStringLiteral("KRivi"), QStringLiteral("KPvm"),
                                        QStringLiteral("KKlo"), QStringLiteral("KTNimi"), QStringLiteral("KMy"), QStringLiteral("KMaara"),
                                        QStringLiteral("KHinta"), QStringLiteral("KSumma"), QStringLiteral("KLvv"), QStringLiteral("KLvvKoodi")});
        receiptList.emplace(db, QStringLiteral("TMPKAS04"),
                            QStringList{QStringLiteral("RapNo"), QStringLiteral("Knro"), QStringLiteral("Selite"), QStringLiteral("Yhteensa"),
                                        QStringLiteral("AlvYhteensa"), QStringLiteral("AsNo"), QStringLiteral("AsNimi")});
    }
    std::optional<store::TableCursor> customers;
    if (receipts) {
        customers.emplace(db, QStringLiteral("KASASI"));
        customers->setIndexName(QStringLiteral("FF$PRIMARY"));
        customers->open();
    }

    QMap<std::pair<QString, QString>, Sums> breakdown; // (VAT code, payment label)
    QMap<QString, SalesLine> lines;                     // sales key, in the key's order
    QSet<qint64> listed;                                // receipts in the list (a second sum row adds none)
    double total = 0, vatTotal = 0;
    qint64 done = 0;
    const QString dash = QStringLiteral("-");
    for (rows.first(); rows.hasRow() && !rows.eof(); rows.next()) {
        result.found = true;
        const int type = rows.value(QStringLiteral("KTyyppi")).toInt();
        const double s = RoundCents(rows.value(QStringLiteral("KSumma")).toDouble());
        const double v = RoundCents(rows.value(QStringLiteral("KLvv")).toDouble());
        const QVariant number = rows.value(QStringLiteral("KNro"));
        if (type == 0) {
            total = RoundCents(total + s);
            vatTotal = RoundCents(vatTotal + v);
            const QString vatCode = rows.text(QStringLiteral("KLvvkdi"));
            if (receipts) {
                receiptRows->insert({result.reportNumber, number, rows.value(QStringLiteral("KRivi")), rows.value(QStringLiteral("KPvm")),
                                     rows.value(QStringLiteral("KKlo")), rows.value(QStringLiteral("KTNimi")), rows.value(QStringLiteral("KMy")),
                                     rows.value(QStringLiteral("KMaara")), rows.value(QStringLiteral("KHinta")), rows.value(QStringLiteral("KSumma")),
                                     rows.value(QStringLiteral("KLvv")), vatCode.left(5)});
            } else {
                QString key = rows.text(QStringLiteral("KTNimi"));
                if (groups) {
                    const auto group = productGroups->of(rows.text(QStringLiteral("KTKoodi")));
                    key = group ? groupNames->of(*group).value_or(dash) : dash;
                }
                auto line = lines.find(key);
                if (line == lines.end()) {
                    line = lines.insert(key, SalesLine{{number, rows.value(QStringLiteral("KRivi")), rows.value(QStringLiteral("KPvm")),
                                                        rows.value(QStringLiteral("KKlo")), rows.value(QStringLiteral("KMy")),
                                                        rows.value(QStringLiteral("KHinta")), groups ? QString() : vatCode.left(5)},
                                                       0, rows.value(QStringLiteral("KSumma")).toDouble(), rows.value(QStringLiteral("KLvv")).toDouble()});
                } else {
                    line->total = RoundCents(RoundCents(line->total) + s);
                    line->vat = RoundCents(RoundCents(line->vat) + v);
                }
                line->quantity += rows.value(QStringLiteral("KMaara")).toLongLong();
            }
            Sums &sums = breakdown[{vatCode, PaymentLabel(rows.value(QStringLiteral("KMaksuTapa")).toInt(), translate)}];
            sums.net = RoundCents(sums.net + (s - v));
            sums.vat = RoundCents(sums.vat + v);
            sums.total = RoundCents(sums.total + s);
        } else if (type == 1 && receipts && !listed.contains(number.toLongLong())) {
            listed.insert(number.toLongLong());
            QString customerNumber, customerName;
            if (customers->findKey({request.till, number})) {
                customerNumber = customers->text(QStringLiteral("AsNo"));
                customerName = customers->text(QStringLiteral("AsNimi"));
            }
            receiptList->insert({result.reportNumber, number, substituted(rows.text(QStringLiteral("KTNimi")), translate), s, v,
                                 customerNumber, customerName});
        }
        ++done;
        if (progress && !progress(static_cast<int>(std::min<qint64>(100, (done * 100 + count / 2) / count))))
            return {}; // stopped: the transaction rolls back
    }
    if (!result.found)
        return {}; // the transaction rolls back: not even the heading row stays

    // The few summed rows, written at the end.
    store::RowInserter breakdownRows(db, QStringLiteral("TMPKAS02"),
                                     {QStringLiteral("RapNo"), QStringLiteral("AlvKoodi"), QStringLiteral("AlvKoodiSelite"), QStringLiteral("Selite"),
                                      QStringLiteral("Veroton"), QStringLiteral("Vero"), QStringLiteral("Yhteensa")});
    for (auto it = breakdown.cbegin(); it != breakdown.cend(); ++it)
        breakdownRows.insert({result.reportNumber, it.key().first.left(3), vatNames.of(it.key().first).value_or(QString()).left(25),
                              it.key().second, it->net, it->vat, it->total});
    if (!receipts) {
        store::RowInserter salesRows(db, QStringLiteral("TMPKAS03"),
                                     {QStringLiteral("RapNo"), QStringLiteral("KTNimi"), QStringLiteral("Knro"), QStringLiteral("KRivi"),
                                      QStringLiteral("KPvm"), QStringLiteral("KKlo"), QStringLiteral("KMy"), QStringLiteral("KHinta"),
                                      QStringLiteral("KLvvKoodi"), QStringLiteral("KMaara"), QStringLiteral("KSumma"), QStringLiteral("KLvv")});
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            salesRows.insert(QVariantList{result.reportNumber, it.key().left(35)} + it->first
                             + QVariantList{it->quantity, it->total, it->vat});
        store::AppendRow(db, QStringLiteral("TMPKAS04"),
                         {{QStringLiteral("RapNo"), result.reportNumber}, {QStringLiteral("Knro"), 1},
                          {QStringLiteral("Selite"), translate(QStringLiteral("MdiCPrKassaRaportti.C03"), QStringLiteral("Myynti Yhteensä"))},
                          {QStringLiteral("Yhteensa"), total}, {QStringLiteral("AlvYhteensa"), vatTotal}});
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
    transaction.commit();
    return result;
}

} // namespace vadov::reports

// The charts of the product-sales and product-group-sales reports: drawn from the report's own
// rows, their figures those of the table to the cent, in the PDF, over one day and several,
// without sales, and over many groups.
#include "support/pdfwords.h"
#include "support/testdatabase.h"

#include "core/money.h"
#include "reports/cashbuild.h"
#include "reports/cashlayouts.h"

#include <QPainter>
#include <QPicture>
#include <QtTest>

#include <map>

using namespace vadov;
using namespace vadov::reports;

namespace {

const Translator kFinnish = [](const QString &, const QString &text) { return text; };
const CompanyLines kCompany{"Liikuntakeskus", ""};

void row(store::Database &db, int receipt, int number, int type, const QDate &day, const QString &code, const QString &name, int quantity,
         double total, double vat)
{
    test::AddRow(db, "KASKUITT", {{"KassaNo", 1}, {"KNro", receipt}, {"KRivi", number}, {"KTyyppi", type}, {"KMaksuTapa", receipt % 3},
                                  {"KPvm", day}, {"KKlo", QTime(10, 0)}, {"KTKoodi", code}, {"KTNimi", name}, {"KMy", " 1"},
                                  {"KMaara", quantity}, {"KHinta", quantity ? total / quantity : 0.0}, {"KSumma", total},
                                  {"KLvv", vat}, {"KLvvkdi", type ? "88" : "24"}});
}

// The figure a report prints for an amount, back as cents.
qint64 centsOf(const QString &figure)
{
    QString plain = figure;
    plain.remove(QChar(0x00A0)).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::llround(value * 100) : std::numeric_limits<qint64>::min();
}

qint64 centsOf(double amount)
{
    return std::llround(RoundCents(amount) * 100);
}

// A report's printed bands, read as a person reads the page: the table's lines (name and
// sum), its grand total, and each chart's bars (label, figure and the bar's value).
struct Bar {
    QString label, figure;
    double value = 0;
};
struct Read {
    QList<std::pair<QString, QString>> lines;
    QString grandTotal;
    QList<QList<Bar>> charts;
    QStringList chartTexts; // the texts of the charts' other bands: titles, scales, no-sales text
};

Read readReport(const Layout &layout)
{
    Read read;
    bool inChart = false;
    for (const PrintedBand &band : BandsOf(layout)) {
        if (!band.band->figure) {
            // A line of the table: name, quantity, VAT, sum, VAT code; the totals: VAT, sum.
            if (band.texts.size() == 5)
                read.lines.append({band.texts[0], band.texts[3]});
            else if (band.texts.size() == 2 && band.band->rules.size() == 2)
                read.grandTotal = band.texts[1];
            continue;
        }
        if (band.band->bars.isEmpty()) {
            inChart = false;
            read.chartTexts += band.texts;
            continue;
        }
        if (!inChart)
            read.charts.append(QList<Bar>());
        inChart = true;
        read.charts.last().append({band.texts[0], band.texts[1], band.values.value(0)});
    }
    return read;
}

// Sales of several groups over the days of a period: amounts of three decimals that round
// differently one by one than summed, a return, and a day without sales.
struct Sales {
    std::map<QString, qint64> byGroup;  // cents, each row to cents first as the build does
    std::map<QDate, qint64> byDay;
    qint64 total = 0;
};

Sales sell(store::Database &db, const QDate &from, int days, int groups, const QString &groupPrefix = QStringLiteral("Ryhmä "))
{
    Sales sales;
    for (int g = 0; g < groups; ++g) {
        const QString code = QString::number(100 + g), group = QStringLiteral("G%1").arg(g);
        test::AddRow(db, "KASTUOTE", {{"TKoodi", code}, {"TNimi", QStringLiteral("Tuote %1").arg(g)}, {"TRyhma", group}});
        test::AddRow(db, "KASRYHMA", {{"RKoodi", group}, {"RNimi", QString(groupPrefix + QString::number(g))}});
    }
    int receipt = 0;
    for (int d = 0; d < days; ++d) {
        const QDate day = from.addDays(d);
        if (days > 2 && d == 1)
            continue; // a day without sales
        for (int g = 0; g < groups; ++g) {
            ++receipt;
            const double first = 0.125 + g * 1.333 + d * 0.5, second = g == 1 ? -5.005 : 2.005 * (1 + d % 3);
            row(db, receipt, 1, 0, day, QString::number(100 + g), QStringLiteral("Tuote %1").arg(g), 1, first, first * 0.2);
            row(db, receipt, 2, 0, day, QString::number(100 + g), QStringLiteral("Tuote %1").arg(g), g == 1 ? -1 : 2, second, second * 0.2);
            row(db, receipt, 3, 1, day, "", "Summa/Käteinen", 0, first + second, 0.0);
            for (const double amount : {first, second}) {
                sales.byGroup[groupPrefix + QString::number(g)] += centsOf(amount);
                sales.byDay[day] += centsOf(amount);
                sales.total += centsOf(amount);
            }
        }
    }
    return sales;
}

CashBuildResult build(store::Database &db, CashReportType type, const QDate &from, const QDate &to)
{
    return BuildCashReport(db, {type, 1, from, to, from.toString("d.M.yyyy") + " - " + to.toString("d.M.yyyy"), {}}, kFinnish);
}

Layout layoutOf(store::Database &db, CashReportType type, const QString &reportNumber)
{
    return SalesLayout(db, kCompany, reportNumber, type == CashReportType::GroupSales ? 2 : 1, kFinnish);
}

} // namespace

class TstSalesChart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresAreTheTables_data();
    void figuresAreTheTables();
    void oneDayHasNoDayChart_data() { test::AddEngineRows(); }
    void oneDayHasNoDayChart();
    void chartIsInThePdf();
    void noSales_data() { test::AddEngineRows(); }
    void noSales();
    void manyGroups();
};

void TstSalesChart::figuresAreTheTables_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("type");
    for (const QString &engine : test::Engines()) {
        for (const int type : {1, 2})
            QTest::addRow("%s %s", qPrintable(engine), type == 1 ? "products" : "groups") << engine << type;
    }
}

void TstSalesChart::figuresAreTheTables()
{
    QFETCH(QString, engine);
    QFETCH(int, type);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate from(2026, 12, 1), to(2026, 12, 7);
    const Sales sales = sell(db, from, 7, 6);
    const CashBuildResult result = build(db, static_cast<CashReportType>(type), from, to);
    QVERIFY(result.found);
    const Read read = readReport(layoutOf(db, static_cast<CashReportType>(type), result.reportNumber));

    // The lines chart: one bar a line of the table, in its order, with the table's figure
    // for it, and a bar as long as that figure (to the cent).
    QCOMPARE(read.charts.size(), 2);
    QCOMPARE(read.lines.size(), 6);
    QCOMPARE(read.charts[0].size(), read.lines.size());
    for (qsizetype i = 0; i < read.lines.size(); ++i) {
        const Bar &bar = read.charts[0][i];
        QCOMPARE(bar.label, read.lines[i].first);
        QCOMPARE(bar.figure, read.lines[i].second);
        QCOMPARE(centsOf(bar.value), centsOf(bar.figure));
    }
    if (type == 2) { // the groups' sums, reckoned here from the receipt rows
        for (const Bar &bar : read.charts[0])
            QCOMPARE(centsOf(bar.figure), sales.byGroup.at(bar.label));
    }
    // A return is a bar to the left of zero.
    QVERIFY(std::any_of(read.charts[0].cbegin(), read.charts[0].cend(), [](const Bar &b) { return b.value < 0; }));

    // The days chart: every day of the period, the one without sales at 0,00; each day's
    // figure the receipt rows' sum of it, and together the report's grand total.
    const QList<Bar> &days = read.charts[1];
    QCOMPARE(days.size(), 7);
    qint64 sum = 0;
    for (qsizetype d = 0; d < days.size(); ++d) {
        const QDate day = from.addDays(d);
        QVERIFY2(days[d].label.endsWith(day.toString("d.M.yyyy")), qPrintable(days[d].label));
        const qint64 expected = sales.byDay.count(day) ? sales.byDay.at(day) : 0;
        QCOMPARE(centsOf(days[d].figure), expected);
        QCOMPARE(centsOf(days[d].value), expected);
        sum += centsOf(days[d].figure);
    }
    QCOMPARE(days[0].label, QStringLiteral("ti 1.12.2026"));
    QCOMPARE(days[1].figure, QStringLiteral("0,00"));
    QCOMPARE(sum, sales.total);
    QCOMPARE(centsOf(read.grandTotal), sales.total);
    // The charts are no rows of the exports.
    const ReportTable table = TableOf(layoutOf(db, static_cast<CashReportType>(type), result.reportNumber));
    for (const QStringList &r : table.rows)
        QVERIFY2(!r.join(' ').contains("12.2026"), qPrintable(r.join(' ')));
}

void TstSalesChart::oneDayHasNoDayChart()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    const Sales sales = sell(db, day, 1, 3);
    const CashBuildResult result = build(db, CashReportType::GroupSales, day, day);
    const Read read = readReport(layoutOf(db, CashReportType::GroupSales, result.reportNumber));
    QCOMPARE(read.charts.size(), 1);
    QCOMPARE(read.charts[0].size(), 3);
    QVERIFY(read.chartTexts.contains("Myynti tuoteryhmittäin"));
    QVERIFY(!read.chartTexts.contains("Myynti päivittäin"));
    qint64 sum = 0;
    for (const Bar &bar : read.charts[0])
        sum += centsOf(bar.figure);
    QCOMPARE(sum, sales.total);
    QCOMPARE(test::RowCount(db, "TMPKAS04"), 1); // the total row alone
}

void TstSalesChart::chartIsInThePdf()
{
    test::TestDatabase t("sqlite");
    store::Database &db = t.db();
    const QDate from(2026, 12, 1), to(2026, 12, 3);
    sell(db, from, 3, 4);
    const CashBuildResult result = build(db, CashReportType::GroupSales, from, to);
    const Layout layout = layoutOf(db, CashReportType::GroupSales, result.reportNumber);
    const Read read = readReport(layout);
    const QList<test::Word> words = test::wordsOf(layout);
    const QStringList lines = test::linesOf(words);
    QVERIFY2(lines.contains("Myynti tuoteryhmittäin"), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Myynti päivittäin"));
    // Each bar's label and figure on one line of the page, as the chart prints them.
    for (const QList<Bar> &chart : read.charts) {
        for (const Bar &bar : chart) {
            const QString line = bar.label + ' ' + QString(bar.figure).replace(QChar(0x00A0), ' ');
            QVERIFY2(std::count(lines.cbegin(), lines.cend(), line) >= 1, qPrintable(line + "\n" + lines.join('\n')));
        }
    }
    // The scale's figures under the bars, and nothing that runs into anything else.
    QVERIFY(textsOf(words).contains("0"));
    const QStringList collisions = test::collisionsOf(words);
    QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join('\n')));
}

void TstSalesChart::noSales()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate from(2026, 12, 1), to(2026, 12, 5);
    // Sum rows only: a report with a total of 0,00 and no lines.
    row(db, 1, 1, 1, from, "", "Summa/Käteinen", 0, 0.0, 0.0);
    const CashBuildResult result = build(db, CashReportType::ProductSales, from, to);
    QVERIFY(result.found);
    const Layout layout = layoutOf(db, CashReportType::ProductSales, result.reportNumber);
    const Read read = readReport(layout);
    QVERIFY(read.lines.isEmpty());
    QVERIFY(read.charts.isEmpty());
    QVERIFY(read.chartTexts.contains("Myynti tuotteittain"));
    QVERIFY(read.chartTexts.contains("Ei myyntiä valitulta ajalta."));
    QVERIFY(!read.chartTexts.contains("Myynti päivittäin"));
    const QStringList lines = test::linesOf(test::wordsOf(layout));
    QVERIFY2(lines.contains("Myynti tuotteittain Ei myyntiä valitulta ajalta."), qPrintable(lines.join('\n')));

    // A report number without rows has no pages at all, and the PDF is written all the same.
    const Layout none = layoutOf(db, CashReportType::GroupSales, "EI-OLE");
    Renderer renderer(none);
    QPicture page;
    QPainter painter(&page);
    QVERIFY(!renderer.paintNextPage(painter));
    QTemporaryDir dir;
    QVERIFY(WritePdf(none, dir.filePath("none.pdf")));
}

void TstSalesChart::manyGroups()
{
    test::TestDatabase t("sqlite");
    store::Database &db = t.db();
    const QDate from(2026, 12, 1), to(2026, 12, 2);
    // 150 groups of names as long as a group's name is kept.
    const QString prefix = QStringLiteral("Uimahallin kausikortit ja liput ");
    const Sales sales = sell(db, from, 2, 150, prefix);
    const CashBuildResult result = build(db, CashReportType::GroupSales, from, to);
    const Layout layout = layoutOf(db, CashReportType::GroupSales, result.reportNumber);
    const Read read = readReport(layout);
    QCOMPARE(read.charts.value(0).size(), 150);
    for (const Bar &bar : read.charts[0])
        QCOMPARE(centsOf(bar.figure), sales.byGroup.at(bar.label));

    const QList<test::Word> words = test::wordsOf(layout);
    const QStringList collisions = test::collisionsOf(words);
    QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join('\n')));
    // The chart goes on over pages; its title never stands at a page's foot without bars.
    int pages = 0;
    for (const test::Word &w : words)
        pages = std::max(pages, w.page);
    QVERIFY(pages >= 4);
    for (const char *title : {"tuoteryhmittäin", "päivittäin"}) {
        const auto at = std::find_if(words.cbegin(), words.cend(), [&](const test::Word &w) { return w.text == QString::fromUtf8(title); });
        QVERIFY(at != words.cend());
        int barsBelow = 0;
        for (const test::Word &w : words)
            barsBelow += w.page == at->page && w.top > at->top + 3 && w.left < 20 ? 1 : 0;
        QVERIFY2(barsBelow >= 2, title);
    }
    // The pages the chart goes on over carry no column heading of the table.
    const auto chartStart = std::find_if(words.cbegin(), words.cend(), [](const test::Word &w) { return w.text == "tuoteryhmittäin"; });
    QVERIFY(test::textsOf(words, 1).contains("Alv-määrä"));
    for (int page = chartStart->page + 1; page <= pages; ++page)
        QVERIFY2(!test::textsOf(words, page).contains("Alv-määrä"), qPrintable(QString::number(page)));
    // Every label whole on its page: the words of each bar's line are the label's.
    const QStringList lines = test::linesOf(words);
    for (const Bar &bar : read.charts[0])
        QVERIFY2(lines.contains(bar.label + ' ' + QString(bar.figure).replace(QChar(0x00A0), ' ')), qPrintable(bar.label));
}

QTEST_MAIN(TstSalesChart)
#include "tst_saleschart.moc"

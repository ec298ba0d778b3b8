/*
 * Tests BuildCashReport, which reads the receipt rows in KASKUITT for a till and a period and
 * stores a report under a new report number in TMPKAS01 to TMPKAS04. It also tests the
 * TMdiCPrKassaRaportti window that runs a build. Helpers insert receipt rows, read one report's
 * rows back as text through a TableCursor ranged on RapNo, and count or paint a report. Tests
 * cover stored totals and rounding to cents, the receipt list, product and group sales, translated
 * and cut texts, and removal of finished and day-old reports. Others run a build on its own
 * connection beside a second build, a preview, a sale and a register save.
 */
#include "support/testdatabase.h"
#include "support/workstation.h"

#include "reports/kassaraportti.h"
#include "shell/dayfield.h"
#include "shell/radiogroup.h"
#include "store/registerrows.h"
#include "till/receiptsaver.h"

#include "reports/cashbuild.h"
#include "reports/cashlayouts.h"
#include "reports/shownreport.h"
#include "core/money.h"
#include "store/cashsums.h"
#include "store/lookups.h"
#include "store/tablecursor.h"

#include <QDateEdit>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QPicture>
#include <QtTest>

#include <thread>

using namespace vadov;
using namespace vadov::reports;

namespace {

// Returns every text as given, so the reports keep their Finnish texts.
const Translator kFinnish = [](const QString &, const QString &text) { return text; };

// A receipt row as the till stores it.
void row(store::Database &db, int till, int receipt, int number, int type, int payment, const QDate &day, const QString &code,
         const QString &name, int quantity, double total, double vat, const QString &vatCode)
{
    // The price is the total divided by the quantity, and 0 when the quantity is 0, as on sum
    // rows, so nothing is divided by zero; every row is timed 10:00 and its VAT code goes to
    // KLvvkdi.
    test::AddRow(db, "KASKUITT", {{"KassaNo", till}, {"KNro", receipt}, {"KRivi", number}, {"KTyyppi", type}, {"KMaksuTapa", payment},
                                  {"KPvm", day}, {"KKlo", QTime(10, 0)}, {"KTKoodi", code}, {"KTNimi", name}, {"KMy", " 1"},
                                  {"KMaara", quantity}, {"KHinta", quantity ? total / quantity : 0.0}, {"KSumma", total},
                                  {"KLvv", vat}, {"KLvvkdi", vatCode}});
}

QList<QStringList> rowsOf(store::Database &db, const char *table, const QString &order, const QString &report, const QStringList &fields)
{
    // setRange on the first index field, RapNo, limits the cursor to one report's rows, read in
    // the order of the rest of the index.
    store::TableCursor c(db, QString::fromLatin1(table));
    c.setIndexFieldNames(order);
    c.open();
    c.setRange({report}, {report});
    QList<QStringList> rows;
    // Values are read with c.text, so amounts come back as the database prints them, such as 18.24
    // or 13.
    for (c.first(); c.hasRow() && !c.eof(); c.next()) {
        QStringList texts;
        for (const QString &field : fields)
            texts.append(c.text(field));
        rows.append(texts);
    }
    return rows;
}

CashBuildResult build(store::Database &db, CashReportType type, const QDate &from, const QDate &to, const QStringList &finished = {},
                      const QDateTime &now = QDateTime::currentDateTime())
{
    // The period text is made from the two dates, for example 1.12.2026 - 31.12.2026, and the
    // report is built for till 1.
    return BuildCashReport(db, {type, 1, from, to, from.toString("d.M.yyyy") + " - " + to.toString("d.M.yyyy"), finished, now}, kFinnish);
}

// Receipts of till 1 on one day, each of two product rows and a sum row; a few of till 2.
void receipts(store::Database &db, int count, const QDate &day)
{
    // Receipt n of till 1 holds rows of 2.50 and 7.00 and a sum row of 9.50; its payment is n % 3,
    // and the sum row is named Summa/Pankkikortti when that is 2. Every tenth receipt also gets a
    // row of till 2 with the same number.
    for (int n = 1; n <= count; ++n) {
        row(db, 1, n, 1, 0, n % 3, day, "1", QStringLiteral("Tuote %1").arg(n % 7), 1, 2.5, 0.23, "10");
        row(db, 1, n, 2, 0, n % 3, day, "2", QStringLiteral("Tuote %1").arg(n % 5), 2, 7.0, 0.64, "24");
        row(db, 1, n, 3, 1, n % 3, day, "", n % 3 == 2 ? "Summa/Pankkikortti" : "Summa/Käteinen", 0, 9.5, 0.87, "88");
        if (n % 10 == 0)
            row(db, 2, n, 1, 0, 0, day, "1", "Toinen kassa", 1, 1.0, 0.1, "10");
    }
}

// Counts one report's rows in all four report tables together.
int reportRows(store::Database &db, const QString &report)
{
    int count = 0;
    for (const char *table : {"TMPKAS01", "TMPKAS02", "TMPKAS03", "TMPKAS04"}) {
        store::TableCursor c(db, QString::fromLatin1(table));
        c.setIndexFieldNames("RapNo");
        c.open();
        c.setRange({report}, {report});
        count += static_cast<int>(c.recordCount());
    }
    return count;
}

// Every page a renderer paints, as picture bytes; `afterFirstPage` runs once the first is painted.
QList<QByteArray> pagesOf(Renderer &renderer, const std::function<void()> &afterFirstPage = {})
{
    // Each page is painted into a fresh QPicture.
    QList<QByteArray> pages;
    for (;;) {
        QPicture page;
        QPainter painter(&page);
        const bool painted = renderer.paintNextPage(painter);
        // The painter is ended before the picture's bytes are read, so the stored page is
        // complete.
        painter.end();
        if (!painted)
            return pages;
        pages.append(QByteArray(page.data(), page.size()));
        // The callback runs once, right after the first page is stored, so every later page is
        // painted after it.
        if (pages.size() == 1 && afterFirstPage)
            afterFirstPage();
    }
}

} // namespace

class TstCashBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cashReport_data() { test::AddEngineRows(); }
    void cashReport();
    void serverCentsAsTheProgramRounds_data() { test::AddEngineRows(); }
    void serverCentsAsTheProgramRounds();
    void eachReceiptListedOnce_data() { test::AddEngineRows(); }
    void eachReceiptListedOnce();
    void salesReports_data() { test::AddEngineRows(); }
    void salesReports();
    void onlyFinishedReportsGo_data() { test::AddEngineRows(); }
    void onlyFinishedReportsGo();
    void translatedLabels();
    void rowsWithoutVatCode_data();
    void rowsWithoutVatCode();
    void longTranslationsAreCut_data() { test::AddEngineRows(); }
    void longTranslationsAreCut();
    void serverClock_data() { test::AddEngineRows(); }
    void serverClock();
    void emptyBuildRemovesFinishedReports_data() { test::AddEngineRows(); }
    void emptyBuildRemovesFinishedReports();
    void twoWorkstationsBuildAtOnce_data() { test::AddEngineRows(); }
    void twoWorkstationsBuildAtOnce();
    // A sale and a register save made while a build runs on its own connection stay stored
    // when the build is then stopped, and when it fails.
    void savesMadeDuringABuildStay_data();
    void savesMadeDuringABuildStay();
    void previewStaysWholeDuringAnotherBuild_data() { test::AddEngineRows(); }
    void previewStaysWholeDuringAnotherBuild();
    void reportShownForDaysStays_data() { test::AddEngineRows(); }
    void reportShownForDaysStays();
    void unreadableDayIsSaid();
};

void TstCashBuild::cashReport()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1), last(2026, 12, 31);
    test::AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvSelite", "Liikunta"}, {"AlvPros", 10.0}});
    // Receipt 1 in cash, receipt 2 by bank card, both with VAT code 10; receipt 3 without a
    // sum row; a receipt of another till; one of the day after the period.
    row(db, 1, 1, 1, 0, 0, day, "1001", "Uinti", 1, 0.125, 0.0, "10");
    // Each 0.125 row rounds to 0.12 on its own, so receipt 1 adds 0.24 to the totals.
    row(db, 1, 1, 2, 0, 0, day, "1001", "Uinti", 1, 0.125, 0.0, "10");
    // The sum row's own 0.25 is what the receipt list shows.
    row(db, 1, 1, 3, 1, 0, day, "", "Summa/Käteinen", 0, 0.25, 0.0, "88");
    row(db, 1, 2, 1, 0, 2, last, "1001", "Uinti", 2, 13.0, 1.18, "10");
    row(db, 1, 2, 2, 1, 2, last, "", "Summa/Pankkikortti", 0, 13.0, 1.18, "88");
    row(db, 1, 3, 1, 0, 0, day, "9", "Ei summariviä", 1, 5.0, 0.45, "77");
    row(db, 2, 1, 1, 0, 0, day, "1001", "Toinen kassa", 1, 99.0, 9.0, "10");
    // Dated the day after the last day, so it falls outside the period.
    row(db, 1, 4, 1, 0, 0, last.addDays(1), "1001", "Myöhemmin", 1, 50.0, 4.5, "10");
    // The customer key is padded to 15 characters and comes back padded in the list.
    test::AddRow(db, "KASASI", {{"KassaNo", 1}, {"KNro", 2}, {"AsNo", QString("1005").rightJustified(15)}, {"AsNimi", "Korhonen Juha"}});

    const CashBuildResult result = build(db, CashReportType::Receipts, day, last);
    QVERIFY(result.found);
    const QString rap = result.reportNumber;
    // The heading is read by the RapNo;Vakio index; the build puts Ajalta: before the period text.
    const auto heading = rowsOf(db, "TMPKAS01", "RapNo;Vakio", rap, {"Otsikko", "Aikarajat", "Yhteensa", "Vero", "KassaNo"});
    // 0.125 + 0.125 is 0.24 (each row to cents first), + 13.00 + 5.00; the end day included.
    QCOMPARE(heading, (QList<QStringList>{{"Kassaraportti", "Ajalta: 1.12.2026 - 31.12.2026", "18.24", "1.63", "1"}}));
    const auto list = rowsOf(db, "TMPKAS04", "RapNo;Knro", rap, {"Knro", "Selite", "Yhteensa", "AsNo", "AsNimi"});
    QCOMPARE(list, (QList<QStringList>{{"1", "Summa/Käteinen", "0.25", "", ""},
                                       {"2", "Summa/Pankkikortti", "13", QString("1005").rightJustified(15), "Korhonen Juha"}}));
    // Sum rows are not kept in TMPKAS03: the four rows are receipt 1's two product rows and the
    // single product rows of receipts 2 and 3.
    const auto receiptRows = rowsOf(db, "TMPKAS03", "RapNo;Knro;KRivi", rap, {"Knro", "KRivi", "KTNimi"});
    QCOMPARE(receiptRows.size(), 4); // receipt 3 is in the rows and totals, not in the list
    QVERIFY(!receiptRows.contains(QStringList{"1", "1", "Toinen kassa"}));
    // One VAT code under cash and under bank card: two breakdown rows; an unknown code has no text.
    const auto breakdown = rowsOf(db, "TMPKAS02", "RapNo;AlvKoodi;Selite", rap, {"AlvKoodi", "AlvKoodiSelite", "Selite", "Yhteensa"});
    QCOMPARE(breakdown, (QList<QStringList>{{"10", "Liikunta", "Käteismyynti", "0.24"},
                                            {"10", "Liikunta", "Pankkikortti", "13"},
                                            {"77", "", "Käteismyynti", "5"}}));

    // A second build gets a number of its own; a start after the end finds nothing and stores nothing.
    QVERIFY(build(db, CashReportType::Receipts, day, last).reportNumber != rap);
    // Start and end swapped: nothing is found.
    const CashBuildResult none = build(db, CashReportType::Receipts, last, day);
    QVERIFY(!none.found);
    store::TableCursor headings(db, "TMPKAS01");
    headings.open();
    // Only the two builds that found receipts left a heading.
    QCOMPARE(headings.recordCount(), 2);
}

// The server rounds each amount to cents exactly as the program does (half to even, of the
// amount times 100 as a double), also at half cents, for negative and large amounts.
void TstCashBuild::serverCentsAsTheProgramRounds()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    // Amounts near half cents whose binary form lies a little above or below the half, such as
    // 2.675 and 1.005, and large amounts where the double has few spare digits.
    QList<double> amounts{0.125, 0.375, -0.125, -0.375, 2.675, -2.675, 1.005, -1.005, 0.005, -0.005, 0.015, 0.025, 0.1 + 0.2,
                          123456.785, -123456.785, 1e9 + 0.005, 1e9 + 0.015, 0.0, 12.5, -12.5, 0.994999999, 0.995};
    // Steps of 37 from -2000 to 2000 give 109 values, each adding a multiple of a thousandth and a
    // half-cent multiple shifted by a quarter cent.
    for (int cents = -2000; cents <= 2000; cents += 37)
        amounts << cents / 1000.0 << cents / 200.0 + 0.0025; // many half and quarter cents
    // A fixed seed gives the same 500 amounts, up to 100000 either way, on every run.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 500; ++i)
        amounts << (random.generateDouble() - 0.5) * 2e5;
    {
        // All rows are written in one transaction, committed before the grouping reads them.
        store::Transaction transaction(db);
        for (qsizetype i = 0; i < amounts.size(); ++i) // one VAT code a row: each row is a group of its own
            row(db, 1, 1, static_cast<int>(i + 1), 0, 0, QDate(2026, 3, 1), "1", "Tuote", 1, amounts[i], -amounts[i],
                QString::number(i + 1));
        transaction.commit();
    }
    QHash<QString, std::pair<qint64, qint64>> byCode;
    // The server groups the rows by VAT code and gives each group's total and VAT in whole cents.
    for (const store::ReceiptRowGroup &group : store::GroupReceiptRows(db, 1, QDate(2026, 3, 1), QDate(2026, 3, 1)))
        byCode.insert(group.vatCode, {group.totalCents, group.vatCents});
    // One group per amount, so no two codes were merged.
    QCOMPARE(byCode.size(), amounts.size());
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        // The VAT is the negated amount, so each row also checks rounding of the opposite sign.
        const auto [total, vat] = byCode.value(QString::number(i + 1));
        // Cents divided by 100 must equal RoundCents exactly; the message shows the amount to 17
        // significant digits.
        if (total / 100.0 != RoundCents(amounts[i]) || vat / 100.0 != RoundCents(-amounts[i]))
            QFAIL(qPrintable(QStringLiteral("%1 rounds to %2 / %3 on the server").arg(amounts[i], 0, 'g', 17).arg(total).arg(vat)));
    }
}

void TstCashBuild::eachReceiptListedOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1), next(2026, 12, 2);
    // Receipt 7 with two sum rows; receipt 5 with a sum row on each of two days; receipt 3,
    // lower than those listed before it, only on the second day.
    row(db, 1, 5, 1, 1, 0, day, "", "Summa/Käteinen", 0, 5.0, 0.0, "88");
    // Receipt 7's two sum rows, the second by bank card; the list shows only the first, 7.00 in
    // cash.
    row(db, 1, 7, 1, 1, 0, day, "", "Summa/Käteinen", 0, 7.0, 0.0, "88");
    row(db, 1, 7, 2, 1, 2, day, "", "Summa/Pankkikortti", 0, 70.0, 0.0, "88");
    row(db, 1, 3, 1, 1, 0, next, "", "Summa/Käteinen", 0, 3.0, 0.0, "88");
    // Receipt 5's second sum row, on the next day, is not listed either: the list keeps 5.00 from
    // the first day.
    row(db, 1, 5, 2, 1, 2, next, "", "Summa/Pankkikortti", 0, 50.0, 0.0, "88");
    row(db, 1, 9, 1, 1, 0, next, "", "Summa/Käteinen", 0, 9.0, 0.0, "88");
    // The list is read by RapNo;Knro, so receipt 3 comes first although its only row is on the
    // second day.
    const CashBuildResult result = build(db, CashReportType::Receipts, day, next);
    QCOMPARE(rowsOf(db, "TMPKAS04", "RapNo;Knro", result.reportNumber, {"Knro", "Selite", "Yhteensa"}),
             (QList<QStringList>{{"3", "Summa/Käteinen", "3"}, {"5", "Summa/Käteinen", "5"}, {"7", "Summa/Käteinen", "7"},
                                 {"9", "Summa/Käteinen", "9"}}));
}

void TstCashBuild::salesReports()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    // Products 1 and 2 lie in groups K1 and K2, which share the name Kahvila; product 3 points to
    // a group that is not in KASRYHMA.
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1"}, {"TNimi", "Kahvi"}, {"TRyhma", "K1"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "2"}, {"TNimi", "Tee"}, {"TRyhma", "K2"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "3"}, {"TNimi", "Pulla"}, {"TRyhma", "POISTETTU"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "KAAKAO"}, {"TNimi", "Kaakao"}, {"TRyhma", "K2"}});
    test::AddRow(db, "KASRYHMA", {{"RKoodi", "K1"}, {"RNimi", "Kahvila"}});
    test::AddRow(db, "KASRYHMA", {{"RKoodi", "K2"}, {"RNimi", "Kahvila"}}); // two groups, one name
    // Three rows of 0.333; one name from two codes; an unknown product; a group gone.
    row(db, 1, 1, 1, 0, 0, day, "1", "Kahvi", 1, 0.333, 0.0, "14");
    // Rows of 0.333 each round to 0.33 before adding, so Kahvi comes to 0.99 for a quantity of 1 +
    // 2 + 1, from two product codes.
    row(db, 1, 1, 2, 0, 0, day, "2", "Kahvi", 2, 0.333, 0.0, "14");
    row(db, 1, 1, 3, 0, 0, day, "1", "Kahvi", 1, 0.333, 0.0, "14");
    // Code X is not in KASTUOTE; the row is still listed under the name it was sold with.
    row(db, 1, 1, 4, 0, 0, day, "X", "Tuntematon", 1, 2.0, 0.0, "24");
    row(db, 1, 1, 5, 0, 0, day, "3", "Pulla", 1, 3.0, 0.0, "14");
    row(db, 1, 1, 6, 1, 0, day, "", "Summa/Käteinen", 0, 6.0, 0.0, "88");
    row(db, 1, 2, 1, 0, 0, day, "kaakao", "Kaakao", 1, 1.0, 0.0, "14"); // the code as typed, in another case

    // Product sales add up by name: 1 + 0.99 + 3 + 2 = 6.99 is the single total row, and the sum
    // row's 6.00 is not counted.
    const CashBuildResult products = build(db, CashReportType::ProductSales, day, day);
    const auto productLines = rowsOf(db, "TMPKAS03", "RapNo;KTNimi", products.reportNumber, {"KTNimi", "KMaara", "KSumma", "KLvvKoodi"});
    QCOMPARE(productLines, (QList<QStringList>{{"Kaakao", "1", "1", "14"}, {"Kahvi", "4", "0.99", "14"}, {"Pulla", "1", "3", "14"},
                                               {"Tuntematon", "1", "2", "24"}}));
    QCOMPARE(rowsOf(db, "TMPKAS04", "RapNo;Knro", products.reportNumber, {"Knro", "Selite", "Yhteensa"}),
             (QList<QStringList>{{"1", "Myynti Yhteensä", "6.99"}}));
    QCOMPARE(rowsOf(db, "TMPKAS01", "RapNo;Vakio", products.reportNumber, {"Otsikko"}).value(0).value(0),
             QStringLiteral("Kassaraportti, tuotemyynti"));

    // Group sales add up by group name: Kahvila takes Kahvi's 0.99 for 4 and Kaakao's 1.00 for 1,
    // while the unknown product and Pulla, whose group is gone, make the - line of 2 for 5.00;
    // neither line has a VAT code.
    const CashBuildResult groups = build(db, CashReportType::GroupSales, day, day);
    const auto groupLines = rowsOf(db, "TMPKAS03", "RapNo;KTNimi", groups.reportNumber, {"KTNimi", "KMaara", "KSumma", "KLvvKoodi"});
    QCOMPARE(groupLines, (QList<QStringList>{{"-", "2", "5", ""}, {"Kahvila", "5", "1.99", ""}}));

    // A period of sum rows only: a heading and a total of 0.00.
    test::TestDatabase other(engine);
    // A fresh database holding only a sum row of 0.
    row(other.db(), 1, 1, 1, 1, 0, day, "", "Summa/Käteinen", 0, 0.0, 0.0, "88");
    // The report is still found and stored, with a total of 0.
    const CashBuildResult onlySums = BuildCashReport(other.db(), {CashReportType::ProductSales, 1, day, day, "1.12.2026", {}}, kFinnish);
    QVERIFY(onlySums.found);
    QCOMPARE(rowsOf(other.db(), "TMPKAS04", "RapNo;Knro", onlySums.reportNumber, {"Yhteensa"}), (QList<QStringList>{{"0"}}));
}

void TstCashBuild::onlyFinishedReportsGo()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    row(db, 1, 1, 1, 0, 0, day, "1", "Kahvi", 1, 2.5, 0.31, "14");
    // A fixed moment is passed to each build as its now, so the ages of the reports are exact.
    const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
    const QString mine = build(db, CashReportType::Receipts, day, day, {}, now.addSecs(-60)).reportNumber; // this workstation's, closed
    const QString theirs = build(db, CashReportType::Receipts, day, day, {}, now.addSecs(-30)).reportNumber; // another one's, in use
    const QString old = build(db, CashReportType::Receipts, day, day, {}, now.addDays(-2)).reportNumber;   // anybody's, two days old
    QVERIFY(reportRows(db, old) > 0 && reportRows(db, mine) > 0 && reportRows(db, theirs) > 0);

    // Built at now with mine named finished: mine and the two-day-old report go, the one made half
    // a minute earlier stays.
    const QString next = build(db, CashReportType::Receipts, day, day, {mine}, now).reportNumber;
    QCOMPARE(reportRows(db, old), 0);
    QCOMPARE(reportRows(db, mine), 0);
    QVERIFY(reportRows(db, theirs) > 0); // another workstation's report stays whole
    // The report left whole has as many rows as a new build of the same day.
    QCOMPARE(reportRows(db, theirs), reportRows(db, next));
}

void TstCashBuild::translatedLabels()
{
    // Runs on SQLite only.
    test::TestDatabase t("sqlite");
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    row(db, 1, 1, 1, 0, 0, day, "1", "Uinti", 1, 6.5, 0.59, "10");
    row(db, 1, 1, 2, 1, 0, day, "", "Summa/Käteinen", 0, 6.5, 0.59, "88");
    row(db, 1, 2, 1, 0, 2, day, "1", "Uinti", 1, 6.5, 0.59, "10");
    row(db, 1, 2, 2, 1, 2, day, "", "Summa/Pankkikortti", 0, 6.5, 0.59, "88");
    row(db, 1, 3, 1, 0, 4, day, "1", "Uinti", 1, 6.5, 0.59, "10");
    row(db, 1, 3, 2, 1, 4, day, "", "Summa/Yrityslippu", 0, 6.5, 0.59, "88"); // no text for its key: stays
    // Keys the build asks for, mapped to English texts; any other key keeps its Finnish text.
    const QHash<QString, QString> english{{"MdiCPrKassaRaportti.C01", "Cash report"},
                                          {"MdiCPrKassaRaportti.C02", "Period: "},
                                          {"MdiCPrKassaRaportti.C04", "Cash sales"},
                                          {"MdiCPrKassaRaportti.C05a", "Bank card"},
                                          {"MdiCPrKassaRaportti.C06", "Total/Cash"},
                                          {"MdiCPrKassaRaportti.C07a", "Total/Bank card"}};
    const Translator translate = [&english](const QString &key, const QString &text) { return english.value(key, text); };
    const CashBuildResult result = BuildCashReport(db, {CashReportType::Receipts, 1, day, day, "1.12.2026 - 1.12.2026", {}}, translate);
    const QString rap = result.reportNumber;
    QCOMPARE(rowsOf(db, "TMPKAS01", "RapNo;Vakio", rap, {"Otsikko", "Aikarajat"}),
             (QList<QStringList>{{"Cash report", "Period: 1.12.2026 - 1.12.2026"}}));
    // List rows by receipt number: cash, bank card, then the payment with no translation, which
    // keeps Summa/Yrityslippu.
    QCOMPARE(rowsOf(db, "TMPKAS04", "RapNo;Knro", rap, {"Selite"}),
             (QList<QStringList>{{"Total/Cash"}, {"Total/Bank card"}, {"Summa/Yrityslippu"}}));
    // Under the one VAT code the breakdown rows sort by Selite, giving Bank card, Cash sales,
    // Yrityslippu; the untranslated label is the sum row's name without Summa/.
    QCOMPARE(rowsOf(db, "TMPKAS02", "RapNo;AlvKoodi;Selite", rap, {"Selite"}),
             (QList<QStringList>{{"Bank card"}, {"Cash sales"}, {"Yrityslippu"}}));
}

void TstCashBuild::rowsWithoutVatCode_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("type");
    // Each engine runs with types 0, 1 and 2, which the test casts to CashReportType.
    for (const QString &engine : test::Engines()) {
        for (int type : {0, 1, 2})
            QTest::addRow("%s type %d", qPrintable(engine), type) << engine << type;
    }
}

void TstCashBuild::rowsWithoutVatCode()
{
    QFETCH(QString, engine);
    QFETCH(int, type);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    // A product that was not found: stored with an empty code, or without one by an earlier save.
    row(db, 1, 1, 1, 0, 0, day, "999", "", 1, 5.0, 0.9, "");
    // This row is added without KLvvkdi, KTNimi or a time, so its VAT code is left unset.
    test::AddRow(db, "KASKUITT", {{"KassaNo", 1}, {"KNro", 1}, {"KRivi", 2}, {"KTyyppi", 0}, {"KMaksuTapa", 0}, {"KPvm", day},
                                  {"KTKoodi", "998"}, {"KMaara", 1}, {"KSumma", 2.0}, {"KLvv", 0.36}});
    row(db, 1, 1, 3, 0, 0, day, "1", "Uinti", 1, 3.0, 0.27, "10");
    row(db, 1, 1, 4, 1, 0, day, "", "Summa/Käteinen", 0, 10.0, 1.53, "88");
    const CashBuildResult result = build(db, static_cast<CashReportType>(type), day, day);
    // Whichever type is built, the breakdown is the same: the empty and the unset code form one
    // group, 5 + 2 = 7 in total with 0.9 + 0.36 = 1.26 VAT, 5.74 without; code 10 gives 3 less
    // 0.27, 2.73.
    QVERIFY(result.found);
    // The empty code has its breakdown row, beside the known one.
    QCOMPARE(rowsOf(db, "TMPKAS02", "RapNo;AlvKoodi;Selite", result.reportNumber, {"AlvKoodi", "Veroton", "Vero", "Yhteensa"}),
             (QList<QStringList>{{"", "5.74", "1.26", "7"}, {"10", "2.73", "0.27", "3"}}));
}

void TstCashBuild::longTranslationsAreCut()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1);
    row(db, 1, 1, 1, 0, 0, day, "1", "Uinti", 1, 6.5, 0.59, "10");
    row(db, 1, 1, 2, 1, 0, day, "", "Summa/Käteinen", 0, 6.5, 0.59, "88");
    // A 60-character text is returned for every key starting with MdiCPrKassaRaportti.C0.
    const QString longText = QString(60, QLatin1Char('x'));
    const Translator translate = [&longText](const QString &key, const QString &text) {
        return key.startsWith(QLatin1String("MdiCPrKassaRaportti.C0")) ? longText : text;
    };
    const CashBuildResult cash = BuildCashReport(db, {CashReportType::Receipts, 1, day, day, "1.12.2026 - 1.12.2026", {}}, translate);
    QVERIFY(cash.found);
    // The breakdown's Selite keeps 20 characters, the receipt list's 35.
    QCOMPARE(rowsOf(db, "TMPKAS02", "RapNo;AlvKoodi;Selite", cash.reportNumber, {"Selite"}), (QList<QStringList>{{longText.left(20)}}));
    QCOMPARE(rowsOf(db, "TMPKAS04", "RapNo;Knro", cash.reportNumber, {"Selite"}), (QList<QStringList>{{longText.left(35)}}));
    // The total row of product sales is cut to 35 characters too.
    const CashBuildResult sales = BuildCashReport(db, {CashReportType::ProductSales, 1, day, day, "1.12.2026 - 1.12.2026", {}}, translate);
    QCOMPARE(rowsOf(db, "TMPKAS04", "RapNo;Knro", sales.reportNumber, {"Selite"}), (QList<QStringList>{{longText.left(35)}}));
}

void TstCashBuild::serverClock()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    // The moment reports are aged by is the server's, whatever time zone the session was given.
    if (engine == QLatin1String("postgres"))
        t.db().exec("SET TIME ZONE 'Pacific/Kiritimati'");
    // Compared as a moment with the local clock, so a session in a far time zone passes only when
    // ServerNow returns the same instant.
    const QDateTime server = store::ServerNow(t.db());
    QVERIFY2(std::abs(server.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(server.toString(Qt::ISODate)));
    // Inside a transaction it still moves on: not the transaction's start.
    store::Transaction transaction(t.db());
    const QDateTime first = store::ServerNow(t.db());
    QTRY_VERIFY(store::ServerNow(t.db()) > first);
}

void TstCashBuild::emptyBuildRemovesFinishedReports()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    const QDate day(2026, 12, 1), empty(2026, 11, 1);
    row(db, 1, 1, 1, 0, 0, day, "1", "Kahvi", 1, 2.5, 0.31, "14");
    row(db, 1, 1, 2, 1, 0, day, "", "Summa/Käteinen", 0, 2.5, 0.31, "88");
    // Two reports of one day: closed is later named finished, open stays until the last build.
    const QString closed = build(db, CashReportType::Receipts, day, day).reportNumber;
    const QString open = build(db, CashReportType::Receipts, day, day).reportNumber;
    QVERIFY(reportRows(db, closed) > 0);

    // A stopped build keeps them for the next one.
    const CashBuildResult stopped =
        BuildCashReport(db, {CashReportType::Receipts, 1, day, day, "", {closed}}, kFinnish, [](int) { return false; });
    // A progress callback that returns false stops the build; nothing is removed and
    // finishedRemoved stays false.
    QVERIFY(!stopped.finishedRemoved);
    QVERIFY(reportRows(db, closed) > 0);

    // A period without receipts stores no report, but the closed one's rows go for good.
    const CashBuildResult none = build(db, CashReportType::Receipts, empty, empty, {closed});
    // The November day has no receipts, so nothing is found.
    QVERIFY(!none.found);
    QVERIFY(none.finishedRemoved);
    QCOMPARE(reportRows(db, closed), 0);
    // Only the open report's heading is left, and KASRAPNO holds one row.
    QCOMPARE(test::RowCount(db, "TMPKAS01"), 1);
    QCOMPARE(test::RowCount(db, "KASRAPNO"), 1);
    QVERIFY(reportRows(db, open) > 0);

    // And a normal build removes the next closed one.
    const CashBuildResult next = build(db, CashReportType::Receipts, day, day, {open});
    QVERIFY(next.finishedRemoved);
    QCOMPARE(reportRows(db, open), 0);
    QCOMPARE(test::RowCount(db, "KASRAPNO"), 1);
}

void TstCashBuild::twoWorkstationsBuildAtOnce()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    const QDate day(2026, 12, 1);
    // 300 receipts of three rows each, and 30 rows of till 2.
    receipts(t.db(), 300, day);
    // A build on its own gives the row count that both builds running at once must reach.
    const int expected = reportRows(t.db(), build(t.db(), CashReportType::Receipts, day, day).reportNumber);
    QVERIFY(expected > 900);

    // The second workstation starts its build while the first is half-way through its walk.
    CashBuildResult second;
    QString secondError;
    std::thread other;
    // The second build runs on its own thread and connection; a DbError is kept in secondError so
    // the main thread can check it after the join.
    const auto startOther = [&] {
        other = std::thread([&] {
            try {
                auto db = t.connectAgain();
                second = BuildCashReport(*db, {CashReportType::Receipts, 1, day, day, "1.12.2026", {}}, kFinnish);
            } catch (const store::DbError &e) {
                secondError = e.message();
            }
        });
    };
    const CashBuildResult first =
        BuildCashReport(t.db(), {CashReportType::Receipts, 1, day, day, "1.12.2026", {}}, kFinnish, [&](int percent) {
            // Starts the second build only once, the first time progress reaches 50, then waits
            // 200 ms so it is under way while the first goes on.
            if (percent >= 50 && !other.joinable()) {
                startOther();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return true;
        });
    // The thread is joined before its results are read.
    other.join();
    QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
    QVERIFY(first.found && second.found);
    // Each build got its own number and stored the full set of rows.
    QVERIFY(first.reportNumber != second.reportNumber);
    QCOMPARE(reportRows(t.db(), first.reportNumber), expected);
    QCOMPARE(reportRows(t.db(), second.reportNumber), expected);
}

void TstCashBuild::previewStaysWholeDuringAnotherBuild()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    const QDate day(2026, 12, 1);
    receipts(t.db(), 200, day);
    const QString shown = build(t.db(), CashReportType::Receipts, day, day).reportNumber;
    const Layout layout = CashReportLayout(t.db(), {"Liikuntakeskus", ""}, shown, kFinnish);
    // Two renderers of one layout: one paints straight through, the other has another build
    // between its first and second pages.
    Renderer whole(layout), interrupted(layout);
    const QList<QByteArray> expected = pagesOf(whole);
    QVERIFY(expected.size() > 2);
    // Another workstation builds (and clears what it may) while this one turns the pages.
    const QList<QByteArray> pages = pagesOf(interrupted, [&] {
        auto other = t.connectAgain();
        QVERIFY(BuildCashReport(*other, {CashReportType::ProductSales, 1, day, day, "1.12.2026", {}}, kFinnish).found);
    });
    QCOMPARE(pages.size(), expected.size());
    // Every page's picture bytes must equal those painted without the other build.
    QVERIFY(pages == expected);
}

// A preview left open for days keeps its report: the builds of other workstations, which
// remove reports a day old, leave one that is still shown.
void TstCashBuild::reportShownForDaysStays()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    const QDate day(2026, 12, 1);
    receipts(t.db(), 120, day);
    const QString shown = build(t.db(), CashReportType::Receipts, day, day).reportNumber;
    const Layout layout = CashReportLayout(t.db(), {"Liikuntakeskus", ""}, shown, kFinnish);
    // TableOf reads the report's rows as the export does; more than 120 rows are expected from 120
    // receipts.
    const ReportTable expected = TableOf(layout);
    QVERIFY(expected.rows.size() > 120);

    // Keeps the shown report, reaching the database through the lambda.
    ShownReportKeeper keeper([&t]() -> store::Database & { return t.db(); }, shown, nullptr);
    // Sets the report's mark to two days before the server's time, as if it was last renewed then.
    const auto twoDaysLater = [&] {
        KeepCashReport(t.db(), shown, store::ServerNow(t.db()).addDays(-2)); // last marked two days ago
    };
    const auto anotherBuild = [&] {
        auto other = t.connectAgain();
        QVERIFY(BuildCashReport(*other, {CashReportType::ProductSales, 1, day, day, "1.12.2026", {}, store::ServerNow(*other)}, kFinnish).found);
    };
    twoDaysLater();
    // renew() marks the report again, so the next build finds it in use and leaves it.
    QVERIFY(keeper.renew());
    anotherBuild();
    QVERIFY(TableOf(layout).rows == expected.rows);

    // Not marked since: the report goes as any report a day old.
    twoDaysLater();
    // No renewal since the mark was set back, so this build removes the report and the table comes
    // back empty.
    anotherBuild();
    QVERIFY(TableOf(layout).rows.isEmpty());
}

void TstCashBuild::savesMadeDuringABuildStay_data()
{
    QTest::addColumn<QString>("engine");
    // Each engine runs twice: the build stopped by closing the window, or failing with a DbError.
    QTest::addColumn<bool>("fails");
    for (const QString &engine : test::Engines()) {
        QTest::addRow("%s, stopped", qPrintable(engine)) << engine << false;
        QTest::addRow("%s, failed", qPrintable(engine)) << engine << true;
    }
}

void TstCashBuild::savesMadeDuringABuildStay()
{
    QFETCH(QString, engine);
    QFETCH(bool, fails);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    receipts(w.database.db(), 50, QDate::currentDate());
    // Till 1, the one with the 50 receipts, is the workstation's register.
    auto c = w.makeContext([](Settings &s) { s.Defaults.CashRegister = 1; });

    auto *window = new TMdiCPrKassaRaportti(*c);
    window->show();
    QSignalSpy done(window, &TMdiCPrKassaRaportti::buildDone);
    QSemaphore proceed;
    // held lets the hook stop only its first call; the semaphore keeps that call waiting until the
    // test releases it.
    std::atomic_bool held{false};
    window->buildHook = [&](int) {
        if (held.exchange(true))
            return;
        proceed.acquire();
        // In the failing case the held hook throws once released, ending the build with an error.
        if (fails)
            throw store::DbError(QStringLiteral("the build's connection went"));
    };
    // Index 1 of the type group picks product sales, whose rows are walked one by one, so the hook
    // runs in the middle of the build.
    window->RGTyyppi->setItemIndex(1); // product sales: the rows are walked one by one
    window->BBtnMuodosta->click();
    QVERIFY(window->building());
    // Waits up to a minute for the build to reach the hook.
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 60000);

    // While the build is held in the middle of its work, the till sells and a register is saved.
    till::Receipt receipt;
    receipt.addRow(till::MakeRow(QStringLiteral("1"), QStringLiteral("Uinti"), 1, 6.5, QStringLiteral("10"), 10.0));
    // The new receipt gets number 51, after the 50 already stored, although the build is held.
    const int number = till::ReceiptSaver(c->database(), 1)
                           .LisaaKuitti(receipt, till::PaymentType::Cash, {}, {}, {}, QDateTime::currentDateTime())
                           .number;
    QCOMPARE(number, 51);
    // A new VAT code 99 is saved in the register while the build is held.
    QCOMPARE(store::SaveRegisterRow(c->database(), {QStringLiteral("KASALV"), QStringLiteral("AlvKoodi"), {QStringLiteral("99")}, std::nullopt,
                                                    {{QStringLiteral("AlvKoodi"), QStringLiteral("99")}, {QStringLiteral("AlvPros"), 5.0}}, {}}),
             store::SaveOutcome::Saved);

    // When stopping, close() is refused while the build runs and asks it to stop.
    if (!fails)
        QVERIFY(!window->close()); // stops the build; the window closes when it has
    // Releasing the semaphore lets the held hook return, or throw in the failing case.
    proceed.release();
    // buildDone is emitted once in either case.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
    if (fails)
        QVERIFY2(w.messages->errors.value(0).contains(QStringLiteral("connection went")), qPrintable(w.messages->errors.join(QLatin1Char('\n'))));
    else
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);

    // A fresh connection sees what was committed: one row in KASTALLE, counter 51 and code 99, but
    // no report heading.
    const auto other = w.database.connectAgain();
    QCOMPARE(test::RowCount(*other, "KASTALLE"), 1);
    QCOMPARE(store::ReceiptCounter(*other, 1), 51);
    auto vat = other->exec(QStringLiteral("SELECT COUNT(*) FROM \"kasalv\" WHERE \"alvkoodi\" = '99'"));
    QVERIFY(vat.next());
    QCOMPARE(vat.value(0).toInt(), 1);
    QCOMPARE(test::RowCount(*other, "TMPKAS01"), 0); // and the build stored nothing
    if (fails)
        delete window;
}

// A report day typed that cannot be read is said, with the focus back on it, and nothing is
// built: it is never taken for today.
void TstCashBuild::unreadableDayIsSaid()
{
    test::Workstation w("sqlite");
    receipts(w.database.db(), 5, QDate::currentDate());
    auto c = w.makeContext([](Settings &s) { s.Defaults.CashRegister = 1; });
    TMdiCPrKassaRaportti window(*c);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
    window.DEdtAlkaen->setFocus(Qt::TabFocusReason); // its text selected, as Tab brings the desk there
    // 31 February does not exist, so the text cannot be read as a date.
    QTest::keyClicks(QApplication::focusWidget(), "31.2.2026");
    QTest::mouseClick(window.BBtnMuodosta, Qt::LeftButton); // the focus stays in the field
    QCOMPARE(shell::UnreadableDay(window.DEdtAlkaen), QStringLiteral("31.2.2026")); // kept for correcting
    // Exactly one error message, and it names the typed text.
    QCOMPARE(w.messages->errors.size(), 1);
    QVERIFY2(w.messages->errors.first().contains("31.2.2026"), qPrintable(w.messages->errors.first()));
    QVERIFY(!window.building());
    QVERIFY(window.DEdtAlkaen->hasFocus());
    // No report heading was stored.
    QCOMPARE(test::RowCount(w.database.db(), "TMPKAS01"), 0);
}

QTEST_MAIN(TstCashBuild)
#include "tst_cashbuild.moc"

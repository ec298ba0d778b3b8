/*
 * Checks the banded report engine by painting layouts and reading back each word with its page and
 * position in millimetres, through wordsOf, textsOf and linesOf. Rows is an in-memory RowSource
 * that a section's source lambda creates afresh on every walk; a child section's lambda reads the
 * current master row through its RowContext. Other tests build the program's register, cash and
 * sales layouts on a test database for each engine and check that no words overlap. They also
 * compare the printed lines, and the CSV and RTF exports, with exact expected texts in Finnish
 * number format.
 */
#include "support/pdfwords.h"
#include "support/testdatabase.h"

#include "reports/banded.h"
#include "reports/cashlayouts.h"
#include "reports/listings.h"

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace vadov;
using namespace vadov::reports;
using vadov::test::Word;
using vadov::test::wordsOf;
using vadov::test::linesOf;
using vadov::test::textsOf;

namespace {

// Rows in memory, for layouts under test.
class Rows : public RowSource {
public:
    Rows(QStringList fields, QList<QVariantList> rows) : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    // Rewinds to the first row and reports whether there is one, so an empty list yields false at
    // once and the section prints nothing.
    bool first() override { return (m_at = 0) < m_rows.size(); }
    // Advances before testing, so after the last row m_at equals the row count and value() returns
    // an invalid QVariant.
    bool next() override { return ++m_at < m_rows.size(); }
    QVariant value(const QString &field) const override
    {
        // An unknown field gives an index of -1 and so an invalid QVariant; a row shorter than the
        // field list also gives one, as QList::value returns a default for an index out of range.
        const qsizetype column = m_fields.indexOf(field);
        return column < 0 || m_at >= m_rows.size() ? QVariant() : m_rows[m_at].value(column);
    }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    // Index of the current row; first() sets it back to 0, so the same source can be walked again.
    qsizetype m_at = 0;
};

// Builds a 5 mm band with one left-aligned 10-point field at its top-left corner that prints the
// named column; depth is passed to Field unchanged.
Band line(const QString &field, int depth = 0)
{
    Band b;
    b.height = 5;
    b.texts = {Field(0, 0, Align::Left, ReportFont(10), field, depth)};
    return b;
}

} // namespace

class TstBanded : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bandsInOrderOnEveryPage();
    void emptyMasterMakesNoPages();
    void rightEdgesAndTwoColumns();
    void numberPatterns_data();
    void numberPatterns();
    void registerListings_data() { test::AddEngineRows(); }
    void registerListings();
    void cashAndSalesLayouts_data() { test::AddEngineRows(); }
    void cashAndSalesLayouts();
    void richTextExport();
};

void TstBanded::bandsInOrderOnEveryPage()
{
    // Three orders, each with its lines; enough of them to take several pages.
    Layout layout;
    layout.pageHeader = CommonPageHeader({"Yritys", "Toinen rivi"}, "Otsikko", 16);
    layout.body.band = line("order");
    QList<QVariantList> orders;
    for (int i = 1; i <= 3; ++i)
        orders.append(QVariantList{QStringLiteral("Tilaus%1").arg(i)});
    // The lambda copies the three orders and returns a new source on each call, so every walk of
    // the body starts from the first order.
    layout.body.source = [orders](const RowContext &) -> std::unique_ptr<RowSource> { return std::make_unique<Rows>(QStringList{"order"}, orders); };
    Section lines;
    lines.band = line("line");
    // The child source is asked for once per order: it reads the current order from the outer row
    // and makes 30 lines named after it, such as Tilaus2rivi7 for the seventh line of the second
    // order.
    lines.source = [](const RowContext &outer) -> std::unique_ptr<RowSource> {
        QList<QVariantList> rows;
        for (int i = 1; i <= 30; ++i)
            rows.append(QVariantList{QString(outer.value("order").toString() + QStringLiteral("rivi%1").arg(i))});
        return std::make_unique<Rows>(QStringList{"line"}, rows);
    };
    layout.body.children = {lines};
    // The summary band prints once, after the last body row, in a bold 10-point font.
    layout.summary.height = 6;
    layout.summary.texts = {Fixed(0, 0, Align::Left, ReportFont(10, true), "Loppusumma")};

    const QList<Word> words = wordsOf(layout);
    QVERIFY(!words.isEmpty());
    QStringList printed;
    // Line texts also start with Tilaus, so this keeps both the order and the line words, plus the
    // summary, in painting order.
    for (const Word &w : words)
        if (w.text.startsWith("Tilaus") || w.text == "Loppusumma")
            printed.append(w.text);
    // Expected order: each order followed by its 30 lines, 93 words, then Loppusumma, 94 in all.
    QStringList expected;
    for (int i = 1; i <= 3; ++i) {
        expected.append(QStringLiteral("Tilaus%1").arg(i));
        for (int r = 1; r <= 30; ++r)
            expected.append(QStringLiteral("Tilaus%1rivi%2").arg(i).arg(r));
    }
    expected.append("Loppusumma");
    QCOMPARE(printed, expected); // each once, detail then its sub-detail, the summary last
    // The page count is read from the last word, which relies on the words coming in page order.
    const int pages = words.last().page;
    // The 93 body bands of 5 mm take 465 mm, so the test expects at least two pages.
    QVERIFY(pages >= 2);
    for (int page = 1; page <= pages; ++page) {
        const QStringList onPage = textsOf(words, page);
        // Every page repeats the page header: its company line and title, and the word Sivu with
        // that page's own number.
        QVERIFY(onPage.contains("Otsikko") && onPage.contains("Yritys") && onPage.contains("Sivu"));
        QVERIFY(onPage.contains(QString::number(page)));
        // Nothing below the bottom margin.
        for (const Word &w : words)
            if (w.page == page)
                QVERIFY(w.top < 287.0);
    }
}

void TstBanded::emptyMasterMakesNoPages()
{
    Layout layout;
    layout.pageHeader = CommonPageHeader({"Yritys", ""}, "Otsikko", 16);
    layout.body.band = line("x");
    // The master source has no rows, so its first() returns false at once.
    layout.body.source = [](const RowContext &) -> std::unique_ptr<RowSource> { return std::make_unique<Rows>(QStringList{"x"}, QList<QVariantList>{}); };
    layout.summary.height = 5;
    layout.summary.texts = {Fixed(0, 0, Align::Left, ReportFont(10), "Yhteensä")};
    // The 210 by 297 image only gives the painter a target; the test looks only at what the
    // renderer answers.
    QImage page(210, 297, QImage::Format_RGB32);
    QPainter painter(&page);
    Renderer renderer(layout);
    // With no master rows even the first call paints nothing and returns false, so neither the
    // page header nor the summary makes a page.
    QVERIFY(!renderer.paintNextPage(painter));
    QCOMPARE(renderer.pagesPainted(), 0);
}

void TstBanded::rightEdgesAndTwoColumns()
{
    Layout layout;
    layout.pageHeader = CommonPageHeader({"Yritys", ""}, "Sarakkeet", 16);
    // Two 95 mm columns side by side; each body band goes into the current column.
    layout.columns = 2;
    layout.columnWidth = 95;
    layout.body.band.height = 4.8;
    // The code starts 2 mm into the column and the right-aligned percentage ends at 94.5 mm, so
    // both stay inside the 95 mm column.
    layout.body.band.texts = {Field(2, 0, Align::Left, ReportFont(10), "code"),
                              Text(94.5, 0, Align::Right, ReportFont(10), [](const RowContext &r) -> QString {
                                  // For example the fifth row's amount 2.5 prints as 2,50 followed
                                  // by a separate % word.
                                  return FormatNumber(r.value("amount"), "##0.00") + " %";
                              })};
    QList<QVariantList> rows;
    // Codes are zero-padded to three digits, K001 to K120, so text order matches row order and
    // every code is four characters long.
    for (int i = 1; i <= 120; ++i)
        rows.append(QVariantList{QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), i * 0.5});
    layout.body.source = [rows](const RowContext &) -> std::unique_ptr<RowSource> { return std::make_unique<Rows>(QStringList{"code", "amount"}, rows); };
    layout.summary.height = 6;
    layout.summary.texts = {Fixed(182.8, 0, Align::Right, ReportFont(10, true), "Yhteensä")};
    layout.columns = 2;

    const QList<Word> words = wordsOf(layout);
    QList<Word> codes;
    for (const Word &w : words)
        if (w.text.startsWith('K') && w.text.size() == 4)
            codes.append(w);
    QCOMPARE(codes.size(), 120);
    // The left column of a page fills before its right one, and codes keep their order.
    for (int i = 1; i < codes.size(); ++i) {
        const Word &a = codes[i - 1], &b = codes[i];
        QVERIFY(a.text < b.text);
        // Two codes share a column when they are on the same page and start less than 1 mm apart.
        const bool sameColumn = a.page == b.page && std::abs(a.left - b.left) < 1;
        // Within a column each next code lies lower; otherwise it is on a later page or more than
        // 90 mm further right, in the second column, so a right column never comes before its left
        // one.
        QVERIFY(sameColumn ? b.top > a.top : (b.page > a.page || b.left > a.left + 90));
    }
    // The first two codes share a left edge, so they are one under the other in the first column.
    QCOMPARE(codes.first().left, codes[1].left);
    QVERIFY(std::abs(codes.first().left - 12.0) < 0.5); // margin 10 + 2
    // Right-aligned items end at their right edge: 10 + 94.5 in the left column.
    for (const Word &w : words)
        if (w.text == "%" && std::abs(w.right - 104.5) < 0.6)
            return;
    QFAIL("no percentage ended at 104.5 mm");
}

void TstBanded::numberPatterns_data()
{
    // Each row gives a value, a pattern and the exact text FormatNumber must return, with a
    // decimal comma.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << QVariant(12.5) << "0.00" << "12,50";
    // 0.125 lies exactly halfway and goes to the even cent, 0,12, not up to 0,13.
    QTest::newRow("halves to even") << QVariant(0.125) << "0.00" << "0,12";
    // Thousands are grouped with a no-break space, U+00A0, and the value is rounded to two
    // decimals, 567,89 at the end.
    QTest::newRow("thousands") << QVariant(1234567.891) << "###,##0.00" << QString("1\u00A0234\u00A0567,89");
    // A grouped pattern adds no separator and no leading zeros to a number under a thousand.
    QTest::newRow("small with groups") << QVariant(12.0) << "###,##0.00" << "12,00";
    QTest::newRow("negative") << QVariant(-3.5) << "0.00" << "-3,50";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("minus zero") << QVariant(-0.001) << "0.00" << "0,00";
    QTest::newRow("whole") << QVariant(3.0) << "0" << "3";
    // An invalid QVariant and a text that is not a number both give an empty string, not 0,00.
    QTest::newRow("empty") << QVariant() << "0.00" << "";
    QTest::newRow("not a number") << QVariant("abc") << "0.00" << "";
}

void TstBanded::numberPatterns()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(value, pattern), text);
}

void TstBanded::registerListings()
{
    // The engine column comes from test::AddEngineRows in registerListings_data.
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    test::AddRow(t.db(), "KASALV", {{"AlvKoodi", "24"}, {"AlvSelite", "Yleinen"}, {"AlvPros", 24.0}});
    test::AddRow(t.db(), "KASALV", {{"AlvKoodi", "10"}, {"AlvSelite", "Liikunta"}, {"AlvPros", 10.0}});
    // Product 1001 has a price, a barcode and the company-participation flag set; 5001 has none of
    // these.
    test::AddRow(t.db(), "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti"}, {"THinta", 1234.5}, {"TAlvKo", "10"},
                                      {"TViivakoodi", "6420000000017"}, {"TYriOsallistuu", 1}});
    test::AddRow(t.db(), "KASTUOTE", {{"TKoodi", "5001"}, {"TNimi", "Alasit"}, {"TAlvKo", "24"}});
    // Returns every text unchanged, so the listings show their built-in Finnish texts.
    const Translator finnish = [](const QString &, const QString &text) { return text; };

    const QList<test::Word> productWords = wordsOf(ProductListing(t.db(), {"Liikuntakeskus", ""}, finnish));
    // collisionsOf lists overlapping words; the list is printed when the check fails.
    QVERIFY2(test::collisionsOf(productWords).isEmpty(), qPrintable(test::collisionsOf(productWords).join('\n')));
    const QStringList products = linesOf(productWords);
    // Name order; the code alone without a barcode; no price, no text; the company's part.
    const qsizetype first = products.indexOf("5001 Alasit Yleinen Ei");
    // Greater than zero, as the column heading line comes before the first product.
    QVERIFY2(first > 0, qPrintable(products.join('|')));
    QCOMPARE(products.value(first + 1), QString("1001 / 6420000000017 Uinti 1 234,50 Liikunta Kyllä")); // groups of thousands
    QVERIFY(products.contains("Koodi / Viiva Tuote Ryhmä Hinta Alv Osallistuuko yritys"));

    const QStringList codes = linesOf(wordsOf(VatListing(t.db(), {"Liikuntakeskus", ""}, finnish)));
    // Each VAT rate prints with two decimals and a separate percent sign.
    QVERIFY2(codes.contains("10 Liikunta 10,00 %") && codes.contains("24 Yleinen 24,00 %"), qPrintable(codes.join('|')));
    // Code 10 comes before code 24.
    QVERIFY(codes.indexOf("10 Liikunta 10,00 %") < codes.indexOf("24 Yleinen 24,00 %"));
}

void TstBanded::cashAndSalesLayouts()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    store::Database &db = t.db();
    // R1 and R2 get the same rows, so anything of R2 showing in a layout of R1 would be caught.
    for (const char *rap : {"R1", "R2"}) {
        test::AddRow(db, "TMPKAS01", {{"RapNo", rap}, {"Vakio", "1"}, {"Otsikko", "Kassaraportti"}, {"Aikarajat", "1.12.2026 - 31.12.2026"},
                                      {"Yhteensa", 22.9}, {"Vero", 3.1}, {"KassaNo", 1}});
        // A product row of receipt 1 with date and time, which the layout prints as 5.12.2026 and
        // 9:05.
        test::AddRow(db, "TMPKAS03", {{"RapNo", rap}, {"Knro", 1}, {"KRivi", 1}, {"KPvm", QDate(2026, 12, 5)}, {"KKlo", QTime(9, 5)},
                                      {"KTNimi", QString(QString(rap) + " Uinti")}, {"KMy", " 1"}, {"KMaara", 2}, {"KHinta", 6.5},
                                      {"KSumma", 13.0}, {"KLvv", 1.18}, {"KLvvKoodi", "10"}});
        // Receipt 2 has rows but no entry of its own in TMPKAS04.
        test::AddRow(db, "TMPKAS03", {{"RapNo", rap}, {"Knro", 2}, {"KRivi", 1}, {"KTNimi", QString(QString(rap) + " Ilman summariviä")},
                                      {"KMaara", 1}, {"KHinta", 9.9}, {"KSumma", 9.9}, {"KLvv", 1.92}, {"KLvvKoodi", "24"}});
        test::AddRow(db, "TMPKAS04", {{"RapNo", rap}, {"Knro", 1}, {"Selite", "Käteinen"}, {"Yhteensa", 13.0}, {"AlvYhteensa", 1.18},
                                      {"AsNo", "1005"}, {"AsNimi", "Korhonen Juha"}});
        test::AddRow(db, "TMPKAS02", {{"RapNo", rap}, {"AlvKoodi", "10"}, {"AlvKoodiSelite", "Liikunta"}, {"Selite", "Käteinen"},
                                      {"Veroton", 11.82}, {"Vero", 1.18}, {"Yhteensa", 13.0}});
        test::AddRow(db, "TMPKAS02", {{"RapNo", rap}, {"AlvKoodi", "24"}, {"AlvKoodiSelite", "Yleinen"}, {"Selite", "Pankkikortti"},
                                      {"Veroton", 7.98}, {"Vero", 1.92}, {"Yhteensa", 9.9}});
    }
    const Translator finnish = [](const QString &, const QString &text) { return text; };

    // The longest sum text and a large receipt: nothing may run into anything on the page.
    test::AddRow(db, "TMPKAS04", {{"RapNo", "R1"}, {"Knro", 3}, {"Selite", "Summa/Liikuntaseteli"}, {"Yhteensa", 99999.99},
                                  {"AlvYhteensa", 19354.84}, {"AsNo", QString("123456789012345")},
                                  {"AsNimi", QString("Korhonen-Virtanen Juha-Pekka Matia")}});
    // The largest quantity, price, sum and VAT a row here holds, so wide values meet in every
    // column of one line.
    test::AddRow(db, "TMPKAS03", {{"RapNo", "R1"}, {"Knro", 3}, {"KRivi", 1}, {"KPvm", QDate(2026, 12, 30)}, {"KKlo", QTime(23, 59)},
                                  {"KTNimi", QString("Kausikortti aikuinen uimahalli ja k")}, {"KMy", "99"}, {"KMaara", 9999},
                                  {"KHinta", 9999.99}, {"KSumma", 99999.99}, {"KLvv", 19354.84}, {"KLvvKoodi", "24"}});
    // The layout reads R1's rows only; the same Layout is painted and exported several times
    // below.
    const Layout cashLayout = CashReportLayout(db, {"Liikuntakeskus", ""}, "R1", finnish);
    const QList<test::Word> cashWords = wordsOf(cashLayout);
    QVERIFY2(collisionsOf(cashWords).isEmpty(), qPrintable(collisionsOf(cashWords).join('\n')));
    // Modes 1 and 2 of the sales layout are also checked for overlapping words.
    for (int mode : {1, 2}) {
        const QList<test::Word> salesWords = wordsOf(SalesLayout(db, {"Liikuntakeskus", ""}, "R1", mode, finnish));
        QVERIFY2(collisionsOf(salesWords).isEmpty(), qPrintable(collisionsOf(salesWords).join('\n')));
    }
    const QStringList cash = linesOf(cashWords);
    // Painted again (the preview, then the PDF): the same receipts and rows.
    QCOMPARE(linesOf(wordsOf(cashLayout)).filter("Uinti"), cash.filter("Uinti"));
    const QString all = cash.join('|');
    // Quantity 2 prints as 2,00 and the time 9:05 without a leading zero.
    QVERIFY2(cash.contains("1 5.12.2026 9:05 R1 Uinti 1 2,00 6,50 13,00 1,18 10"), qPrintable(all));
    QVERIFY2(cash.contains("1005 Korhonen Juha Käteinen 13,00 1,18"), qPrintable(all));
    QVERIFY2(!all.contains("Ilman summariviä"), qPrintable(all)); // no sum row: not in the list
    QVERIFY(!all.contains("R2")); // one report number only
    QVERIFY2(cash.contains("10 Liikunta Käteinen 11,82 1,18 13,00") && cash.contains("24 Yleinen Pankkikortti 7,98 1,92 9,90"),
             qPrintable(all));
    // The last line holds the heading row's tax 3.1 and total 22.9 from TMPKAS01.
    QCOMPARE(cash.last(), QStringLiteral("3,10 22,90"));
    QVERIFY(cash.contains("Vadov 1"));

    // The export holds what the page holds, each text under its own heading, keys without
    // their blanks, the totals row too.
    const QList<QByteArray> csv = Csv(TableOf(cashLayout)).split('\n');
    // The export starts with the UTF-8 byte order mark, separates fields with semicolons and ends
    // each line with CR LF, so splitting on LF leaves a CR at the end of each line.
    QCOMPARE(csv.value(0), QByteArray("\xEF\xBB\xBFKuitti;Päivä;Kello;Selite;Myyjä;Määrä;A-hinta;Yhteensä;Alv-määrä;Alv\r"));
    QVERIFY(csv.contains("1;5.12.2026;9:05;R1 Uinti;1;2,00;6,50;13,00;1,18;10\r"));
    // The line after a receipt's product row is its sum row, taken from TMPKAS04.
    const QByteArray sumRow = csv.value(csv.indexOf("1;5.12.2026;9:05;R1 Uinti;1;2,00;6,50;13,00;1,18;10\r") + 1);
    // Fields 7 and 8, counting from 0, fall under the Yhteensä and Alv-määrä headings.
    QVERIFY2(sumRow.split(';').value(7) == "13,00" && sumRow.split(';').value(8) == "1,18", sumRow.constData());
    // The key 1005 starts the sum row without its padding.
    QVERIFY2(sumRow.startsWith("1005;") && sumRow.contains("Korhonen Juha") && sumRow.contains("Käteinen"), sumRow.constData());
    // The text ends with a line break, so the last piece is empty and the totals row is the one
    // before it, with only the two sum fields filled.
    QCOMPARE(csv.value(csv.size() - 2), QByteArray(";;;;;;;3,10;22,90;\r"));
    // Every line has nine separators, ten fields, as the heading does; empty fields are kept.
    for (const QByteArray &line : csv)
        QVERIFY2(line.isEmpty() || line.count(';') == 9, line.constData());

    // Mode 2 groups the rows; its heading has no Alv column.
    const QStringList groups = linesOf(wordsOf(SalesLayout(db, {"Liikuntakeskus", ""}, "R1", 2, finnish)));
    QVERIFY2(groups.contains("Selite Määrä Alv-määrä Yhteensä"), qPrintable(groups.join('|'))); // no "Alv" heading
    // R1 Ilman summariviä, left out of the cash list, is still a sale and shows here with 1, 1,92,
    // 9,90 and code 24.
    QVERIFY2(groups.contains("R1 Ilman summariviä 1 1,92 9,90 24"), qPrintable(groups.join('|')));
    QVERIFY(groups.indexOf("R1 Ilman summariviä 1 1,92 9,90 24") < groups.indexOf("R1 Uinti 2 1,18 13,00 10"));
    // Mode 1 lists products, and its heading does have an Alv column.
    const QStringList products = linesOf(wordsOf(SalesLayout(db, {"Liikuntakeskus", ""}, "R1", 1, finnish)));
    QVERIFY(products.contains("Selite Määrä Alv-määrä Yhteensä Alv"));
}

void TstBanded::richTextExport()
{
    // Headings and two rows; the first row has braces, a backslash and Ä, the second has two empty
    // cells.
    const ReportTable table{{"Koodi", "Tuote", "Hinta"}, {{"1001", "Uinti {aikuinen} \\ Ä", "6,50"}, {"1002", "", ""}}};
    const QByteArray rtf = Rtf(table, "Tuoterekisteri");
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    QCOMPARE(rtf.count("\\row\n"), 3);             // the headings and two rows
    QCOMPARE(rtf.count("\\cell\n"), 9);            // three cells each, empty ones too
    QVERIFY(rtf.contains("Uinti \\{aikuinen\\} \\\\ \\u196?")); // braces, backslash and letters escaped
    QVERIFY(rtf.contains("Tuoterekisteri"));
    // Braces balance, so a word processor reads it to the end.
    int depth = 0;
    // The character after a backslash is skipped, so escaped braces and a doubled backslash do not
    // change the depth.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        // A closing brace before its opening one would make the depth negative.
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
}

QTEST_MAIN(TstBanded)
#include "tst_banded.moc"

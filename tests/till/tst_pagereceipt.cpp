/*
 * Checks the printed-page receipt against a seeded database. seed fills VAT codes, a seller, two
 * currencies and the company row. save stores a two-row cash receipt through ReceiptSaver and
 * returns its number. Each test renders PageReceipt for such a number and reads the page back as
 * words and joined lines. The Finnish default texts come through an identity translator, one test
 * swaps in a translator that exposes each caption key, and a data-driven test checks the
 * second-currency conversion on its own.
 */
#include "support/pdfwords.h"
#include "support/testdatabase.h"

#include "till/pagereceipt.h"
#include "till/receiptsaver.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::till;

namespace {

// Returns the default text unchanged, so every caption appears in its Finnish form and the
// assertions can match it literally.
const reports::Translator kFinnish = [](const QString &, const QString &text) { return text; };

// The 14 code is seeded but never sold, so the page's VAT table shows whether unused codes are
// listed. The company row sets Kerrotaan and Valuutta2Tulostetaan, and the SEK line checked below
// shows the second currency printing. The seller number keeps its leading blank.
void seed(store::Database &db, double factor)
{
    test::AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvSelite", "Liikunta"}, {"AlvPros", 10.0}});
    test::AddRow(db, "KASALV", {{"AlvKoodi", "24"}, {"AlvSelite", "Yleinen"}, {"AlvPros", 24.0}});
    test::AddRow(db, "KASALV", {{"AlvKoodi", "14"}, {"AlvSelite", "Elintarvike"}, {"AlvPros", 14.0}});
    test::AddRow(db, "MYYJA", {{"MyyjaNo", " 2"}, {"MyyjaNimi", "Pekka Myyjä"}});
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"}});
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  2"}, {"ValuuttaNimi", "SEK"}});
    test::AddRow(db, "YRITYS", {{"Vakio", "1"}, {"YritysNimi", "Liikuntakeskus"}, {"PuhNo", "03 123"}, {"ValuuttaNo1", "1"},
                                {"ValuuttaNo2", "2"}, {"ValuuttaKerroin", factor}, {"Kerrotaan", true}, {"Valuutta2Tulostetaan", true}});
}

int save(store::Database &db, const QString &seller, const ReceiptCustomer &customer)
{
    Receipt receipt;
    receipt.addRow(MakeRow("1001", "Uinti aikuinen", 2, 6.5, "10", 10));
    receipt.addRow(MakeRow("5001", "Uimalasit", 1, 9.9, "24", 24));
    return ReceiptSaver(db, 1).LisaaKuitti(receipt, PaymentType::Cash, seller, "", customer, QDateTime::currentDateTime()).number;
}

} // namespace

class TstPageReceipt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptOnAPage_data() { test::AddEngineRows(); }
    void receiptOnAPage();
    void everyTextTranslatedSellerAsRegistered_data() { test::AddEngineRows(); }
    void everyTextTranslatedSellerAsRegistered();
    void secondCurrency_data();
    void secondCurrency();
};

void TstPageReceipt::receiptOnAPage()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    seed(t.db(), 0.0);
    ReceiptCustomer customer;
    customer.number = "1005";
    customer.name = "Korhonen Juha";
    customer.postCode = "33500";
    customer.postOffice = "TAMPERE";
    const int withBoth = save(t.db(), "2", customer);
    const int withNeither = save(t.db(), "", {});

    const QList<test::Word> fullWords = test::wordsOf(PageReceipt(t.db(), {"Liikuntakeskus Oy", "Uimahalli"}, 1, withBoth, kFinnish));
    // The collision list must be empty; on failure the message lists each collision on its own
    // line.
    QVERIFY2(test::collisionsOf(fullWords).isEmpty(), qPrintable(test::collisionsOf(fullWords).join('\n')));
    const QStringList full = test::linesOf(fullWords);
    const QString all = full.join('|');
    QVERIFY2(full.contains("Korhonen Juha") && full.contains("33500 TAMPERE"), qPrintable(all));
    QVERIFY2(full.contains("Myyjä: 2 Pekka Myyjä"), qPrintable(all));
    // Quantity and price print with two decimals and a decimal comma, followed by the row sum, its
    // VAT and the VAT code.
    QVERIFY2(full.contains("1001 Uinti aikuinen 2,00 6,50 13,00 1,18 10"), qPrintable(all));
    QVERIFY2(full.contains("Summa/Käteinen Yhteensä / Total EUR 22,90 3,10"), qPrintable(all));
    QVERIFY2(full.contains("SEK 22,90 3,10"), qPrintable(all)); // factor 0 counts as 1
    // Every VAT code, also one the receipt does not use.
    for (const char *line : {"10 Liikunta 10,00 %", "14 Elintarvike 14,00 %", "24 Yleinen 24,00 %"})
        QVERIFY2(full.contains(line), line);
    QVERIFY(all.contains("Puh. 03 123"));
    QVERIFY(!all.contains("Fax")); // captions only with their values

    // The second company line is left empty, and this receipt was saved with neither seller nor
    // customer.
    const QString bare = test::linesOf(test::wordsOf(PageReceipt(t.db(), {"Liikuntakeskus Oy", ""}, 1, withNeither, kFinnish))).join('|');
    QVERIFY(!bare.contains("Korhonen") && !bare.contains("Myyjä:"));
    QVERIFY(bare.contains("Summa/Käteinen"));
    QVERIFY(!bare.contains("odottaa"));
    // The same receipt kept in the till's journal says that it waits.
    const QString waiting =
        test::linesOf(test::wordsOf(PageReceipt(t.db(), {"Liikuntakeskus Oy", ""}, 1, withNeither, kFinnish, true))).join('|');
    // The extra true argument adds the waiting note, while the sum row still prints.
    QVERIFY2(waiting.contains("Kuitti odottaa tallennusta tietokantaan."), qPrintable(waiting));
    QVERIFY(waiting.contains("Summa/Käteinen"));

    // A receipt that does not exist: the headings and the footer only.
    const QString none = test::linesOf(test::wordsOf(PageReceipt(t.db(), {"Liikuntakeskus Oy", ""}, 1, 999, kFinnish))).join('|');
    // 999 is a number neither saved receipt has.
    QVERIFY2(none.contains("Kassakuitti / Cash receipt 999") && none.contains("Puh. 03 123"), qPrintable(none));
    QVERIFY(!none.contains("Summa/"));
}

void TstPageReceipt::everyTextTranslatedSellerAsRegistered()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    // Factor 1 this time. The UPDATE fills the remaining company fields, so every caption that
    // prints only with its value has one.
    seed(t.db(), 1.0);
    t.db().exec("UPDATE \"yritys\" SET \"yritysnimi2\" = 'Oy', \"faxno\" = '03 9', \"matkapuhno\" = '040', \"email1\" = 'a@b', "
                "\"krnro\" = '1', \"kotipaikka\" = 'Tampere', \"lytunnus\" = '2'");
    const int known = save(t.db(), "2", {});
    const int unknown = save(t.db(), "9", {}); // no seller 9 in the register

    // Each text of the page comes through the translation: here its key's last part.
    const reports::Translator keys = [](const QString &key, const QString &text) {
        // Only keys under MdiQRKassaKuitti.C are replaced. section('.', 1) keeps what follows the
        // first dot, so such a key prints as, for example, [C05].
        return key.startsWith(QLatin1String("MdiQRKassaKuitti.C")) ? QStringLiteral("[%1]").arg(key.section('.', 1)) : text;
    };
    // The layout is kept so that its footer can be read directly. The footer's first text joins
    // YritysNimi and yritysnimi2 from the company row, not the names passed here, whose second
    // line is empty.
    const reports::Layout layout = PageReceipt(t.db(), {"Liikuntakeskus", ""}, 1, known, keys);
    const QString all = test::linesOf(test::wordsOf(layout)).join('|');
    // Each key from C01 to C24 must appear at least once; arg pads n with zeros to two digits, so
    // 5 gives [C05].
    for (int n = 1; n <= 24; ++n) {
        const QString key = QStringLiteral("[C%1]").arg(n, 2, 10, QLatin1Char('0'));
        QVERIFY2(all.contains(key), qPrintable(key + " missing from: " + all));
    }
    // The full company name with one blank between its lines.
    QCOMPARE(layout.pageFooter.texts.value(0).text({}), QStringLiteral("Liikuntakeskus Oy"));

    // A seller number no seller has is not printed as if it were one.
    const QString other = test::linesOf(test::wordsOf(PageReceipt(t.db(), {"Liikuntakeskus", ""}, 1, unknown, kFinnish))).join('|');
    // The caption still prints, but no number follows it.
    QVERIFY2(other.contains(QStringLiteral("Myyjä:")) && !other.contains(QStringLiteral("Myyjä: 9")), qPrintable(other));
}

void TstPageReceipt::secondCurrency_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("multiply");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("expected");
    // Dividing, 10 / 5.94573 = 1.6819 rounds to 1.68; multiplying gives 59.4573, which rounds to
    // 59.46.
    QTest::newRow("divided") << 5.94573 << false << 10.0 << 1.68;
    QTest::newRow("multiplied") << 5.94573 << true << 10.0 << 59.46;
    // A zero factor and a tiny factor both leave the amount as it is.
    QTest::newRow("zero is one") << 0.0 << true << 12.34 << 12.34;
    QTest::newRow("tiny is one") << 0.01 << false << 12.34 << 12.34;
    // 0.05 x 0.5 = 0.025 is expected to land on 0.02, a half going to the even cent.
    QTest::newRow("halves to even") << 0.5 << true << 0.05 << 0.02;
}

void TstPageReceipt::secondCurrency()
{
    QFETCH(double, factor);
    QFETCH(bool, multiply);
    QFETCH(double, amount);
    QFETCH(double, expected);
    QCOMPARE(SecondCurrency(amount, factor, multiply), expected);
}

QTEST_MAIN(TstPageReceipt)
#include "tst_pagereceipt.moc"

/*
 * Checks the store's lookup helpers once per database engine: each `_data` slot adds one row per
 * engine, and each test starts from a fresh `TestDatabase` for that engine, guarded by
 * `VADOV_SKIP_UNLESS_ENGINE`. `typedLookUps` writes a few rows of products, VAT codes, customers,
 * sellers, post offices, currencies, the company and cards, then asserts what each `Find`/`Read`
 * function returns for found, missing, empty, padded and case-varied keys. `receiptCounter`
 * asserts that `AdvanceReceiptCounter` counts separately per till from 1.
 */
#include "support/testdatabase.h"

#include "store/lookups.h"
#include "store/tablecursor.h"

#include <QtTest>

using namespace vadov;
using namespace vadov::store;

class TstLookups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedLookUps_data() { test::AddEngineRows(); }
    void typedLookUps();
    void receiptCounter_data() { test::AddEngineRows(); }
    void receiptCounter();
};

void TstLookups::typedLookUps()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    Database &db = t.db();
    // Product 1001 has a price, a VAT code and a barcode; 7003 has only code and name, so its
    // price stays unset and is compared to `nullopt` below.
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti aikuinen"}, {"THinta", 6.5}, {"TAlvKo", "10"},
                                  {"TViivakoodi", "6420000000017"}, {"TRyhma", "UINTI"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "7003"}, {"TNimi", "Lahjakortti"}});
    test::AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    // VAT code "0" has no `AlvPros`, so it counts as unset and gets the fallback 22 rather than 0.
    test::AddRow(db, "KASALV", {{"AlvKoodi", "0"}});
    // `AsNo` is stored right-justified to 15 characters (11 blanks before "1005"), while the
    // lookups below are given the number as typed.
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("1005").rightJustified(15)}, {"AsNimi", "Korhonen Juha"}, {"PostiNo", "33500"}});
    // The seller number is stored as " 2", so `FindSeller(db, "2")` has to pad before matching.
    test::AddRow(db, "MYYJA", {{"MyyjaNo", " 2"}, {"MyyjaNimi", "Pekka Myyjä"}});
    test::AddRow(db, "POSTINRO", {{"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"}});
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"}});
    // `ValuuttaNo2` is stored padded as "  7", yet `currency2` is expected as "7": `ReadCompany`
    // hands back the trimmed number. No `VALUUTTA` row has number 7, which is why its name lookup
    // gives `nullopt`.
    test::AddRow(db, "YRITYS", {{"Vakio", "1"}, {"YritysNimi", "Liikuntakeskus"}, {"ValuuttaNo2", "  7"}, {"ValuuttaKerroin", 5.94573},
                                {"Kerrotaan", false}});
    // Two cards for customer 1005, added 43 first, then 11. `CardNumbersOf` is expected to return
    // them in that order, which is not ascending.
    for (const char *card : {"0000000012340043", "0000000012340011"})
        test::AddRow(db, "KORTTI", {{"KorttiNro", card}, {"KorttiLyh", QString(card).right(8)}, {"AsNo", QString("1005").rightJustified(15)}});

    // A product by its code, else by its barcode; a product without a price has none.
    QCOMPARE(FindProduct(db, "1001")->name, QStringLiteral("Uinti aikuinen"));
    // No product has this code, so the match comes from the barcode column.
    QCOMPARE(FindProduct(db, "6420000000017")->code, QStringLiteral("1001"));
    QCOMPARE(FindProduct(db, "1001")->price, std::optional<double>(6.5));
    QCOMPARE(FindProduct(db, "7003")->price, std::nullopt);
    QVERIFY(!FindProduct(db, "NOSUCH"));
    // An empty code finds no product rather than matching one with an empty field.
    QVERIFY(!FindProduct(db, ""));
    // Numbers as typed, padded to their stored form.
    QCOMPARE(FindCustomer(db, "1005")->name, QStringLiteral("Korhonen Juha"));
    // Blanks around the typed number are trimmed before padding: " 1005 " becomes "1005", then 11
    // blanks plus "1005".
    QCOMPARE(FindCustomer(db, " 1005 ")->number, QString("1005").rightJustified(15));
    QVERIFY(!FindCustomer(db, ""));
    QCOMPARE(FindSeller(db, "2")->name, QStringLiteral("Pekka Myyjä"));
    QVERIFY(!FindSeller(db, "3"));
    QCOMPARE(FindPostOffice(db, "33100"), std::optional<QString>("TAMPERE"));
    QCOMPARE(FindPostOffice(db, "99999"), std::nullopt);
    // The VAT percentage, or the fallback for an empty, unknown or unset code.
    QCOMPARE(FindVatPercent(db, "10", 22), 10.0);
    QCOMPARE(FindVatPercent(db, "0", 22), 22.0);
    QCOMPARE(FindVatPercent(db, "99", 22), 22.0);
    QCOMPARE(FindVatPercent(db, "", 22), 22.0);
    // Several codes in one look, matched as a cursor's key matches them (case-blind).
    test::AddRow(db, "KASALV", {{"AlvKoodi", "ä1"}, {"AlvPros", 24.0}});
    TableCursor vat(db, "KASALV");
    vat.setIndexFieldNames("AlvKoodi");
    vat.open();
    // `findKey` with "Ä1" finds the row stored as "ä1", so the `AlvKoodi` key ignores case beyond
    // ASCII too.
    QVERIFY(vat.findKey({"Ä1"}));
    // Each requested code keeps its own spelling as a hash key. "Ä1" and "ä1" both map to 24, the
    // repeated "10" collapses into one entry, and the unset, unknown and empty codes all get the
    // fallback 22.
    const QHash<QString, double> expected{{"10", 10.0}, {"Ä1", 24.0}, {"ä1", 24.0}, {"0", 22.0}, {"99", 22.0}, {"", 22.0}};
    QCOMPARE(FindVatPercents(db, {"10", "Ä1", "ä1", "0", "99", "", "10"}, 22), expected);
    // No codes asked gives an empty hash, not an error.
    QCOMPARE(FindVatPercents(db, {}, 22), (QHash<QString, double>{}));
    const auto company = ReadCompany(db);
    QVERIFY(company);
    QCOMPARE(company->name, QStringLiteral("Liikuntakeskus"));
    QCOMPARE(company->currency2, QStringLiteral("7"));
    QCOMPARE(company->currencyFactor, 5.94573);
    QVERIFY(!company->currencyMultiplied);
    QCOMPARE(FindCurrencyName(db, "1"), std::optional<QString>("EUR"));
    QCOMPARE(FindCurrencyName(db, "7"), std::nullopt);
    QCOMPARE(CardNumbersOf(db, QString("1005").rightJustified(15)), (QStringList{"0000000012340043", "0000000012340011"}));
}

void TstLookups::receiptCounter()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    QCOMPARE(AdvanceReceiptCounter(t.db(), 3), 1); // a new till starts at 1
    QCOMPARE(AdvanceReceiptCounter(t.db(), 3), 2);
    QCOMPARE(AdvanceReceiptCounter(t.db(), 4), 1); // tills apart
    test::AddRow(t.db(), "KASKUINO", {{"KassaNo", 5}}); // a counter row without a number
    // The numberless counter row for till 5 does not stop the count: the first advance still gives
    // 1.
    QCOMPARE(AdvanceReceiptCounter(t.db(), 5), 1);
}

QTEST_GUILESS_MAIN(TstLookups)
#include "tst_lookups.moc"

/*
 * Exercises the till's receipt window against a small seeded database: product lookups by code,
 * barcode and group button, row and VAT totals, saving a receipt under each payment, refusal of
 * empty, overfull or badly entered receipts, customer, postal and seller lookups, keyboard
 * handling, and the window that edits the group buttons. Every test builds a Workstation on one
 * engine, fills it with seed() and makes a context, optionally overriding Settings before the
 * window reads them; most then open a TMdiCUpdKuitti on that context. Results are read back from
 * the widgets, receipt(), the messages the workstation records, the ini file and table row counts
 * from rowsOf. Modal lookups block the call that opens them, so they are driven by zero-delay
 * timers that act on the active modal widget from inside its own event loop.
 */
#include "support/workstation.h"
#include "tillrows.h"

#include "core/inifile.h"
#include "store/tablecursor.h"
#include "till/kuitti.h"
#include "till/ryhmapainikkeet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace vadov;
using namespace vadov::till;

namespace {

using test::AddRow;
using test::addRow;
using test::enterProduct;

// Fills the registers every test reads. Seller numbers are stored padded (" 1"), and customer
// numbers are right-justified to 15 characters, so lookups must pad what the cashier types to
// match. Product 7003 has no price and product 8001 sits in group KUNTOSALI next to 8002 in KUNTO;
// both cases are relied on below.
void seed(store::Database &db)
{
    AddRow(db, "KASALV", {{"AlvKoodi", "24"}, {"AlvPros", 24.0}});
    AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    // Carries a barcode as well as a code, so productByCodeAndBarcode can find it either way.
    AddRow(db, "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti aikuinen"}, {"THinta", 6.5}, {"TAlvKo", "10"},
                         {"TViivakoodi", "6420000000017"}, {"TRyhma", "UINTI"}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "5001"}, {"TNimi", "Uimalasit"}, {"THinta", 9.90}, {"TAlvKo", "24"}, {"TRyhma", "MYYMALA"}});
    // No THinta: a lookup of this product leaves the price field as typed.
    AddRow(db, "KASTUOTE", {{"TKoodi", "7003"}, {"TNimi", "Lahjakortti"}, {"TAlvKo", "0"}, {"TRyhma", "LAHJA"}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "8001"}, {"TNimi", "Kuntosali kerta"}, {"THinta", 8.0}, {"TAlvKo", "10"}, {"TRyhma", "KUNTOSALI"}});
    AddRow(db, "KASTUOTE", {{"TKoodi", "8002"}, {"TNimi", "Kuntopiiri"}, {"THinta", 7.0}, {"TAlvKo", "10"}, {"TRyhma", "KUNTO"}});
    // Only three groups exist, so the group-button window offers exactly these three names; KUNTO,
    // KUNTOSALI, LAHJA and POISTETTU have products or settings but no group row.
    AddRow(db, "KASRYHMA", {{"RKoodi", "UINTI"}, {"RNimi", "Uintiliput"}});
    AddRow(db, "KASRYHMA", {{"RKoodi", "MYYMALA"}, {"RNimi", "Myymälä"}});
    AddRow(db, "KASRYHMA", {{"RKoodi", "EI"}, {"RNimi", "Ei ryhmää"}});
    AddRow(db, "MYYJA", {{"MyyjaNo", " 1"}, {"MyyjaNimi", "Anna Kassanen"}});
    AddRow(db, "MYYJA", {{"MyyjaNo", " 2"}, {"MyyjaNimi", "Pekka Myyjä"}});
    AddRow(db, "ASIAKAS", {{"AsNo", QString("1005").rightJustified(15)}, {"AsNimi", "Korhonen Juha"}, {"PostiNo", "33500"},
                        {"PostiToimiPaikka", "TAMPERE"}, {"KatuOsoite1", "Kalevantie 21"}});
    AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340043"}, {"KorttiLyh", "1234/0043"}, {"AsNo", QString("1005").rightJustified(15)}});
    AddRow(db, "POSTINRO", {{"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"}});
    AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"}});
    // The second currency number "  7" has no VALUUTTA row, so its label shows the raw padded
    // number, and the second total is the first divided by 5.94573.
    AddRow(db, "YRITYS", {{"Vakio", "1"}, {"ValuuttaNo1", "  1"}, {"ValuuttaNo2", "  7"}, {"ValuuttaKerroin", 5.94573},
                       {"Kerrotaan", false}, {"Valuutta2Tulostetaan", true}});
}

// Counts the rows of a table through a fresh TableCursor, so it sees what was committed regardless
// of the window's own state.
int rowsOf(store::Database &db, const QString &table)
{
    store::TableCursor c(db, table);
    c.open();
    return static_cast<int>(c.recordCount());
}

} // namespace

// Slots with a _data twin filled by AddEngineRows run once per engine and skip engines not
// available; the others run on sqlite only.
class TstKuitti : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithCompanyAndSeller();
    void productByCodeAndBarcode_data() { test::AddEngineRows(); }
    void productByCodeAndBarcode();
    void rowsAndTotals();
    void paymentSavesAndClears_data() { test::AddEngineRows(); }
    void paymentSavesAndClears();
    void keyboardOnly();
    void emptyAndFullReceipts();
    void failedSaveKeepsReceipt_data() { test::AddEngineRows(); }
    void failedSaveKeepsReceipt();
    void customerAndCards();
    void closingWritesSellerAndTill();
    void groupButtonsFromSettings();
    void groupButtonListsOnlyItsGroup();
    void enteredAmountsAreChecked_data();
    void enteredAmountsAreChecked();
    void rowNeedsProductOrNamedPrice();
    void enterOnPaymentButtonPays_data() { test::AddEngineRows(); }
    void enterOnPaymentButtonPays();
    void altLettersAsTheCashierMeansThem();
    void clearedTownIsLookedUpAgain();
    void groupButtonWindowSaves();
    void otherPaymentAfterUnknownOutcome_data() { test::AddEngineRows(); }
    void otherPaymentAfterUnknownOutcome();
};

void TstKuitti::opensWithCompanyAndSeller()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    // The override runs before the window opens, so the till number 7 and seller " 2" are what it
    // reads at start-up.
    auto ctx = w.makeContext([](Settings &s) {
        s.Defaults.CashRegister = 7;
        s.Defaults.Seller = " 2";
    });
    TMdiCUpdKuitti till(*ctx);
    QCOMPARE(till.windowTitle(), QStringLiteral("Vadov"));
    QCOMPARE(till.LabKassaNo->text(), QStringLiteral("7"));
    // The padded seller " 2" is shown trimmed as "2", with the name looked up from MYYJA.
    QCOMPARE(till.EdtMyyjaNimi->text(), QStringLiteral("Pekka Myyjä"));
    QCOMPARE(till.EdtMyyja->text(), QStringLiteral("2"));
    QCOMPARE(till.LabValuutta1->text(), QStringLiteral("EUR"));
    QCOMPARE(till.LabValuutta2->text(), QStringLiteral("  7")); // a number not in the register shows padded
    QVERIFY(!till.EdtSumma2->isHidden());
    QVERIFY(!till.BBtnAuki->isEnabled()); // no message server
    QVERIFY(!till.ChkTulosta->isChecked());
    QCOMPARE(till.EdtMaara->text(), QStringLiteral("1"));
    QCOMPARE(till.BBtnKateinen->statusTip(), QStringLiteral("Talleta kuitti, käteinen."));
    QVERIFY(till.BBtnRValmis->isDefault());
}

void TstKuitti::productByCodeAndBarcode()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);

    enterProduct(till, "5001");
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Uimalasit"));
    // Prices are shown with a comma and two decimals: 9.90 becomes "9,90".
    QCOMPARE(till.EdtHinta->text(), QStringLiteral("9,90"));
    QVERIFY(till.BBtnRValmis->isDefault());

    // Cleared first because a lookup by code is expected to fill the name field only from a found
    // product; the old name is emptied as it would be after a finished row.
    till.EdtNimike->clear(); // as after a row
    enterProduct(till, "6420000000017"); // a barcode
    QCOMPARE(till.EdtTuote->text(), QStringLiteral("1001"));
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Uinti aikuinen"));
    QCOMPARE(till.EdtHinta->text(), QStringLiteral("6,50"));

    till.EdtHinta->setText("3,00");
    till.EdtNimike->clear();
    enterProduct(till, "7003"); // no price: the field keeps its value
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Lahjakortti"));
    QCOMPARE(till.EdtHinta->text(), QStringLiteral("3,00"));

    till.EdtNimike->setText("Oma nimi");
    // An unknown code must leave every field alone, including a name the cashier typed.
    enterProduct(till, "nothing");
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Oma nimi")); // not found: nothing changes
}

void TstKuitti::rowsAndTotals()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    addRow(till, "5001", "3");
    QCOMPARE(till.GridRivit->rowCount(), 1);
    // Column 4 holds the row sum, 3 × 9,90 = 29,70, and column 5 its VAT at 24 % included: 29,70 ×
    // 24 / 124 = 5,748, shown as 5,75.
    QCOMPARE(till.GridRivit->item(0, 4)->text(), QStringLiteral("29,70"));
    QCOMPARE(till.GridRivit->item(0, 5)->text(), QStringLiteral("5,75"));
    QCOMPARE(till.EdtTuote->text(), QString()); // ready for the next row
    QCOMPARE(till.EdtMaara->text(), QStringLiteral("1"));

    // An unknown code with a name and price typed still makes a row; with no VAT code the row gets
    // 22 %: 10,00 × 22 / 122 = 1,803, kept as 1.80.
    enterProduct(till, "OMA-1"); // no such product: a free row at 22 %
    till.EdtNimike->setText("Oma tuote");
    till.EdtHinta->setText("10,00");
    till.BBtnRValmis->click();
    QCOMPARE(till.receipt().rows().at(1).vatCode, QString());
    QCOMPARE(till.receipt().rows().at(1).vat, 1.80);
    // Totals add both rows: 29,70 + 10,00 = 39,70 and VAT 5,75 + 1,80 = 7,55; the second currency
    // is 39,70 / 5.94573 = 6,677, shown as 6,68.
    QCOMPARE(till.EdtSumma->text(), QStringLiteral("39,70"));
    QCOMPARE(till.EdtAlv->text(), QStringLiteral("7,55"));
    QCOMPARE(till.EdtSumma2->text(), QStringLiteral("6,68")); // divided by 5.94573

    // Deleting acts on the current row; after the first removal the free row is renumbered 1 and
    // the totals fall to its 10,00.
    till.GridRivit->setCurrentCell(0, 1);
    till.BBtnPoistaRivi->click();
    QCOMPARE(till.GridRivit->rowCount(), 1);
    QCOMPARE(till.GridRivit->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(till.EdtSumma->text(), QStringLiteral("10,00"));
    till.GridRivit->setCurrentCell(0, 1);
    till.BBtnPoistaRivi->click();
    QCOMPARE(till.EdtSumma->text(), QStringLiteral("0,00"));
    QCOMPARE(till.EdtAlv->text(), QStringLiteral("0,00"));

    addRow(till, "5001");
    till.EdtAsNimi->setText("Joku");
    // Rejecting the receipt clears rows and customer fields and must store nothing.
    till.BBtnHylkaa->click();
    QCOMPARE(till.GridRivit->rowCount(), 0);
    QVERIFY(till.receipt().isEmpty());
    QCOMPARE(till.EdtAsNimi->text(), QString());
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 0);
}

void TstKuitti::paymentSavesAndClears()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    seed(w.database.db());
    auto ctx = w.makeContext([](Settings &s) {
        s.Defaults.CashRegister = 2;
        s.Defaults.Seller = " 1";
    });
    TMdiCUpdKuitti till(*ctx);
    QList<SavedReceipt> printed;
    // The print step is replaced by a lambda that collects each saved receipt, so the test sees
    // what would have been printed without a printer.
    till.setPrintStep([&](const SavedReceipt &r) { printed.append(r); });
    addRow(till, "5001", "2");
    addRow(till, "1001");
    // 7003 has no price of its own, so it is given 20,00; the total is then 2 × 9,90 + 6,50 +
    // 20,00 = 46,30.
    addRow(till, "7003", "1", "20,00");
    till.ChkTulosta->setChecked(true);
    till.BBtnPankki->click();
    QCOMPARE(printed.size(), 1);
    const SavedReceipt &r = printed.first();
    QCOMPARE(r.number, 1);
    QCOMPARE(r.till, 2);
    QCOMPARE(r.payment, PaymentType::BankCard);
    QCOMPARE(r.sellerName, QStringLiteral("Anna Kassanen"));
    QCOMPARE(r.total, 46.30);
    QCOMPARE(till.GridRivit->rowCount(), 0);
    QVERIFY(till.ChkTulosta->isChecked()); // stays as the cashier left it
    // Three receipt rows plus the sum row make 4 rows in KASKUITT; the test expects 3 rows in
    // MYYJAMYS, one for each receipt row, and none in ASIMYS because no customer was entered.
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 4);
    QCOMPARE(rowsOf(w.database.db(), "MYYJAMYS"), 3);
    QCOMPARE(rowsOf(w.database.db(), "ASIMYS"), 0);
    // A successful save shows no message of any kind.
    QVERIFY(w.messages->all().isEmpty());
}

void TstKuitti::keyboardOnly()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    // The window is shown and made active so that keys, focus changes and status tips behave as
    // for a cashier.
    till.show();
    QApplication::setActiveWindow(&till);
    till.EdtTuote->setFocus();
    QTest::keyClicks(till.EdtTuote, "5001");
    QTest::keyClick(till.EdtTuote, Qt::Key_Return); // on to the quantity, the product looked up
    // QTRY_VERIFY waits, since the focus move may be posted rather than done at once.
    QTRY_VERIFY(till.EdtMaara->hasFocus());
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Uimalasit"));
    // Selecting the default "1" lets the later "3" replace it rather than append to it, giving
    // quantity 3.
    till.EdtMaara->selectAll();
    // The status line follows the focus: the hint of the field the keys are in.
    QCOMPARE(till.StatusBar->currentMessage(), QStringLiteral("Tuotteen määrä."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(till.EdtHinta->hasFocus());
    QCOMPARE(till.StatusBar->currentMessage(), QStringLiteral("Tuotteen á-hinta."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(till.EdtMaara->hasFocus());
    QTest::keyClicks(till.EdtMaara, "3");
    QTest::keyClick(till.EdtMaara, Qt::Key_Return); // "&Rivi valmis"
    QCOMPARE(till.receipt().count(), 1);
    QCOMPARE(till.receipt().rows().first().quantity, 3);
    QVERIFY(till.EdtTuote->hasFocus());
    // The lookups answer their function keys.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("EdtHaku"), "uim");
        QTest::keyClick(dialog->findChild<QLineEdit *>("EdtHaku"), Qt::Key_Return);
    });
    QTest::keyClick(till.EdtTuote, Qt::Key_F2);
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Uimalasit"));
    // Enter in a customer field moves on instead of adding a row.
    till.EdtAsNimi->setFocus();
    // Return here must not finish a row; the count stays at 1 and the focus leaves the field.
    QTest::keyClick(till.EdtAsNimi, Qt::Key_Return);
    QCOMPARE(till.receipt().count(), 1);
    QVERIFY(!till.EdtAsNimi->hasFocus());
}

void TstKuitti::emptyAndFullReceipts()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    // Paying an empty receipt is refused with one information message and writes nothing, not even
    // a KASKUINO row, so no receipt number is used up.
    QVERIFY(!till.LisaaKuitti(PaymentType::Cash));
    QCOMPARE(w.messages->informations.size(), 1);
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 0);
    QCOMPARE(rowsOf(w.database.db(), "KASKUINO"), 0);

    // Free rows at price 1 up to the limit of 200 rows per receipt.
    for (int i = 0; i < 200; ++i) {
        till.EdtTuote->setText("X");
        till.EdtNimike->setText("Vapaa rivi");
        till.EdtHinta->setText("1");
        till.BBtnRValmis->click();
    }
    QCOMPARE(till.receipt().count(), 200);
    // The 201st row is refused with a second information message; its code is left in the field
    // rather than cleared.
    till.EdtTuote->setText("X");
    till.EdtNimike->setText("Vapaa rivi");
    till.BBtnRValmis->click();
    QCOMPARE(till.receipt().count(), 200);
    QCOMPARE(till.GridRivit->rowCount(), 200);
    QCOMPARE(w.messages->informations.size(), 2);
    QCOMPARE(till.EdtTuote->text(), QStringLiteral("X")); // the refused row is still there to see
}

void TstKuitti::failedSaveKeepsReceipt()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    addRow(till, "5001");
    // Dropping the table makes the save fail partway through the database work.
    ctx->database().exec("DROP TABLE \"myyjamys\"");
    till.EdtMyyja->setText("1");
    QVERIFY(!till.LisaaKuitti(PaymentType::Cash));
    QCOMPARE(w.messages->errors.size(), 1);
    QCOMPARE(till.GridRivit->rowCount(), 1); // still on the screen for another try
    QCOMPARE(till.receipt().count(), 1);
    // The failed save leaves no KASKUITT rows, so no part of the receipt stays stored while it
    // remains on screen.
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 0);
}

void TstKuitti::customerAndCards()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    // Spaces around the typed customer number are trimmed in the field and the number is padded
    // for the lookup, which then fills name, town and the customer's cards.
    till.EdtAsNo->setText(" 1005 ");
    till.EdtAsNoExit();
    QCOMPARE(till.EdtAsNo->text(), QStringLiteral("1005"));
    QCOMPARE(till.EdtAsNimi->text(), QStringLiteral("Korhonen Juha"));
    QCOMPARE(till.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
    QCOMPARE(till.MemoKortit->toPlainText(), QStringLiteral("0000000012340043"));

    // An unknown customer number leaves the fields already filled.
    till.EdtAsNo->setText("9999"); // not in the register: the typed fields stay
    till.EdtAsNoExit();
    QCOMPARE(till.EdtAsNimi->text(), QStringLiteral("Korhonen Juha"));

    till.EdtPostiNo->setText("33100");
    till.EdtPostiNoExit();
    QCOMPARE(till.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
    // An unknown postal code empties the town, unlike an unknown customer.
    till.EdtPostiNo->setText("99999");
    till.EdtPostiNoExit();
    QCOMPARE(till.EdtPostiToimiPaikka->text(), QString());

    // Seller 3 does not exist, so the name is emptied; seller 1 fills it again.
    till.EdtMyyja->setText("3");
    till.EdtMyyjaExit();
    QCOMPARE(till.EdtMyyjaNimi->text(), QString());
    till.EdtMyyja->setText("1");
    till.EdtMyyjaExit();
    QCOMPARE(till.EdtMyyjaNimi->text(), QStringLiteral("Anna Kassanen"));
}

void TstKuitti::closingWritesSellerAndTill()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext([](Settings &s) {
        s.Defaults.CashRegister = 4;
        s.Defaults.Seller = " 1";
    });
    {
        TMdiCUpdKuitti till(*ctx);
        // Picks seller " 2" as a lookup would; closing the window must write it out.
        till.MyyjaHaku(" 2");
        till.close();
    }
    const IniFile ini(w.iniPath());
    // The ini file stores the seller trimmed as "2", while the in-memory settings keep the padded
    // " 2" used for lookups.
    QCOMPARE(ini.value("Defaults", "Seller"), std::optional<QString>("2"));
    QCOMPARE(ini.value("Defaults", "Cash Register"), std::optional<QString>("4"));
    QCOMPARE(ctx->settings.Defaults.Seller, QStringLiteral(" 2"));
    // A window opened on the same context starts with the seller chosen before closing.
    TMdiCUpdKuitti reopened(*ctx);
    QCOMPARE(reopened.EdtMyyjaNimi->text(), QStringLiteral("Pekka Myyjä"));
}

void TstKuitti::groupButtonsFromSettings()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext([](Settings &s) {
        s.Defaults.CashGroups[0] = {"Uinti", "UINTI"};
        // Group "12" has no KASRYHMA row, yet its button is shown; the empty slot 1 is hidden, so
        // visibility follows whether the slot is filled.
        s.Defaults.CashGroups[2] = {"Pullot", "12"};
    });
    TMdiCUpdKuitti till(*ctx);
    QVERIFY(!till.BBtnHaku[0]->isHidden());
    QCOMPARE(till.BBtnHaku[0]->text(), QStringLiteral("Uinti"));
    QVERIFY(till.BBtnHaku[1]->isHidden());
    QVERIFY(!till.BBtnHaku[2]->isHidden());
    // Object names count from 1 while the array counts from 0.
    QCOMPARE(till.BBtnHaku[0]->objectName(), QStringLiteral("BBtnHaku1"));

    // Picking in the group list fills the product as a lookup by code would.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::keyClick(dialog->findChild<QTableView *>("DBGrid1"), Qt::Key_Return);
    });
    till.BBtnHaku[0]->click();
    QCOMPARE(till.EdtTuote->text(), QStringLiteral("1001"));
    QCOMPARE(till.EdtNimike->text(), QStringLiteral("Uinti aikuinen"));

    // From the keyboard: Ctrl and the button's number, from the product field.
    till.show();
    QVERIFY(QTest::qWaitForWindowActive(&till, 10000));
    till.EdtTuote->setFocus();
    till.EdtTuote->clear();
    bool listed = false;
    // The flag proves the Ctrl+1 key really opened the list, since the checks after it would also
    // hold if the earlier pick were simply left in place.
    QTimer::singleShot(0, [&listed] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        listed = true;
        QTest::keyClick(dialog->findChild<QTableView *>("DBGrid1"), Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(listed);
    QCOMPARE(till.EdtTuote->text(), QStringLiteral("1001"));
    // Slot 2 is empty and its button hidden, so Ctrl+2 opens no modal list.
    QTest::keyClick(till.EdtTuote, Qt::Key_2, Qt::ControlModifier); // a hidden button does nothing
    QVERIFY(!QApplication::activeModalWidget());
}

void TstKuitti::groupButtonListsOnlyItsGroup()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.CashGroups[0] = {"Kunto", "KUNTO"}; });
    TMdiCUpdKuitti till(*ctx);
    QStringList listed;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto *grid = dialog->findChild<QTableView *>("DBGrid1");
        // Collects every product code the list offers before closing it with Escape.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            listed.append(grid->model()->index(r, 0).data().toString());
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    till.EdtTuote->setText("7003");
    till.BBtnHaku[0]->click();
    // Group codes are matched whole: KUNTO lists 8002 but not 8001 from KUNTOSALI.
    QCOMPARE(listed, QStringList{"8002"}); // KUNTO, not KUNTOSALI
    QCOMPARE(till.EdtTuote->text(), QStringLiteral("7003")); // Escape gave nothing to look up
    QCOMPARE(till.EdtNimike->text(), QString());
}

void TstKuitti::enteredAmountsAreChecked_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("added");
    // Amounts are typed with a comma as decimal separator; every refused row must add nothing and
    // show exactly one information message.
    QTest::newRow("plain") << "2" << "6,50" << true;
    QTest::newRow("quantity past an int") << "999999999999" << "6,50" << false;
    QTest::newRow("quantity of letters") << "abc" << "6,50" << false;
    QTest::newRow("price of letters") << "1" << "abc" << false;
    // Only two decimals are accepted in a price.
    QTest::newRow("price of three decimals") << "1" << "6,505" << false;
    QTest::newRow("price past the limit") << "1" << "1000000" << false;
    // The largest accepted amounts: 99999 × 999999,99 = 99 999 899 999, under the 1e11 bound
    // checked below.
    QTest::newRow("largest quantity") << "99999" << "999999,99" << true;
}

void TstKuitti::enteredAmountsAreChecked()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(bool, added);
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    addRow(till, "1001", quantity, price);
    QCOMPARE(till.receipt().count(), added ? 1 : 0);
    QCOMPARE(w.messages->informations.size(), added ? 0 : 1);
    if (added)
        QVERIFY(std::fabs(till.receipt().total()) < 1e11);
}

void TstKuitti::rowNeedsProductOrNamedPrice()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    till.show();
    QApplication::setActiveWindow(&till);
    // "Rivi valmis" with the code still in its field, not yet looked up.
    till.EdtTuote->setFocus();
    QTest::keyClicks(till.EdtTuote, "5001");
    // Finishing the row while the code is still unlooked-up does the lookup first, so name and
    // price come from the product.
    till.BBtnRValmis->click();
    QCOMPARE(till.receipt().count(), 1);
    QCOMPARE(till.receipt().rows().first().name, QStringLiteral("Uimalasit"));
    QCOMPARE(till.receipt().rows().first().unitPrice, 9.90);
    // Nothing typed, or an unknown code without a name: no row of 0,00.
    till.BBtnRValmis->click();
    till.EdtTuote->setText("NOSUCH");
    till.BBtnRValmis->click();
    QCOMPARE(till.receipt().count(), 1);
    QCOMPARE(w.messages->informations.size(), 2);
    // A free row: a name at 0,00 is sold as such.
    till.EdtTuote->clear();
    till.EdtNimike->setText("Vapaalippu");
    till.EdtHinta->setText("0,00");
    till.BBtnRValmis->click();
    QCOMPARE(till.receipt().count(), 2);
    QCOMPARE(till.receipt().rows().last().name, QStringLiteral("Vapaalippu"));
    QCOMPARE(till.receipt().rows().last().unitPrice, 0.0);
    QCOMPARE(w.messages->informations.size(), 2);
}

// Alt letters that two controls of the till share go to the one a cashier means.
void TstKuitti::altLettersAsTheCashierMeansThem()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    // Made on the heap with delete-on-close, and watched through QPointer, so the test can see the
    // window really closed and was destroyed.
    auto *till = new TMdiCUpdKuitti(*ctx);
    till->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TMdiCUpdKuitti> alive(till);
    till->show();
    QVERIFY(QTest::qWaitForWindowActive(till, 10000));
    // The till clears its screen once it has opened.
    QTimer *clear = till->findChild<QTimer *>("TimerClear");
    QVERIFY(clear);
    QTRY_VERIFY(!clear->isActive());
    till->EdtTuote->setFocus();
    QTest::keyClicks(till->EdtTuote, "5001");
    // Alt+R finishes the row ("Poista rivi" shares the letter) ...
    QVERIFY(till->mnemonic(Qt::Key_R, true));
    QTRY_COMPARE(till->receipt().count(), 1);
    QTest::keyClicks(till->EdtTuote, "5001");
    QVERIFY(till->mnemonic(Qt::Key_R, true));
    QTRY_COMPARE(till->receipt().count(), 2);
    // ... and Alt+S closes the till ("LSeteli" shares it), paying nothing.
    QVERIFY(till->mnemonic(Qt::Key_S, true));
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(test::RowCount(w.database.db(), "KASKUITT"), 0);
}

void TstKuitti::enterOnPaymentButtonPays()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    till.show();
    QApplication::setActiveWindow(&till);
    addRow(till, "1001");
    till.BBtnPankki->setFocus();
    // Return on the focused payment button pays and clears; it must not also finish an empty row.
    QTest::keyClick(till.BBtnPankki, Qt::Key_Return);
    QCOMPARE(till.receipt().count(), 0); // paid and cleared, no empty row added
    // One row plus its sum row give 2 KASKUITT rows.
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 2);
}

void TstKuitti::clearedTownIsLookedUpAgain()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext();
    TMdiCUpdKuitti till(*ctx);
    till.EdtPostiNo->setText("33100");
    till.EdtPostiNoExit();
    QCOMPARE(till.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
    // Leaving the postal-code field again refills the town even though the code itself did not
    // change.
    till.EdtPostiToimiPaikka->clear();
    till.EdtPostiNoExit();
    QCOMPARE(till.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
}

void TstKuitti::groupButtonWindowSaves()
{
    test::Workstation w("sqlite");
    seed(w.database.db());
    auto ctx = w.makeContext([](Settings &s) {
        s.Defaults.CashGroups[0] = {"Uinti", "UINTI"};
        s.Defaults.CashGroups[1] = {"Vanha", "POISTETTU"};
    });
    TMdiCUpdRyhmaPainikkeet window(*ctx);
    QCOMPARE(window.windowTitle(), QStringLiteral("Kassakuitin tuoteryhmien pikapainikkeiden määritys"));
    // The three KASRYHMA groups are listed by name, so "Ei ryhmää" comes first, then "Myymälä" and
    // "Uintiliput".
    QCOMPARE(window.CmbBoxRyhma[0]->count(), 3);
    QCOMPARE(window.CmbBoxRyhma[0]->itemText(0), QStringLiteral("Ei ryhmää")); // by name
    QCOMPARE(window.CmbBoxRyhma[0]->currentText(), QStringLiteral("Uintiliput"));
    QCOMPARE(window.EdtNimi[0]->text(), QStringLiteral("Uinti"));
    // A saved group that no longer exists, and an empty slot, both show no selection.
    QCOMPARE(window.CmbBoxRyhma[1]->currentIndex(), -1); // a group that no longer exists
    QCOMPARE(window.CmbBoxRyhma[2]->currentIndex(), -1);

    window.EdtNimi[2]->setText("Myymälä");
    // Index 1 is "Myymälä" in the name order, which saves group MYYMALA.
    window.CmbBoxRyhma[2]->setCurrentIndex(1);
    window.EdtNimi[3]->setText("Ei");
    // The "#" separates caption and group in the saved value, so the field drops it as typed.
    QTest::keyClicks(window.EdtNimi[4], "A#B"); // "#" would split the setting elsewhere
    QCOMPARE(window.EdtNimi[4]->text(), QStringLiteral("AB"));
    window.CmbBoxRyhma[3]->setCurrentIndex(0); // "Ei ryhmää" empties the slot
    window.BBtnTalleta->click();

    const IniFile ini(w.iniPath());
    QCOMPARE(ini.value("Defaults", "CashGroup1"), std::optional<QString>("Uinti#UINTI"));
    // An empty slot is saved as just the separator, as is slot 4 where "Ei ryhmää" was chosen
    // despite its caption.
    QCOMPARE(ini.value("Defaults", "CashGroup2"), std::optional<QString>("#")); // written " # "
    QCOMPARE(ini.value("Defaults", "CashGroup3"), std::optional<QString>("Myymälä#MYYMALA"));
    QCOMPARE(ini.value("Defaults", "CashGroup4"), std::optional<QString>("#"));
    QCOMPARE(ctx->settings.Defaults.CashGroups[1].Caption, QString());
    QCOMPARE(ctx->settings.Defaults.CashGroups[2].Group, QStringLiteral("MYYMALA"));
    // Rereading from the file shows the saved values survive a fresh load, not only the in-memory
    // settings.
    const Settings reread = SettingsFile(w.iniPath()).LoadSettings();
    QCOMPARE(reread.Defaults.CashGroups[1].Caption, QString());
    QCOMPARE(reread.Defaults.CashGroups[2].Caption, QStringLiteral("Myymälä"));
}

void TstKuitti::otherPaymentAfterUnknownOutcome()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    seed(w.database.db());
    // Till number 7 here matches the ReceiptSaver below, so the window finds the receipt that
    // saver stored.
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.CashRegister = 7; });
    TMdiCUpdKuitti till(*ctx);
    QList<int> printed;
    till.setPrintStep([&printed](const SavedReceipt &saved) { printed.append(saved.number); });
    till.show();
    QApplication::setActiveWindow(&till);
    QTRY_VERIFY(till.isActiveWindow());
    addRow(till, "1001");
    addRow(till, "5001");
    till.ChkTulosta->setChecked(true);
    // The cash press was stored, but its reply and the look-up after it were lost.
    ReceiptSaver(w.database.db(), 7).LisaaKuitti(till.receipt(), PaymentType::Cash, "", "", {}, QDateTime::currentDateTime());

    // The cashier tries the credit button: told, nothing printed, the receipt stays.
    till.EdtTuote->setFocus();
    QTRY_VERIFY(till.EdtTuote->hasFocus());
    // A different payment for a receipt already stored is refused with an error naming receipt
    // number 1; nothing prints, the rows stay, and KASKUITT keeps its 2 + 1 rows.
    QTest::mouseClick(till.BBtnLuotto, Qt::LeftButton);
    QTRY_COMPARE(w.messages->errors.size(), 1);
    QVERIFY(w.messages->errors.first().contains(QLatin1String("numerolla 1")));
    QVERIFY(printed.isEmpty());
    QCOMPARE(till.receipt().count(), 2);
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 3);

    // The cash button, as stored, prints it under its number and clears the window.
    QTest::mouseClick(till.BBtnKateinen, Qt::LeftButton);
    QTRY_COMPARE(printed, QList<int>{1});
    QCOMPARE(till.receipt().count(), 0);
    QCOMPARE(rowsOf(w.database.db(), "KASKUITT"), 3);
}

QTEST_MAIN(TstKuitti)
#include "tst_kuitti.moc"

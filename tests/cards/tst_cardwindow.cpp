#include "support/lossyproxy.h"
#include "support/scriptedmessages.h"
#include "support/workstation.h"

#include "cards/balancepage.h"
#include "cards/cardwindow.h"
#include "cards/historypage.h"
#include "cards/placerightpanel.h"
#include "cards/customerpage.h"
#include "cards/photopage.h"
#include "cards/workpage.h"
#include "store/param.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"
#include "shell/dayfield.h"
#include "shell/hints.h"
#include "dialogs/lookup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vadov;
using namespace vadov::cards;

namespace {

void leave(QWidget *field)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

// Two places, a time group of each kind, a customer with a season right at the gym.
void facility(store::Database &db)
{
    test::AddRow(db, "PANIMI", {{"Koodi", "01"}, {"Nimi", "Uimahalli"}, {"TKoodi", "1001"}});
    test::AddRow(db, "PANIMI", {{"Koodi", "02"}, {"Nimi", "Kuntosali"}, {"TKoodi", "1002"}});
    test::AddRow(db, "ARNIMI", {{"Koodi", "AA"}, {"Nimi", "Aina"}, {"Tyyppi", ""}});
    test::AddRow(db, "ARNIMI", {{"Koodi", "YY"}, {"Nimi", "Yöllä"}, {"Tyyppi", "A"}});
    test::AddRow(db, "ASIRYHMA", {{"Koodi", "AIK"}, {"Nimi", "Aikuiset"}});
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("1005").rightJustified(15)}, {"AsNimi", "Korhonen Juha"}, {"AsRyhma", "AIK"},
                                 {"Huomioitavaa1", "Allergia"}});
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340042"}, {"KorttiLyh", "1234/0042"}, {"AsNo", QString("1005").rightJustified(15)},
                                {"YrNo", QString(15, ' ')}, {"NaytaSaldoLCD", true}});
    test::AddRow(db, "KORTTIPA", {{"KorttiLyh", "1234/0042"}, {"Paikka", "02"}, {"Tyyppi", 1}, {"VoimAlkaen", QDate(2026, 1, 1)},
                                  {"VoimAsti", QDate(2026, 4, 30)}, {"KayntiLkm", 0}, {"KaytyLkm", 0}, {"AikaRyhma", "AA"}, {"Sormi", 0}});
}

// A count card's right at the pool: 10 bought, 4 used.
void countRightAtThePool(store::Database &db, const char *shortCode)
{
    test::AddRow(db, "KORTTIPA", {{"KorttiLyh", shortCode}, {"Paikka", "01"}, {"Tyyppi", 2}, {"KayntiLkm", 10}, {"KaytyLkm", 4},
                                  {"AikaRyhma", "AA"}});
}

// The window on the screen with the keyboard's focus, as the desk has it.
bool showActive(QWidget &window)
{
    window.resize(1000, 720);
    window.show();
    return QTest::qWaitForWindowActive(&window, 10000);
}

// Keys as the desk types them: into whatever has the focus.
void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Into a field as Tab brings the desk there (its text selected), so typing replaces it.
void enter(QWidget *field)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

// A field filled as the desk does it: reached by Tab, typed over, left by Tab (or Enter).
void typeInto(QWidget *field, const QString &text, Qt::Key leaveBy = Qt::Key_Tab)
{
    enter(field);
    type(text);
    press(leaveBy);
}

// Closes every modal dialog that opens while it lives (a search that the keys must not open)
// and counts them.
struct ModalWatch {
    QTimer timer;
    int closed = 0;
    ModalWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++closed;
                modal->close();
            }
        });
        timer.start(20);
    }
};

// Runs raw SQL on the test database, for rows this program would never write.
void rawSql(store::Database &db, const QString &sql)
{
    db.exec(sql);
}

QVariant rawValue(store::Database &db, const QString &sql)
{
    auto result = db.exec(sql);
    return result.next() ? result.value(0) : QVariant();
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

} // namespace

class TstCardWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesAndLists();
    void findExtendAndSave_data() { test::AddEngineRows(); }
    void findExtendAndSave();
    void newCardAndDelete_data() { test::AddEngineRows(); }
    void newCardAndDelete();
    void lastSwipeTillAndReader();
    void visitsAreStoredWithTheCard_data() { test::AddEngineRows(); }
    void visitsAreStoredWithTheCard();
    void balanceUse_data() { test::AddEngineRows(); }
    void balanceUse();
    void customerPage_data() { test::AddEngineRows(); }
    void customerPage();
    void photos_data() { test::AddEngineRows(); }
    void photos();
    void workTrackingPage_data() { test::AddEngineRows(); }
    void workTrackingPage();
    // The desk's own ways: keys, Tab, a reader's Enter.
    void readerEnterFinishesTheNumber();
    void loadedCardKeepsItsOwnCompany();
    void newCardOverStoredRights_data() { test::AddEngineRows(); }
    void newCardOverStoredRights();
    void balanceUseOfAFreeProduct_data() { test::AddEngineRows(); }
    void balanceUseOfAFreeProduct();
    void storedDaysThatCannotBeRead_data() { test::AddEngineRows(); }
    void storedDaysThatCannotBeRead();
    void typedDaysThatCannotBeRead_data() { test::AddEngineRows(); }
    void typedDaysThatCannotBeRead();
    void countsAndTypesOnThePage();
    void customerDeskRules_data() { test::AddEngineRows(); }
    void customerDeskRules();
    void classesOnlyFromALoadedTree_data() { test::AddEngineRows(); }
    void classesOnlyFromALoadedTree();
    void gatesWriteMeanwhile_data() { test::AddEngineRows(); }
    void gatesWriteMeanwhile();
    void savedThenServerGone();
    void enterDecidesTheFieldFirst_data() { test::AddEngineRows(); }
    void customerPageFollowsTheCard_data() { test::AddEngineRows(); }
    void customerPageFollowsTheCard();
    void enterDecidesTheFieldFirst();
};

void TstCardWindow::pagesAndLists()
{
    test::Workstation w("sqlite");
    facility(w.database.db());
    auto context = w.makeContext([](Settings &s) { s.Defaults.CardChanges = true; });
    TMdiCUpdKortti window(*context);
    QVERIFY(!window.PageControl->isTabVisible(TMdiCUpdKortti::HistoryPage)); // change log for administrators only
    QVERIFY(!window.PageControl->isTabVisible(TMdiCUpdKortti::WorkPage) && !window.PageControl->isTabVisible(TMdiCUpdKortti::BalancePage));
    QCOMPARE(items(window.Paikka->CmbBoxAikaRyhma), QStringList{"Aina"}); // kind "A" left out
    QCOMPARE(items(window.Paikka->CmbBoxTyyppi), (QStringList{"Ei käytössä", "Kausikortti", "Määräkortti", "Saldokortti"}));
    QVERIFY(window.BtnVedetty->isEnabled() && !window.BtnTalleta->isEnabled());
    // The customer's pages need a customer.
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::PhotoPage);
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::CardPage));
    context->AdminUser = true;
    TMdiCUpdKortti admin(*context);
    QVERIFY(admin.PageControl->isTabVisible(TMdiCUpdKortti::HistoryPage));

    // The type rules on the page: a count card opens the counts, "Saldokortti" closes "Käyty".
    window.Paikka->CmbBoxTyyppi->setCurrentIndex(CountCard);
    window.Paikka->EnableTyyppi();
    QVERIFY(window.Paikka->EdtKayntiLkm->isEnabled() && window.Paikka->EdtKaytyLkm->isEnabled() && window.Paikka->DEdtVoimAsti->isEnabled());
    window.Paikka->CmbBoxTyyppi->setCurrentIndex(NotInUse);
    window.Paikka->EnableTyyppi();
    QVERIFY(!window.Paikka->EdtKayntiLkm->isEnabled() && !window.Paikka->DEdtVoimAsti->isEnabled());
}

void TstCardWindow::findExtendAndSave()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "PARAM", {{"Avain", "CrdBtn01"}, {"ArvoStr", "Kuukausi~Jatka kuukaudella~1~N~N"}, {"ArvoInt32", 1}});
    auto context = w.makeContext([](Settings &s) {
        s.Defaults.CompanyNumbers = "1234";
        s.DataBase.User = "ANNA";
    });
    TMdiCUpdKortti window(*context);
    // "42" is the short code 1234/0042: the card, its customer and its right at the gym.
    window.EdtKorttiNro->setText("42");
    leave(window.EdtKorttiNro);
    QVERIFY(window.cardLoaded());
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("0000000012340042"));
    QCOMPARE(window.EdtAsNoKo->text(), QStringLiteral("1005"));
    QCOMPARE(window.EdtAsNimiKo->text(), QStringLiteral("Korhonen Juha"));
    QCOMPARE(window.EdtAsRyhmaKo->text(), QStringLiteral("Aikuiset"));
    QCOMPARE(items(window.Paikka->CmbBoxPaikka), (QStringList{"Uimahalli", "Kuntosali (*)"}));
    QCOMPARE(window.selectedPlace(), QStringLiteral("02"));
    QCOMPARE(window.Paikka->CmbBoxTyyppi->currentIndex(), int(SeasonCard));
    QCOMPARE(window.Paikka->DEdtVoimAsti->date(), QDate(2026, 4, 30));
    QVERIFY(!window.rightLit() && !window.cardLit());

    // The month button extends the season; the place's save writes the right and the log.
    window.Paikka->BtnJatka[0]->click();
    QVERIFY(window.rightLit());
    const QDate until = window.Paikka->DEdtVoimAsti->date();
    QVERIFY(until > QDate(2026, 4, 30));
    window.Paikka->BBtnSavePaikka->click();
    QVERIFY(!window.rightLit());
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"})->values.value(4).toDate(), until);
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
    QVERIFY(window.cardLoaded());

    // Changed at the gates meanwhile: one box per field that differs, then the refusal.
    auto gate = w.database.connectAgain();
    store::TableCursor right(*gate, "KORTTIPA");
    right.setIndexFieldNames("KorttiLyh;Paikka");
    right.open();
    QVERIFY(right.findKey({"1234/0042", "02"}));
    right.edit();
    right.setValue("KayPvm", QDate(2026, 12, 13));
    right.post();
    window.Paikka->BtnJatka[0]->click();
    QVERIFY(!window.DBSaveKo(true, false));
    QCOMPARE(w.messages->informations.size(), 2);
    QCOMPARE(w.messages->informations[0], QStringLiteral("Indeksi: 8 Virhe:<>13.12.2026")); // days as the desk writes them
    QCOMPARE(w.messages->informations[1], QStringLiteral("Tietuetta päivitetty muualta!"));
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
}

void TstCardWindow::newCardAndDelete()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    // A number not stored: a new card with the short code it makes.
    window.EdtKorttiNro->setText("1234560077");
    leave(window.EdtKorttiNro);
    QVERIFY(!window.cardLoaded() && window.cardLit());
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("0000001234560077"));
    QCOMPARE(window.EdtKorttiLyh->text(), QStringLiteral("1234/0077"));
    window.EdtAsNoKo->setText("1005");
    leave(window.EdtAsNoKo);
    QCOMPARE(window.EdtAsNimiKo->text(), QStringLiteral("Korhonen Juha"));
    window.Paikka->CmbBoxTyyppi->setCurrentIndex(CountCard);
    window.Paikka->EnableTyyppi();
    window.Paikka->EdtKayntiLkm->setText("10");
    QTest::keyClicks(window.Paikka->EdtKaytyLkm, "0"); // an edit lights the place's lamp
    window.Paikka->LaskeJaljella();
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("10"));
    window.Paikka->EdtKaytyLkm->setText("4");
    window.Paikka->LaskeJaljella();
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("6"));
    window.BtnTalleta->click();
    QVERIFY(!window.cardLoaded() && window.EdtKorttiNro->text().isEmpty()); // saved and emptied
    QCOMPARE(test::RowCount(db, "KORTTI"), 2);
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0077", "01"})->values.value(5).toInt(), 10);

    // Shown again and deleted with its rights.
    window.EdtKorttiNro->setText("0077"); // "77" alone would be a universal card
    leave(window.EdtKorttiNro);
    QVERIFY(window.cardLoaded());
    window.BtnPoista->click();
    QCOMPARE(w.messages->confirmations.size(), 1);
    QVERIFY(w.messages->confirmations[0].startsWith("Poistetaanko kortti |1234/0077, Korhonen Juha"));
    QCOMPARE(test::RowCount(db, "KORTTI"), 1);
    QVERIFY(!store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0077", "01"}));
}

void TstCardWindow::lastSwipeTillAndReader()
{
    test::Workstation w("sqlite");
    store::Database &db = w.database.db();
    facility(db);
    countRightAtThePool(db, "1234/0042");
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);

    // "Vedetty": the card swiped last, with its place chosen.
    test::AddRow(db, "PARAM", {{"Avain", context->settings.LastCardKey}, {"ArvoStr", "1234/0042~0000000012340042~01"}});
    window.BtnVedetty->click();
    QVERIFY(window.cardLoaded());
    QCOMPARE(window.selectedPlace(), QStringLiteral("01"));
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("6"));

    // The till's request empties the window and shows the card asked for.
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340050"}, {"KorttiLyh", "1234/0050"}, {"AsNo", QString("1005").rightJustified(15)}});
    context->cardWindows.removeAll(nullptr);
    QCOMPARE(context->cardWindows.size(), 1);
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::CustomerPage);
    QTest::keyClicks(window.Asiakas->EdtAsNimi, "x"); // an unsaved change on the customer page
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340051"}, {"KorttiLyh", "1234/0051"}, {"AsNo", QString(15, ' ')}});
    QVERIFY(QMetaObject::invokeMethod(context->cardWindows.first(), "KorttiNroHaku", Q_ARG(QString, "0000000012340050"), Q_ARG(bool, true)));
    QCOMPARE(window.EdtKorttiLyh->text(), QStringLiteral("1234/0050"));
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::CardPage));
    QVERIFY(w.messages->confirmations.isEmpty()); // emptied, not asked about
    // A card without a customer leaves no earlier customer behind on the customer page.
    QVERIFY(QMetaObject::invokeMethod(context->cardWindows.first(), "KorttiNroHaku", Q_ARG(QString, "0000000012340051"), Q_ARG(bool, true)));
    QVERIFY(window.Asiakas->EdtAsNo->text().isEmpty() && window.Asiakas->EdtAsNimi->text().isEmpty());

    // A reader's text that is no hexadecimal number: its message and no search.
    context->settings.Defaults.UseRFIDCards = true;
    context->settings.Defaults.UseRFIDUSBHexReader = true;
    window.BtnUusi->click();
    window.EdtKorttiNro->setText("04G1");
    QTest::keyClick(window.EdtKorttiNro, Qt::Key_Return);
    leave(window.EdtKorttiNro);
    QCOMPARE(w.messages->informations, QStringList{"No Hex-Number"});
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("04G1"));
    QVERIFY(!window.cardLoaded() && window.EdtKorttiLyh->text().isEmpty());
    // A good one becomes the decimal card number.
    window.EdtKorttiNro->setText("BC614E");
    QTest::keyClick(window.EdtKorttiNro, Qt::Key_Return);
    leave(window.EdtKorttiNro);
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("0000000012345678"));
}

void TstCardWindow::visitsAreStoredWithTheCard()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    countRightAtThePool(db, "1234/0042");
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    const auto show = [&](const char *place) {
        window.EdtKorttiNro->setText("42");
        leave(window.EdtKorttiNro);
        const int at = window.Paikka->CmbBoxPaikka->findText(QString::fromUtf8(place), Qt::MatchStartsWith);
        window.Paikka->CmbBoxPaikka->setCurrentIndex(at);
        Q_EMIT window.Paikka->CmbBoxPaikka->activated(at);
    };
    // A count card: one visit more, the event row, and the window emptied.
    show("Uimahalli");
    window.BBtnKayty->click();
    QVERIFY(!window.cardLoaded());
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"})->values.value(6).toInt(), 5);
    QVERIFY(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"})->values.value(8).toDate().isValid());
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);
    QCOMPARE(test::RowCount(db, "KOSEU"), 0); // visits leave no change row
    QCOMPARE(test::RowCount(db, "ZNetTila"), 0);

    // The season right at the gym ended in April: no entry, nothing stored, nothing said.
    show("Kuntosali");
    window.BBtnKayty->click();
    QVERIFY(window.cardLoaded());
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);

    // A visit whose card save is refused stores no event row either.
    window.BtnUusi->click();
    show("Uimahalli");
    auto gate = w.database.connectAgain();
    store::TableCursor right(*gate, "KORTTIPA");
    right.setIndexFieldNames("KorttiLyh;Paikka");
    right.open();
    QVERIFY(right.findKey({"1234/0042", "01"}));
    right.edit();
    right.setValue("KaytyLkm", 9);
    right.post();
    window.BBtnKayty->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Tietuetta päivitetty muualta!"));
    QVERIFY(!window.cardLoaded() && window.EdtKorttiNro->text().isEmpty() && !window.rightLit()); // taken afresh
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"})->values.value(6).toInt(), 9);
}

void TstCardWindow::balanceUse()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    // The card's customer has 100 euros and works for a company that pays 70 % of the gym.
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("2001").rightJustified(15)}, {"AsNimi", "Yritys Oy"}, {"Laskutettu", 1000.0},
                                 {"LaskutettuEdVuosi", 30.0}});
    store::TableCursor customers(db, "ASIAKAS");
    customers.setIndexFieldNames("AsNo");
    customers.open();
    QVERIFY(customers.findKey({QString("1005").rightJustified(15)}));
    customers.edit();
    customers.setValue("Laskutettu", 100.0);
    customers.setValue("AsLasNo", QString("2001").rightJustified(15));
    customers.post();
    store::TableCursor cards(db, "KORTTI");
    cards.setIndexFieldNames("KorttiNro");
    cards.open();
    QVERIFY(cards.findKey({"0000000012340042"}));
    cards.edit();
    cards.setValue("YrNo", QString("2001").rightJustified(15)); // the card carries the company
    cards.post();
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1002"}, {"TNimi", "Kuntosali"}, {"THinta", 20.0}, {"TYriOsallistuu", 1}});
    store::TableCursor right(db, "KORTTIPA");
    right.setIndexFieldNames("KorttiLyh;Paikka");
    right.open();
    QVERIFY(right.findKey({"1234/0042", "02"}));
    right.edit();
    right.setValue("Tyyppi", 3);
    right.setNull("VoimAlkaen");
    right.setNull("VoimAsti");
    right.post();
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    // A product added while the window is open is offered all the same.
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1003"}, {"TNimi", "Hieronta"}, {"THinta", 200.0}, {"TYriOsallistuu", 0}});
    window.EdtKorttiNro->setText("42");
    leave(window.EdtKorttiNro);
    QCOMPARE(window.EdtYriNo->text(), QStringLiteral("2001"));

    // "Käyty" on a balance card opens the balance use with the gym's product.
    window.BBtnKayty->click();
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::BalancePage));
    QCOMPARE(window.Saldo->EdtSaSaldo->text(), QStringLiteral("100,00"));
    QCOMPARE(window.Saldo->EdtSaAsOsuus->text(), QStringLiteral("30,00"));
    QCOMPARE(window.Saldo->EdtSaHinta->text(), QStringLiteral("20,00"));
    QCOMPARE(window.Saldo->EdtSaAsOsSum->text(), QStringLiteral("6,00"));
    QCOMPARE(window.Saldo->EdtSaYrOsSum->text(), QStringLiteral("14,00"));
    QVERIFY(window.Saldo->BBtnSaTalleta->isEnabled() && window.Saldo->LbKorttiVoimassa->isHidden());
    // A product the balance does not cover cannot be used.
    window.Saldo->OvcCBoxTuote->setCurrentIndex(window.Saldo->OvcCBoxTuote->findText("Hieronta"));
    QVERIFY(!window.Saldo->LbKorttiVoimassa->isHidden() && !window.Saldo->BBtnSaTalleta->isEnabled());
    window.Saldo->OvcCBoxTuote->setCurrentIndex(window.Saldo->OvcCBoxTuote->findText("Kuntosali"));
    window.Saldo->BBtnSaTalleta->click();

    const auto balance = [&](const char *number) {
        return store::FindRegisterRow(db, "ASIAKAS", "AsNo", {QString::fromLatin1(number).rightJustified(15)})->values.value(16).toDouble();
    };
    QCOMPARE(balance("1005"), 94.0);
    QCOMPARE(balance("2001"), 986.0);
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);
    store::TableCursor events(db, "TILASTO");
    events.open();
    events.first();
    QCOMPARE(events.value("TapAsiSum").toDouble(), 6.0);
    QCOMPARE(events.value("TapYriSum").toDouble(), 14.0);
    QCOMPARE(events.value("TapVara").toInt(), 1);
    QVERIFY(!window.cardLoaded() && !window.PageControl->isTabVisible(TMdiCUpdKortti::BalancePage));
}

void TstCardWindow::customerPage()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "PARAM", {{"Avain", "AsiNo"}, {"ArvoInt32", 2000}});
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("1500").rightJustified(15)}, {"AsNimi", "Firma Oy"}, {"LaskutettuEdVuosi", 30.0}});
    test::AddRow(db, "LUOKAT01", {{"Koodi", "HARR"}, {"Selite", "Harrastukset"}, {"Monivalinta", true}});
    test::AddRow(db, "LUOKAT01", {{"Koodi", "IKA"}, {"Selite", "Ikäryhmä"}, {"Monivalinta", false}});
    for (const auto &[first, code, text] : {std::tuple{"HARR", "UI", "Uinti"}, std::tuple{"HARR", "KU", "Kuntosali"},
                                           std::tuple{"IKA", "NU", "Nuori"}, std::tuple{"IKA", "AI", "Aikuinen"}})
        test::AddRow(db, "LUOKAT02", {{"Luokka01", first}, {"Koodi", code}, {"Selite", text}});
    auto context = w.makeContext();
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::CustomerPage);
    TCustomerPage &page = *window.Asiakas;
    QCOMPARE(page.OvcOutlineLuokka->topLevelItemCount(), 2);

    // "U" takes the next number; a new customer with a company and two kinds of ticks.
    page.EdtAsNo->setText("u");
    leave(page.EdtAsNo);
    QCOMPARE(page.EdtAsNo->text(), QStringLiteral("2001"));
    QVERIFY(page.lit() && !page.loaded());
    page.EdtAsNimi->setText("Uusi Asiakas");
    page.EdtAsLasNo->setText("1500");
    leave(page.EdtAsLasNo);
    QCOMPARE(page.EdtYriNimi->text(), QStringLiteral("Firma Oy"));
    QCOMPARE(page.customerShare(), 30.0);
    page.ChkBoxSaakoMark->setChecked(false);
    QTreeWidgetItem *hobbies = page.OvcOutlineLuokka->topLevelItem(0), *age = page.OvcOutlineLuokka->topLevelItem(1);
    hobbies->child(0)->setCheckState(0, Qt::Checked);
    hobbies->child(1)->setCheckState(0, Qt::Checked);
    age->child(0)->setCheckState(0, Qt::Checked);
    age->child(1)->setCheckState(0, Qt::Checked); // one choice only: the first tick goes
    QCOMPARE(age->child(0)->checkState(0), Qt::Unchecked);
    window.BtnTalleta->click();
    const QString key = QString("2001").rightJustified(15);
    const auto stored = [&](const char *field) {
        return store::FindRegisterRow(db, "ASIAKAS", "AsNo", {key})->values.value(store::FindTable("ASIAKAS")->fieldIndex(field));
    };
    QCOMPARE(stored("AsNimi").toString(), QStringLiteral("Uusi Asiakas"));
    QCOMPARE(stored("AsLasNo").toString(), QString("1500").rightJustified(15));
    QCOMPARE(stored("SaakoMarkkinoida").toInt(), 2);
    QCOMPARE(test::RowCount(db, "ASLUOKKA"), 3);
    QVERIFY(page.loaded() && !page.lit());

    // What is typed is what is stored: a currency or percent sign cannot be typed into the
    // numbers, and a share outside -1 ... 101 is refused with its message as the field is left.
    const auto typeNumber = [](QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        for (const QChar c : text) // as a keyboard sends them, signs of any script too
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    typeNumber(page.OvcNEdtSaldo, QStringLiteral("15,50 €"));
    typeNumber(page.OvcNEdtAsOsuus, QStringLiteral("30 %"));
    QCOMPARE(page.OvcNEdtSaldo->text(), QStringLiteral("15,50 "));
    QCOMPARE(page.OvcNEdtAsOsuus->text(), QStringLiteral("30 "));
    window.BtnTalleta->click();
    QCOMPARE(stored("Laskutettu").toDouble(), 15.5);
    QCOMPARE(stored("LaskutettuEdVuosi").toDouble(), 30.0);
    typeNumber(page.OvcNEdtAsOsuus, QStringLiteral("150"));
    QTest::keyClick(page.OvcNEdtAsOsuus, Qt::Key_Tab);
    QTRY_COMPARE(w.messages->confirmations.size(), 1);
    QCOMPARE(w.messages->confirmations[0],
             QStringLiteral("Syötetty arvo on virheellinen:|Arvon on oltava välillä: -1 - 101|arvon on oltava välillä -1,00 - 101,00."));
    QTRY_VERIFY(page.OvcNEdtAsOsuus->hasFocus());
    QTest::keyClick(page.OvcNEdtAsOsuus, Qt::Key_Return); // Enter is refused too, and saves nothing
    QCOMPARE(w.messages->confirmations.size(), 2);
    QCOMPARE(stored("LaskutettuEdVuosi").toDouble(), 30.0);
    page.OvcNEdtAsOsuus->setText("100");
    QTest::keyClicks(page.EdtAsNimi, "x");

    // Changed elsewhere since it was shown: refused, the page keeps its entries.
    auto elsewhere = w.database.connectAgain();
    store::TableCursor other(*elsewhere, "ASIAKAS");
    other.setIndexFieldNames("AsNo");
    other.open();
    QVERIFY(other.findKey({key}));
    other.edit();
    other.setValue("PuhNo", "040 1");
    other.post();
    QVERIFY(!page.Talleta());
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Tietuetta päivitetty muualta!"));
    QCOMPARE(page.EdtAsNimi->text(), QStringLiteral("Uusi Asiakasx"));
    QCOMPARE(stored("AsNimi").toString(), QStringLiteral("Uusi Asiakas"));

    // Loaded again: ticks and permission come back; then deleted, its classes staying.
    page.ClearScreen(false);
    QVERIFY(page.Haku(key));
    QCOMPARE(hobbies->child(1)->checkState(0), Qt::Checked);
    QCOMPARE(age->child(1)->checkState(0), Qt::Checked);
    QVERIFY(!page.ChkBoxSaakoMark->isChecked());
    window.BtnPoista->click();
    QVERIFY(!store::FindRegisterRow(db, "ASIAKAS", "AsNo", {key}));
    QCOMPARE(test::RowCount(db, "ASLUOKKA"), 3);
}

void TstCardWindow::photos()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    QTemporaryDir files;
    const QString caption = QStringLiteral("VadovTestPic%1").arg(QCoreApplication::applicationPid());
    auto context = w.makeContext([&](Settings &s) {
        s.Vezer.TakePicSrv = caption;
        s.Vezer.File = files.filePath("Vid01");
        s.Vezer.Interval = 5000;
        s.Defaults.CompanyNumbers = "1234";
    });
    QProcess program;
    program.start(QStringLiteral(VADOV_PICSRV), {caption});
    QVERIFY(program.waitForReadyRead(10000)); // it says when it answers
    TMdiCUpdKortti window(*context);
    window.EdtKorttiNro->setText("0042");
    leave(window.EdtKorttiNro);
    QVERIFY(window.cardLoaded());
    TPhotoPage &page = *window.Kuva;
    QCOMPARE(page.EdtAsNimiKu->text(), QStringLiteral("Korhonen Juha"));

    // Asked for one customer, then the card changed before the answer: the picture lands on
    // neither.
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("2001").rightJustified(15)}, {"AsNimi", "Virtanen Anna"}});
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340043"}, {"KorttiLyh", "1234/0043"}, {"AsNo", QString("2001").rightJustified(15)}});
    QFile::remove(files.filePath("Vid01.jpg"));
    page.BtnKuvaa->click();
    window.BtnUusi->click();
    window.EdtKorttiNro->setText("0043");
    leave(window.EdtKorttiNro);
    QCOMPARE(page.EdtAsNimiKu->text(), QStringLiteral("Virtanen Anna"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(files.filePath("Vid01.jpg")), 15000); // the program has answered
    QCoreApplication::processEvents();
    QCOMPARE(test::RowCount(db, "ASKUVA"), 0);
    window.BtnUusi->click();
    window.EdtKorttiNro->setText("0042");
    leave(window.EdtKorttiNro);

    // Taken by the program: stored for the customer when it has come.
    page.BtnKuvaa->click();
    QTRY_COMPARE_WITH_TIMEOUT(test::RowCount(db, "ASKUVA"), 1, 15000);
    QVERIFY(!page.ImgAsKuva->isHidden());
    // From a file: it replaces the picture.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(files.filePath("own.png")));
    QVERIFY(page.LoadKuvaTiedosto(files.filePath("own.png")));
    QCOMPARE(test::RowCount(db, "ASKUVA"), 1);
    // No picture, or too large: refused with a message, nothing stored.
    QFile text(files.filePath("notes.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QVERIFY(!page.LoadKuvaTiedosto(files.filePath("notes.jpg")));
    QFile large(files.filePath("large.jpg"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize(TPhotoPage::kMaxPictureBytes + 1));
    large.close();
    QVERIFY(!page.LoadKuvaTiedosto(files.filePath("large.jpg")));
    QCOMPARE(w.messages->informations.size(), 2);
    const auto storedPicture = [&] { return store::FindRegisterRow(db, "ASKUVA", "AsNo", {QString("1005").rightJustified(15)})->values.value(1).toByteArray(); };
    QImage back;
    QVERIFY(back.loadFromData(storedPicture()));
    QCOMPARE(back.size(), QSize(40, 30));

    // Shown again with the customer; deleted without asking.
    window.BtnUusi->click();
    QVERIFY(page.ImgAsKuva->isHidden());
    window.EdtKorttiNro->setText("0042");
    leave(window.EdtKorttiNro);
    QVERIFY(!page.ImgAsKuva->isHidden());
    page.BtnPoistaKuva->click();
    QCOMPARE(test::RowCount(db, "ASKUVA"), 0);
    // A deleted customer's photo goes with the customer.
    QVERIFY(page.LoadKuvaTiedosto(files.filePath("own.png")));
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::CustomerPage);
    window.BtnPoista->click();
    QCOMPARE(test::RowCount(db, "ASKUVA"), 0);
    QVERIFY(!store::FindRegisterRow(db, "ASIAKAS", "AsNo", {QString("1005").rightJustified(15)}));

    // A program that is not running: said, nothing else happens.
    program.kill();
    program.waitForFinished();
    context->settings.Vezer.TakePicSrv = caption + "X";
    page.BtnKuvaa->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Kuvan haku ei onnistunut! (") + caption + "X)");
}

void TstCardWindow::workTrackingPage()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "TYOMAARE", {{"Koodi", "  7"}, {"Selite", "Huolto"}});
    auto context = w.makeContext([](Settings &s) {
        s.Defaults.CompanyNumbers = "1234";
        s.DataBase.User = "ANNA";
    });
    TMdiCUpdKortti window(*context);
    window.EdtKorttiNro->setText("0042");
    leave(window.EdtKorttiNro);
    TWorkPage &page = *window.Tyoseuranta;
    page.EdtTMPvm->setDate(QDate(2026, 12, 13));
    page.MEdtTMAika->setText("10:00:00");
    page.EdtTMTyoMaare->setText("7");
    Q_EMIT page.EdtTMTyoMaare->editingFinished();
    QCOMPARE(page.EdtTMTyoMaareSelite->text(), QStringLiteral("Huolto"));
    page.EdtTMSelite->setText("Uusi");
    page.BtnTMTalleta->click();
    QCOMPARE(page.DBGridTyoSeurat->rowCount(), 1);
    QCOMPARE(page.DBGridTyoSeurat->item(0, 3)->text(), QStringLiteral("Huolto"));
    // Picked and moved to 11:00: its changes go with it, one more added.
    page.pick(0);
    QVERIFY(page.editing() && page.BtnTMPoista->isEnabled());
    page.MEdtTMAika->setText("11:00:00");
    page.EdtTMSelite->setText("Siirretty");
    page.BtnTMTalleta->click();
    QCOMPARE(page.DBGridTyoSeurat->rowCount(), 1);
    QCOMPARE(page.DBGridTyoSeurat->item(0, 1)->text(), QStringLiteral("11:00:00"));
    QCOMPARE(page.DBGridTyoSeuraMuutokset->rowCount(), 2);
    QCOMPARE(page.DBGridTyoSeuraMuutokset->item(1, 4)->text(), QStringLiteral("ANNA"));
    // A time that is empty saves nothing; deleting asks first.
    page.EdtTMPvm->setDate(QDate(2026, 12, 14));
    page.MEdtTMAika->clear();
    page.BtnTMTalleta->click();
    QCOMPARE(test::RowCount(db, "TYOSEURA"), 1);
    // A code found is shown as the desk reads it.
    page.EdtTMTyoMaare->setText(" 7");
    Q_EMIT page.EdtTMTyoMaare->editingFinished();
    QCOMPARE(page.EdtTMTyoMaare->text(), QStringLiteral("7"));
    // Two more entries; deleting the first of three leaves the list on the one after it.
    for (const char *time : {"12:00:00", "13:00:00"}) {
        page.EdtTMPvm->setDate(QDate(2026, 12, 13));
        page.MEdtTMAika->setText(QString::fromLatin1(time));
        page.BtnTMTalleta->click();
    }
    QCOMPARE(page.DBGridTyoSeurat->rowCount(), 3);
    page.pick(1);
    page.BtnTMPoista->click();
    QCOMPARE(w.messages->confirmations, QStringList{"Poistetaanko työseuranta?"});
    QCOMPARE(page.DBGridTyoSeurat->rowCount(), 2);
    QCOMPARE(page.DBGridTyoSeurat->currentRow(), 1);
    QCOMPARE(page.DBGridTyoSeurat->item(1, 1)->text(), QStringLiteral("13:00:00"));
    // A time the mask takes but no clock has is said, and nothing is stored.
    page.EdtTMPvm->setDate(QDate(2026, 12, 13));
    page.MEdtTMAika->setText("25:61:00");
    page.BtnTMTalleta->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Aika ei ole kelvollinen: 25:61:00"));
    QCOMPARE(test::RowCount(db, "TYOSEURA"), 2);
}

void TstCardWindow::readerEnterFinishesTheNumber()
{
    test::Workstation w("sqlite");
    facility(w.database.db());
    auto context = w.makeContext([](Settings &s) {
        s.Defaults.CompanyNumbers = "1234";
        s.Defaults.UseRFIDCards = true;
        s.Defaults.UseRFIDUSBHexReader = true;
    });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    ModalWatch searches;
    // The reader types its hexadecimal number and Enter: the number is read, nothing else.
    typeInto(window.EdtKorttiNro, "BC614E", Qt::Key_Return);
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("0000000012345678"));
    QCOMPARE(window.EdtKorttiLyh->text(), QStringLiteral("0000000012345678"));
    press(Qt::Key_Return); // a second swipe's Enter finds no search either
    QCOMPARE(searches.closed, 0);
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("0000000012345678")); // nor reads the number as hexadecimal again
    QVERIFY(w.messages->all().isEmpty());
    // A text that is no hexadecimal number: said in the program's box, kept, nothing searched.
    window.BtnUusi->click();
    typeInto(window.EdtKorttiNro, "04G1", Qt::Key_Return);
    press(Qt::Key_Tab);
    QCOMPARE(w.messages->informations, QStringList{"No Hex-Number"});
    QVERIFY(w.messages->errors.isEmpty());
    QCOMPARE(window.EdtKorttiNro->text(), QStringLiteral("04G1"));
    QVERIFY(window.EdtKorttiLyh->text().isEmpty());
    QCOMPARE(searches.closed, 0);
}

void TstCardWindow::loadedCardKeepsItsOwnCompany()
{
    test::Workstation w("sqlite");
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("2001").rightJustified(15)}, {"AsNimi", "Yritys Oy"}, {"LaskutettuEdVuosi", 30.0}});
    rawSql(db, QStringLiteral("UPDATE asiakas SET aslasno = '%1' WHERE asnimi = 'Korhonen Juha'").arg(QString("2001").rightJustified(15)));
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    // The card has no company: loading it shows none and leaves nothing unsaved.
    typeInto(window.EdtKorttiNro, "42");
    QVERIFY(window.cardLoaded());
    QVERIFY(window.EdtYriNo->text().isEmpty());
    QVERIFY(!window.cardLit() && !window.rightLit());
    // Typing the customer of a new card brings the customer's company along.
    window.BtnUusi->click();
    typeInto(window.EdtKorttiNro, "1234560077");
    typeInto(window.EdtAsNoKo, "1005");
    QCOMPARE(window.EdtAsNimiKo->text(), QStringLiteral("Korhonen Juha"));
    QCOMPARE(window.EdtYriNo->text(), QStringLiteral("2001"));
    QCOMPARE(window.EdtYriNimiKo->text(), QStringLiteral("Yritys Oy"));
}

void TstCardWindow::newCardOverStoredRights()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    // A replaced card's right at the pool is stored under the short code; its card row is gone.
    countRightAtThePool(db, "1234/0077");
    auto context = w.makeContext([](Settings &s) {
        s.Defaults.CompanyNumbers = "1234";
        s.Defaults.Place = 1;
    });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    typeInto(window.EdtKorttiNro, "1234560077");
    QVERIFY(!window.cardLoaded() && window.cardLit());
    QCOMPARE(items(window.Paikka->CmbBoxPaikka), (QStringList{"Uimahalli (*)", "Kuntosali"}));
    QCOMPARE(window.selectedPlace(), QStringLiteral("01"));
    QCOMPARE(window.Paikka->EdtKayntiLkm->text(), QStringLiteral("10"));
    typeInto(window.Paikka->EdtKaytyLkm, "5");
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("5"));
    window.BtnTalleta->click();
    QVERIFY(!w.messages->informations.contains(QStringLiteral("Tietuetta päivitetty muualta!")));
    QVERIFY(store::FindRegisterRow(db, "KORTTI", "KorttiNro", {"0000001234560077"}));
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0077", "01"})->values.value(6).toInt(), 5);

    // A corrected number takes its own short code, without the rights of the first one; no
    // visit is recorded on a card not stored.
    countRightAtThePool(db, "1234/0066");
    window.BtnUusi->click();
    typeInto(window.EdtKorttiNro, "1234560066");
    QCOMPARE(window.Paikka->EdtKayntiLkm->text(), QStringLiteral("10"));
    QVERIFY(!window.BBtnKayty->isEnabled());
    typeInto(window.EdtKorttiNro, "1234560067");
    QCOMPARE(window.EdtKorttiLyh->text(), QStringLiteral("1234/0067"));
    QCOMPARE(window.Paikka->EdtKayntiLkm->text(), QString());
}

void TstCardWindow::balanceUseOfAFreeProduct()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    // The customer owes money; the gym's product is free today.
    rawSql(db, QStringLiteral("UPDATE asiakas SET laskutettu = -5"));
    rawSql(db, QStringLiteral("UPDATE korttipa SET tyyppi = 3, voimalkaen = NULL, voimasti = NULL"));
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1002"}, {"TNimi", "Kuntosali"}, {"THinta", 0.0}, {"TYriOsallistuu", 0}});
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    typeInto(window.EdtKorttiNro, "42");
    window.BBtnKayty->click();
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::BalancePage));
    QCOMPARE(window.Saldo->EdtSaSaldo->text(), QStringLiteral("-5,00"));
    QVERIFY(window.Saldo->LbKorttiVoimassa->isHidden() && window.Saldo->BBtnSaTalleta->isEnabled());
    window.Saldo->BBtnSaTalleta->click();
    QVERIFY(!w.messages->informations.contains(QStringLiteral("Kortti ei ole voimassa!")));
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);
    QCOMPARE(store::FindRegisterRow(db, "ASIAKAS", "AsNo", {QString("1005").rightJustified(15)})->values.value(16).toDouble(), -5.0);
    QVERIFY(!window.cardLoaded());
}

void TstCardWindow::storedDaysThatCannotBeRead()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    // Another program left an end day this one cannot read.
    const QString unreadable = engine == QLatin1String("postgres") ? QStringLiteral("infinity") : QStringLiteral("31.04.2026");
    rawSql(db, QStringLiteral("UPDATE korttipa SET voimasti = '%1'").arg(unreadable));
    const QString endDay = engine == QLatin1String("postgres") ? QStringLiteral("SELECT voimasti::text FROM korttipa")
                                                               : QStringLiteral("SELECT voimasti FROM korttipa");
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    typeInto(window.EdtKorttiNro, "42");
    QCOMPARE(w.messages->informations.size(), 1);
    QVERIFY(w.messages->informations[0].startsWith(QStringLiteral("Virheellinen loppupäivämäärä (1234/0042/02). ")));
    QVERIFY(shell::IsEmptyDay(window.Paikka->DEdtVoimAsti));
    // Saving another change leaves the day as stored.
    window.Paikka->CmbBoxTyyppi->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    QCOMPARE(window.Paikka->CmbBoxTyyppi->currentIndex(), int(CountCard));
    QVERIFY(window.rightLit());
    window.Paikka->BBtnSavePaikka->click();
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"})->values.value(2).toInt(), int(CountCard));
    QCOMPARE(rawValue(db, endDay).toString(), unreadable);
}

void TstCardWindow::typedDaysThatCannotBeRead()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    // Typed over the end day and left with Tab: the text stays for correcting, and a save is
    // refused with the field's name; the stored end day stays.
    for (const char *typed : {"31.4.2026", "21", "5.", "5.2"}) {
        window.BtnUusi->click();
        typeInto(window.EdtKorttiNro, "42");
        QVERIFY(window.cardLoaded());
        typeInto(window.Paikka->DEdtVoimAsti, QString::fromLatin1(typed));
        QCOMPARE(window.Paikka->DEdtVoimAsti->text(), QString::fromLatin1(typed));
        QVERIFY(window.rightLit());
        window.Paikka->BBtnSavePaikka->click();
        QCOMPARE(w.messages->informations.last(),
                 QStringLiteral("Voimassa asti: '%1' ei ole kelvollinen päivämäärä.").arg(QString::fromLatin1(typed)));
        QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"})->values.value(4).toDate(), QDate(2026, 4, 30));
        QCOMPARE(test::RowCount(db, "KOSEU"), 0);
    }
    // Corrected, it saves.
    typeInto(window.Paikka->DEdtVoimAsti, "31.5.2026");
    window.Paikka->BBtnSavePaikka->click();
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"})->values.value(4).toDate(), QDate(2026, 5, 31));
}

void TstCardWindow::countsAndTypesOnThePage()
{
    test::Workstation w("sqlite");
    store::Database &db = w.database.db();
    facility(db);
    countRightAtThePool(db, "1234/0042");
    test::AddRow(db, "PARAM", {{"Avain", "CrdBtn03"}, {"ArvoStr", "Kymppi~Lisää käyntejä~10~N~N"}, {"ArvoInt32", 3}});
    auto context = w.makeContext([](Settings &s) {
        s.Defaults.CompanyNumbers = "1234";
        s.Defaults.CardPrice = true;
    });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    QCOMPARE(shell::Hint(window.BBtnKayty), QStringLiteral("Vähennä käynti, tee tilastomerkintä."));
    typeInto(window.EdtKorttiNro, "42");
    window.Paikka->CmbBoxPaikka->setCurrentIndex(0);
    Q_EMIT window.Paikka->CmbBoxPaikka->activated(0);
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("6"));
    // Another type keeps the remaining count.
    window.Paikka->CmbBoxTyyppi->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Up);
    QCOMPARE(window.Paikka->CmbBoxTyyppi->currentIndex(), int(SeasonCard));
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("6"));
    press(Qt::Key_Down);
    // A remaining count the column cannot hold is refused, not cut.
    typeInto(window.Paikka->EdtJaljella, "9999999999");
    window.Paikka->BBtnSavePaikka->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Jäljellä: 9999999999 ei mahdu kenttään."));
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"})->values.value(5).toInt(), 10);
    // The visit button stops where the field ends.
    enter(window.Paikka->EdtJaljella);
    type("2147483640");
    window.Paikka->BtnJatka[2]->click();
    QCOMPARE(window.Paikka->EdtJaljella->text(), QStringLiteral("2147483640"));
    QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Käyntimäärä 2147483650 ei mahdu kenttään")));
}

void TstCardWindow::customerDeskRules()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    rawSql(db, QStringLiteral("UPDATE asiakas SET syntymaaika = '1970-05-04'"));
    test::AddRow(db, "POSTINRO", {{"PostiNo", "33500"}, {"PostiToimiPaikka", "TAMPERE"}});
    auto context = w.makeContext();
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::CustomerPage);
    TCustomerPage &page = *window.Asiakas;
    typeInto(page.EdtAsNo, "1005");
    QVERIFY(page.loaded());
    // Passing the birth date by Tab changes nothing.
    enter(page.DEditSyntymaAika);
    press(Qt::Key_Tab);
    QVERIFY(!page.lit());
    // A post code left by Tab is looked up, whatever takes the focus.
    typeInto(page.EdtPostiNo, "33500");
    QCOMPARE(page.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
    // The share is checked where it is left, and the desk is brought back to it.
    typeInto(page.OvcNEdtAsOsuus, "150");
    QTRY_COMPARE(w.messages->confirmations.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(page.OvcNEdtAsOsuus->hasFocus(), 10000);
    enter(page.OvcNEdtAsOsuus);
    type("50");
    // An emptied birth date is stored as the day "no day" has always been.
    enter(page.DEditSyntymaAika);
    press(Qt::Key_Delete);
    press(Qt::Key_Tab);
    QVERIFY(page.lit());
    QVERIFY(page.Talleta());
    const QString key = QString("1005").rightJustified(15);
    QCOMPARE(store::FindRegisterRow(db, "ASIAKAS", "AsNo", {key})->values.value(store::FindTable("ASIAKAS")->fieldIndex("SyntymaAika")).toDate(),
             QDate(1899, 12, 30));
    QVERIFY(shell::IsEmptyDay(page.DEditSyntymaAika));
    // A birth date that cannot be read is said, shown empty and left as stored.
    const QString unreadable = engine == QLatin1String("postgres") ? QStringLiteral("infinity") : QStringLiteral("31.04.1970");
    rawSql(db, QStringLiteral("UPDATE asiakas SET syntymaaika = '%1'").arg(unreadable));
    page.ClearScreen(false);
    QVERIFY(page.Haku(key));
    QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Asiakkaan syntymäaikatiedossa virhe. \r")));
    QVERIFY(shell::IsEmptyDay(page.DEditSyntymaAika));
    enter(page.EdtAsNimi);
    type("Korhonen Juhani");
    QVERIFY(page.Talleta());
    const QString born = engine == QLatin1String("postgres") ? QStringLiteral("SELECT syntymaaika::text FROM asiakas")
                                                             : QStringLiteral("SELECT syntymaaika FROM asiakas");
    QCOMPARE(rawValue(db, born).toString(), unreadable);
    // The card page's customer pick offers what the customer page's does.
    QCOMPARE(window.CustomerSearch->Headers, (QStringList{"Numero", "Nimi", "Osoite"}));
    QCOMPARE(window.CustomerSearch->FormWidth, 742);
    QCOMPARE(window.CustomerSearch->RGCaption, QStringLiteral("Valinta"));
}

void TstCardWindow::classesOnlyFromALoadedTree()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    const QString key = QString("1005").rightJustified(15);
    test::AddRow(db, "ASLUOKKA", {{"Asno", key}, {"Luokka01", "HARR"}, {"Luokka02", "UI"}});
    const auto saveName = [&](TMdiCUpdKortti &window, const char *name) {
        window.PageControl->setCurrentIndex(TMdiCUpdKortti::CustomerPage);
        typeInto(window.Asiakas->EdtAsNo, "1005");
        typeInto(window.Asiakas->EdtAsNimi, QString::fromLatin1(name));
        return window.Asiakas->Talleta();
    };
    auto context = w.makeContext();
    {
        // No classification kept here: the tree is hidden and the customer's classes stay.
        TMdiCUpdKortti window(*context);
        QVERIFY(showActive(window));
        QVERIFY(window.Asiakas->OvcOutlineLuokka->isHidden());
        QVERIFY(saveName(window, "Korhonen Jussi"));
        QCOMPARE(test::RowCount(db, "ASLUOKKA"), 1);
    }
    {
        // The classification cannot be read: the save is refused with a message.
        rawSql(db, QStringLiteral("DROP TABLE luokat02"));
        TMdiCUpdKortti window(*context);
        QVERIFY(showActive(window));
        QVERIFY(!saveName(window, "Korhonen J."));
        QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Asiakasluokitusta ei voitu lukea")));
        QCOMPARE(test::RowCount(db, "ASLUOKKA"), 1);
        QCOMPARE(store::FindRegisterRow(db, "ASIAKAS", "AsNo", {key})->values.value(store::FindTable("ASIAKAS")->fieldIndex("AsNimi")).toString(),
                 QStringLiteral("Korhonen Jussi"));
    }
}

// The gates and other workstations write the card, its right and its customer while the desk
// has them on the screen: nothing they wrote is overwritten and nothing is half-written.
void TstCardWindow::gatesWriteMeanwhile()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    rawSql(db, QStringLiteral("UPDATE asiakas SET laskutettu = 50"));
    test::AddRow(db, "KORTTIPA", {{"KorttiLyh", "1234/0042"}, {"Paikka", "01"}, {"Tyyppi", 3}, {"AikaRyhma", "AA"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti"}, {"THinta", 6.0}, {"TYriOsallistuu", 0}});
    auto gate = w.database.connectAgain();
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    const auto show = [&](int place) {
        window.BtnUusi->click();
        typeInto(window.EdtKorttiNro, "42");
        if (place != window.Paikka->CmbBoxPaikka->currentIndex()) {
            window.Paikka->CmbBoxPaikka->setCurrentIndex(place);
            Q_EMIT window.Paikka->CmbBoxPaikka->activated(place);
        }
    };
    const auto balance = [&] { return store::FindRegisterRow(db, "ASIAKAS", "AsNo", {QString("1005").rightJustified(15)})->values.value(16).toDouble(); };

    // The card's header changed elsewhere: the save is refused as a card, nothing written.
    show(1);
    enter(window.EdtPinCode);
    window.EdtPinCode->show();
    type("1111");
    rawSql(*gate, QStringLiteral("UPDATE kortti SET pinkoodi = '2222'"));
    window.BtnTalleta->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Tietuetta päivitetty muualta (Ko)!"));
    QCOMPARE(rawValue(db, QStringLiteral("SELECT pinkoodi FROM kortti")).toString(), QStringLiteral("2222"));
    QCOMPARE(test::RowCount(db, "KOSEU"), 0);

    // A balance use while the gates write the right: refused, no money taken, no event.
    show(0); // the pool, the first place with a right, is where the card opens
    window.BBtnKayty->click();
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::BalancePage));
    rawSql(*gate, QStringLiteral("UPDATE korttipa SET kayaika = '10:00:00' WHERE paikka = '01'"));
    window.Saldo->BBtnSaTalleta->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Tietuetta päivitetty muualta!"));
    QCOMPARE(balance(), 50.0);
    QCOMPARE(test::RowCount(db, "TILASTO"), 0);
    QVERIFY(!window.cardLoaded());

    // A balance use while another workstation spends the customer's money: refused as well.
    show(0);
    window.BBtnKayty->click();
    rawSql(*gate, QStringLiteral("UPDATE asiakas SET laskutettu = 2"));
    window.Saldo->BBtnSaTalleta->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Kortti ei ole voimassa!"));
    QCOMPARE(balance(), 2.0);
    QCOMPARE(test::RowCount(db, "TILASTO"), 0);
}

// The server goes away right after it stored a save: the desk is told the card was saved
// (and the window emptied), not that the save failed, so the change is not saved twice.
void TstCardWindow::savedThenServerGone()
{
    if (!test::PostgresAvailable())
        QSKIP("no PostgreSQL test server: run the tests through scripts/test");
    test::Workstation w("postgres");
    store::Database &db = w.database.db();
    facility(db);
    qputenv("PGSSLMODE", "disable"); // the relay reads the plain protocol
    test::LossyProxy proxy(w.database.settings().port);
    auto context = w.makeContext([&](Settings &s) { s.Defaults.CompanyNumbers = "1234"; }, false);
    store::ConnectionSettings relayed = w.database.settings();
    relayed.port = proxy.port();
    auto connection = std::make_unique<store::Database>(relayed);
    connection->open();
    context->setDatabase(std::move(connection));
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    typeInto(window.EdtKorttiNro, "42");
    QVERIFY(window.cardLoaded());
    window.Paikka->CmbBoxTyyppi->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    proxy.goAwayAfterNextCommit();
    window.Paikka->BBtnSavePaikka->click();
    QVERIFY2(proxy.gone(), qPrintable(w.messages->all().join(" / ")));
    QVERIFY(w.messages->errors.isEmpty());
    QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Kortti tallennettiin, mutta sitä ei voitu lukea uudelleen: ")));
    QVERIFY(!window.cardLoaded() && window.EdtKorttiNro->text().isEmpty());
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"})->values.value(2).toInt(), int(CountCard));
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
}


// Enter in a field with a leaving rule runs the rule first; the default button is pressed only
// when the rule lets the focus go.
void TstCardWindow::enterDecidesTheFieldFirst()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "ASIAKAS", {{"AsNo", QString("2001").rightJustified(15)}, {"AsNimi", "Virtanen Anna"}});
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    const auto storedCustomer = [&db] {
        return store::FindRegisterRow(db, "KORTTI", "KorttiNro", {"0000000012340042"})->values.value(2).toString().trimmed();
    };
    typeInto(window.EdtKorttiNro, "42");
    QVERIFY(window.cardLoaded());

    // Another customer typed and Enter: the change is asked about; declined, the field shows
    // the card's customer again and nothing is saved.
    w.messages->answer = false;
    typeInto(window.EdtAsNoKo, "2001", Qt::Key_Return);
    QCOMPARE(w.messages->confirmations.size(), 1);
    QVERIFY(w.messages->confirmations[0].startsWith(QStringLiteral("Olet muuttamassa kortin asiakasta |1005 --> 2001")));
    QCOMPARE(window.EdtAsNoKo->text(), QStringLiteral("1005"));
    QVERIFY(window.EdtAsNoKo->hasFocus());
    QCOMPARE(storedCustomer(), QStringLiteral("1005"));
    // Accepted: looked up, then saved by the Enter.
    w.messages->answer = true;
    typeInto(window.EdtAsNoKo, "2001", Qt::Key_Return);
    QCOMPARE(w.messages->confirmations.size(), 2);
    QCOMPARE(storedCustomer(), QStringLiteral("2001"));

    // A visit count with a letter O for a zero cannot be typed; one set otherwise is refused
    // on saving, naming the field, and nothing is stored.
    typeInto(window.EdtKorttiNro, "1234560077");
    window.Paikka->CmbBoxTyyppi->setCurrentIndex(CountCard);
    window.Paikka->EnableTyyppi();
    typeInto(window.Paikka->EdtKayntiLkm, "1O");
    QCOMPARE(window.Paikka->EdtKayntiLkm->text(), QStringLiteral("1"));
    window.Paikka->EdtKayntiLkm->setText("1O");
    window.BtnTalleta->click();
    QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Ostettu")));
    QVERIFY(!store::FindRegisterRow(db, "KORTTI", "KorttiNro", {"0000001234560077"}));
    // A right without its time group is said in the desk's words, not the database's.
    window.Paikka->EdtKayntiLkm->setText("10");
    window.Paikka->CmbBoxAikaRyhma->setCurrentIndex(-1);
    window.BtnTalleta->click();
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Aikaryhmä: valitse oikeuden aikaryhmä."));
    QVERIFY(w.messages->errors.isEmpty());
    QVERIFY(!store::FindRegisterRow(db, "KORTTI", "KorttiNro", {"0000001234560077"}));

    // Two cards share a short code: deleting one keeps the rights the other still uses.
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000099990042"}, {"KorttiLyh", "1234/0042"}, {"AsNo", QString("1005").rightJustified(15)}});
    window.BtnUusi->click();
    typeInto(window.EdtKorttiNro, "0000000099990042");
    QVERIFY(window.cardLoaded());
    window.BtnPoista->click();
    QVERIFY(!store::FindRegisterRow(db, "KORTTI", "KorttiNro", {"0000000099990042"}));
    QVERIFY(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "02"}));
}

void TstCardWindow::customerPageFollowsTheCard()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    store::Database &db = w.database.db();
    facility(db);
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340043"}, {"KorttiLyh", "1234/0043"}, {"AsNo", QString(15, ' ')},
                                {"YrNo", QString(15, ' ')}, {"NaytaSaldoLCD", true}});
    test::AddRow(db, "PARAM", {{"Avain", "AsiNo"}, {"ArvoInt32", 1004}}); // behind: its next number is Korhonen's
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    QVERIFY(showActive(window));
    TCustomerPage &page = *window.Asiakas;
    const auto turnTo = [&](int index) { window.PageControl->setCurrentIndex(index); };

    // A new customer takes the counter's next free number, not a stored customer's.
    turnTo(TMdiCUpdKortti::CustomerPage);
    typeInto(page.EdtAsNimi, "Uusi Asiakas");
    QVERIFY(page.Talleta());
    QCOMPARE(page.EdtAsNo->text(), QStringLiteral("1006"));
    const auto nameOf = [&](const char *number) {
        const auto row = store::FindRegisterRow(db, "ASIAKAS", "AsNo", {QString::fromLatin1(number).rightJustified(15)});
        return row ? row->values.value(store::FindTable("ASIAKAS")->fieldIndex("AsNimi")).toString() : QString();
    };
    QCOMPARE(nameOf("1005"), QStringLiteral("Korhonen Juha"));
    QCOMPARE(nameOf("1006"), QStringLiteral("Uusi Asiakas"));
    QCOMPARE(store::ParamNext(db, "AsiNo", false), QStringLiteral("1006"));
    QVERIFY(w.messages->informations.isEmpty());
    turnTo(TMdiCUpdKortti::CardPage);
    window.BtnUusi->click();

    // A card found without a customer shows no customer, also after an earlier one was shown.
    typeInto(window.EdtKorttiNro, "42");
    QCOMPARE(page.EdtAsNo->text(), QStringLiteral("1005"));
    window.ClearKoScreen(false); // as the card search does before it shows the card found
    window.HakuKo("0000000012340043", CardSearch::Field::Number, QString());
    QVERIFY(window.cardLoaded());
    QVERIFY(page.EdtAsNo->text().isEmpty());
    turnTo(TMdiCUpdKortti::CustomerPage);
    turnTo(TMdiCUpdKortti::CardPage);
    QVERIFY(window.EdtAsNoKo->text().isEmpty());
    QVERIFY(!window.cardLit());

    // A card whose customer is no longer stored: the pages turn freely, and a name typed
    // on the customer page stores the customer again.
    rawSql(db, QStringLiteral("DELETE FROM asiakas WHERE asnimi = 'Korhonen Juha'"));
    window.BtnUusi->click();
    typeInto(window.EdtKorttiNro, "42");
    QVERIFY(window.cardLoaded());
    QVERIFY(window.EdtAsNimiKo->text().isEmpty());
    turnTo(TMdiCUpdKortti::CustomerPage);
    QCOMPARE(page.EdtAsNo->text(), QStringLiteral("1005"));
    QVERIFY(!page.lit());
    turnTo(TMdiCUpdKortti::CardPage);
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::CardPage));
    QVERIFY(w.messages->confirmations.isEmpty());
    turnTo(TMdiCUpdKortti::CustomerPage);
    typeInto(page.EdtAsNimi, "Korhonen Juha");
    QVERIFY(page.lit());
    turnTo(TMdiCUpdKortti::CardPage); // asks, and saves
    QCOMPARE(w.messages->confirmations.size(), 1);
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::CardPage));
    QCOMPARE(nameOf("1005"), QStringLiteral("Korhonen Juha"));
    QCOMPARE(window.EdtAsNimiKo->text(), QStringLiteral("Korhonen Juha"));
}

QTEST_MAIN(TstCardWindow)
#include "tst_cardwindow.moc"

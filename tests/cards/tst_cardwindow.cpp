#include "support/scriptedmessages.h"
#include "support/workstation.h"

#include "cards/cardwindow.h"
#include "cards/customerpage.h"
#include "cards/photopage.h"
#include "cards/workpage.h"
#include "store/param.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"

#include <QApplication>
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
    void newCardAndDelete();
    void lastSwipeTillAndReader();
    void visitsAreStoredWithTheCard_data() { test::AddEngineRows(); }
    void visitsAreStoredWithTheCard();
    void balanceUse();
    void customerPage_data() { test::AddEngineRows(); }
    void customerPage();
    void photos();
    void workTrackingPage();
};

void TstCardWindow::pagesAndLists()
{
    test::Workstation w("sqlite");
    facility(w.database.db());
    auto context = w.makeContext([](Settings &s) { s.Defaults.CardChanges = true; });
    TMdiCUpdKortti window(*context);
    QVERIFY(!window.PageControl->isTabVisible(TMdiCUpdKortti::HistoryPage)); // change log for administrators only
    QVERIFY(!window.PageControl->isTabVisible(TMdiCUpdKortti::WorkPage) && !window.PageControl->isTabVisible(TMdiCUpdKortti::BalancePage));
    QCOMPARE(items(window.CmbBoxAikaRyhma), QStringList{"Aina"}); // kind "A" left out
    QCOMPARE(items(window.CmbBoxTyyppi), (QStringList{"Ei käytössä", "Kausikortti", "Määräkortti", "Saldokortti"}));
    QVERIFY(window.BtnVedetty->isEnabled() && !window.BtnTalleta->isEnabled());
    // The customer's pages need a customer.
    window.PageControl->setCurrentIndex(TMdiCUpdKortti::PhotoPage);
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::CardPage));
    context->AdminUser = true;
    TMdiCUpdKortti admin(*context);
    QVERIFY(admin.PageControl->isTabVisible(TMdiCUpdKortti::HistoryPage));

    // The type rules on the page: a count card opens the counts, "Saldokortti" closes "Käyty".
    window.CmbBoxTyyppi->setCurrentIndex(CountCard);
    window.EnableTyyppi();
    QVERIFY(window.EdtKayntiLkm->isEnabled() && window.EdtKaytyLkm->isEnabled() && window.DEdtVoimAsti->isEnabled());
    window.CmbBoxTyyppi->setCurrentIndex(NotInUse);
    window.EnableTyyppi();
    QVERIFY(!window.EdtKayntiLkm->isEnabled() && !window.DEdtVoimAsti->isEnabled());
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
    QCOMPARE(items(window.CmbBoxPaikka), (QStringList{"Uimahalli", "Kuntosali (*)"}));
    QCOMPARE(window.selectedPlace(), QStringLiteral("02"));
    QCOMPARE(window.CmbBoxTyyppi->currentIndex(), int(SeasonCard));
    QCOMPARE(window.DEdtVoimAsti->date(), QDate(2026, 4, 30));
    QVERIFY(!window.rightLit() && !window.cardLit());

    // The month button extends the season; the place's save writes the right and the log.
    window.BtnJatka[0]->click();
    QVERIFY(window.rightLit());
    const QDate until = window.DEdtVoimAsti->date();
    QVERIFY(until > QDate(2026, 4, 30));
    window.BBtnSavePaikka->click();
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
    window.BtnJatka[0]->click();
    QVERIFY(!window.DBSaveKo(true, false));
    QCOMPARE(w.messages->informations.size(), 2);
    QVERIFY(w.messages->informations[0].startsWith("Indeksi: 8 Virhe:"));
    QCOMPARE(w.messages->informations[1], QStringLiteral("Tietuetta päivitetty muualta!"));
    QCOMPARE(test::RowCount(db, "KOSEU"), 1);
}

void TstCardWindow::newCardAndDelete()
{
    test::Workstation w("sqlite");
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
    window.CmbBoxTyyppi->setCurrentIndex(CountCard);
    window.EnableTyyppi();
    window.EdtKayntiLkm->setText("10");
    QTest::keyClicks(window.EdtKaytyLkm, "0"); // an edit lights the place's lamp
    window.LaskeJaljella();
    QCOMPARE(window.EdtJaljella->text(), QStringLiteral("10"));
    window.EdtKaytyLkm->setText("4");
    window.LaskeJaljella();
    QCOMPARE(window.EdtJaljella->text(), QStringLiteral("6"));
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
    test::AddRow(db, "KORTTIPA", {{"KorttiLyh", "1234/0042"}, {"Paikka", "01"}, {"Tyyppi", 2}, {"KayntiLkm", 10}, {"KaytyLkm", 4},
                                  {"AikaRyhma", "AA"}});
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);

    // "Vedetty": the card swiped last, with its place chosen.
    test::AddRow(db, "PARAM", {{"Avain", context->settings.LastCardKey}, {"ArvoStr", "1234/0042~0000000012340042~01"}});
    window.BtnVedetty->click();
    QVERIFY(window.cardLoaded());
    QCOMPARE(window.selectedPlace(), QStringLiteral("01"));
    QCOMPARE(window.EdtJaljella->text(), QStringLiteral("6"));

    // The till's request empties the window and shows the card asked for.
    test::AddRow(db, "KORTTI", {{"KorttiNro", "0000000012340050"}, {"KorttiLyh", "1234/0050"}, {"AsNo", QString("1005").rightJustified(15)}});
    context->cardWindows.removeAll(nullptr);
    QCOMPARE(context->cardWindows.size(), 1);
    QVERIFY(QMetaObject::invokeMethod(context->cardWindows.first(), "KorttiNroHaku", Q_ARG(QString, "0000000012340050"), Q_ARG(bool, true)));
    QCOMPARE(window.EdtKorttiLyh->text(), QStringLiteral("1234/0050"));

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
    test::AddRow(db, "KORTTIPA", {{"KorttiLyh", "1234/0042"}, {"Paikka", "01"}, {"Tyyppi", 2}, {"KayntiLkm", 10}, {"KaytyLkm", 4},
                                  {"AikaRyhma", "AA"}});
    auto context = w.makeContext([](Settings &s) { s.Defaults.CompanyNumbers = "1234"; });
    TMdiCUpdKortti window(*context);
    const auto show = [&](const char *place) {
        window.EdtKorttiNro->setText("42");
        leave(window.EdtKorttiNro);
        const int at = window.CmbBoxPaikka->findText(QString::fromUtf8(place), Qt::MatchStartsWith);
        window.CmbBoxPaikka->setCurrentIndex(at);
        Q_EMIT window.CmbBoxPaikka->activated(at);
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
    QCOMPARE(test::RowCount(db, "TILASTO"), 1);
    QCOMPARE(store::FindRegisterRow(db, "KORTTIPA", "KorttiLyh;Paikka", {"1234/0042", "01"})->values.value(6).toInt(), 9);
}

void TstCardWindow::balanceUse()
{
    test::Workstation w("sqlite");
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
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1003"}, {"TNimi", "Hieronta"}, {"THinta", 200.0}, {"TYriOsallistuu", 0}});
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
    window.EdtKorttiNro->setText("42");
    leave(window.EdtKorttiNro);
    QCOMPARE(window.EdtYriNo->text(), QStringLiteral("2001"));

    // "Käyty" on a balance card opens the balance use with the gym's product.
    window.BBtnKayty->click();
    QCOMPARE(window.PageControl->currentIndex(), int(TMdiCUpdKortti::BalancePage));
    QCOMPARE(window.EdtSaSaldo->text(), QStringLiteral("100,00"));
    QCOMPARE(window.EdtSaAsOsuus->text(), QStringLiteral("30,00"));
    QCOMPARE(window.EdtSaHinta->text(), QStringLiteral("20,00"));
    QCOMPARE(window.EdtSaAsOsSum->text(), QStringLiteral("6,00"));
    QCOMPARE(window.EdtSaYrOsSum->text(), QStringLiteral("14,00"));
    QVERIFY(window.BBtnSaTalleta->isEnabled() && window.LbKorttiVoimassa->isHidden());
    // A product the balance does not cover cannot be used.
    window.OvcCBoxTuote->setCurrentIndex(window.OvcCBoxTuote->findText("Hieronta"));
    QVERIFY(!window.LbKorttiVoimassa->isHidden() && !window.BBtnSaTalleta->isEnabled());
    window.OvcCBoxTuote->setCurrentIndex(window.OvcCBoxTuote->findText("Kuntosali"));
    window.BBtnSaTalleta->click();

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

    // A share outside -1 ... 101 is refused with its message.
    page.OvcNEdtAsOsuus->setText("150");
    QTest::keyClicks(page.EdtAsNimi, "x");
    window.BtnTalleta->click();
    QCOMPARE(w.messages->confirmations.size(), 1);
    QVERIFY(w.messages->confirmations[0].startsWith("Syötetty arvo on virheellinen:|Arvon on oltava välillä: -1 - 101|"));
    page.OvcNEdtAsOsuus->setText("100");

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
    test::Workstation w("sqlite");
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
    test::Workstation w("sqlite");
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
    page.pick(0);
    page.BtnTMPoista->click();
    QCOMPARE(w.messages->confirmations, QStringList{"Poistetaanko työseuranta?"});
    QCOMPARE(test::RowCount(db, "TYOSEURA") + test::RowCount(db, "TYOSEUMU"), 0);
}

QTEST_MAIN(TstCardWindow)
#include "tst_cardwindow.moc"

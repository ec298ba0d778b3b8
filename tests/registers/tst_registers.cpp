/*
 * Drives the register windows the way a user at a desk would, and checks both what they show and
 * what ends up in the database. Each test slot runs once per database engine. It builds a
 * test::Workstation, makes a context from it, and seeds rows with test::AddRow. It then opens a
 * window on that context and acts on it by setting text, leaving fields, pressing keys and
 * clicking buttons. Stored results are read back through a separate cursor or
 * store::FindRegisterRow, and every message the window raised is read from w.messages. The pattern
 * test is driven by RegisterCase rows, so one sequence (find, stale-save refusal, save, append,
 * delete) covers five different windows.
 */
#include "support/scriptedmessages.h"
#include "support/workstation.h"

#include "core/cipher.h"
#include "dialogs/koodisto.h"
#include "registers/company.h"
#include "registers/currencies.h"
#include "registers/registers.h"
#include "registers/sellers.h"
#include "shell/radiogroup.h"
#include "registers/users.h"
#include "store/lookups.h"
#include "store/registerrows.h"
#include "store/tablecursor.h"
#include "store/users.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QAccessible>
#include <QtTest>

#include <functional>
#include <thread>

using namespace vadov;
using namespace vadov::registers;

namespace {

using Factory = std::function<TRegisterWindow *(shell::WorkstationContext &)>;

// One reg as the pattern tests see it: a stored row, a field another workstation
// changes, a new key and the edit of its first data field.
struct RegisterCase {
    // Builds the window on a workstation context; pattern owns the result through a unique_ptr.
    Factory make;
    // keyField is the index the cursor finds rows by. For the product it is TNimi, not the first
    // stored field, so the window is found by name.
    QString table, keyField;
    // Field/value pairs written before the window opens. pattern takes the key from entry 0, or
    // from entry 1 for KASTUOTE.
    QList<QPair<QString, QVariant>> stored;
    // Written by the second cursor after the window showed the row, which makes the window's copy
    // stale. For vat and group it is the same field as dataField; for the others it is a different
    // one.
    QString changedField;
    QVariant changedValue;
    // dataEdit is the objectName looked up with findChild, and dataField is the column that edit
    // saves to.
    QString newKey, dataEdit, dataField;
};

// Sends a bare FocusOut without moving real focus, which is enough for the windows to run their
// leave handling. Tests that never show the window use it for that reason.
void leave(QWidget *field)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

// The window on the screen and active, as at a desk.
void showActive(QWidget &window)
{
    // Activation goes through the window system and is asynchronous. QTRY_VERIFY keeps processing
    // events until the window is active, because key clicks sent to the focus widget need an
    // active window to land anywhere.
    window.show();
    QApplication::setActiveWindow(&window);
    QTRY_VERIFY(window.isActiveWindow());
}

// Puts the focus in a field as a click does, and types there.
void typeInto(QWidget *field, const QString &text)
{
    // On an inactive window setFocus only records the request, so QTRY_COMPARE waits until focus
    // has really arrived. Only then are keys sent to the focus widget, which the check has just
    // proved is the field.
    field->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Sends to whatever holds focus now, so a sequence of presses follows focus as the window moves
// it. Shift+Tab is written as press(Qt::Key_Tab, Qt::ShiftModifier).
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

// A product found as the desk finds it: its name typed into the key field and left by Tab.
bool showProduct(TMdiCUpdTuote &window, const QString &name)
{
    typeInto(window.EdtTuote, name);
    press(Qt::Key_Tab);
    // qWaitFor processes events for up to 10000 ms and returns false on timeout, so callers wrap
    // this in QVERIFY.
    return QTest::qWaitFor([&] { return window.Found(); }, 10000);
}

QString storedText(store::Database &db, const RegisterCase &r, const QString &key, const QString &field)
{
    store::TableCursor c(db, r.table);
    c.setIndexFieldNames(r.keyField);
    c.open();
    return c.findKey({key}) ? c.text(field) : QStringLiteral("<none>");
}

} // namespace

// Lets QTest::addColumn<RegisterCase> and QFETCH carry the struct inside a QVariant.
Q_DECLARE_METATYPE(RegisterCase)

class TstRegisters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pattern_data();
    void pattern();
    // Each *_data slot runs before its test. AddEngineRows adds the per-engine rows, whose
    // "engine" column each test fetches.
    void concurrentSavesOneWins_data() { test::AddEngineRows(); }
    void concurrentSavesOneWins();
    void badNumberIsRefused_data() { test::AddEngineRows(); }
    void badNumberIsRefused();
    void productFieldsCheckedWhereTyped_data();
    void productFieldsCheckedWhereTyped();
    void productWithoutItsListsIsNotSaved_data();
    void productWithoutItsListsIsNotSaved();
    void productCodesAndDefaultButton_data() { test::AddEngineRows(); }
    void productCodesAndDefaultButton();
    void usersAndRights_data() { test::AddEngineRows(); }
    void usersAndRights();
    void currencies_data() { test::AddEngineRows(); }
    void currencies();
    void sellersAndTheirSales_data() { test::AddEngineRows(); }
    void sellersAndTheirSales();
    void companyData_data() { test::AddEngineRows(); }
    void companyData();
    void postCodeLeftAnyWay_data();
    void postCodeLeftAnyWay();
    void companyAtTheDesk_data() { test::AddEngineRows(); }
    void companyAtTheDesk();
    void typedNumbersAreWhatIsStored_data() { test::AddEngineRows(); }
    void typedNumbersAreWhatIsStored();
};

// Builds the cross product of engines and registers, with row names such as "<engine> vat". Two
// engines give ten rows.
void TstRegisters::pattern_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<RegisterCase>("reg");
    // Keys keep their stored padding: the currency key is "  7" and the seller key " 5". The
    // product row is keyed by name "Uinti", while its code is "1001".
    const QList<QPair<const char *, RegisterCase>> registers{
        {"vat",
         {[](shell::WorkstationContext &c) { return new TMdiCUpdAlv(c); }, "KASALV", "AlvKoodi",
          {{"AlvKoodi", "10"}, {"AlvSelite", "Liikunta"}, {"AlvPros", 10.0}}, "AlvSelite", "Muualla", "24", "EdtSelite", "AlvSelite"}},
        {"group",
         {[](shell::WorkstationContext &c) { return new TMdiCUpdRyhma(c); }, "KASRYHMA", "RKoodi",
          {{"RKoodi", "K1"}, {"RNimi", "Kahvila"}}, "RNimi", "Muualla", "K2", "EdtNimi", "RNimi"}},
        {"product",
         {[](shell::WorkstationContext &c) { return new TMdiCUpdTuote(c); }, "KASTUOTE", "TNimi",
          {{"TKoodi", "1001"}, {"TNimi", "Uinti"}, {"THinta", 6.5}}, "THinta", 7.0, "Sauna", "EdtViivakoodi", "TViivakoodi"}},
        {"currency",
         {[](shell::WorkstationContext &c) { return new TMDICUpdValuutat(c); }, "VALUUTTA", "ValuuttaNo",
          {{"ValuuttaNo", "  7"}, {"ValuuttaNimi", "EUR"}, {"ValuuttaKerroin", 1.0}}, "ValuuttaKerroin", 2.0, "  9", "EdtValuuttaSelite",
          "ValuuttaSelite"}},
        {"seller",
         {[](shell::WorkstationContext &c) { return new TMdiCUpdMyyjat(c); }, "MYYJA", "MyyjaNo", {{"MyyjaNo", " 5"}, {"MyyjaNimi", "Anna"}},
          "PuhNo", "040 1", " 6", "EdtHuomioitavaa1", "Huomioitavaa1"}},
    };
    // The engine is the outer loop, so rows run grouped by engine.
    for (const QString &engine : test::Engines()) {
        for (const auto &[name, r] : registers)
            QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(name))) << engine << r;
    }
}

// One register's whole life in a window: find, a save refused because the row went stale, a save
// after showing the row again, appending a new key, and deleting (including a row already deleted
// elsewhere).
void TstRegisters::pattern()
{
    QFETCH(QString, engine);
    QFETCH(RegisterCase, reg);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &other = w.database.db(); // another workstation
    test::AddRow(other, qPrintable(reg.table), reg.stored);
    // vat takes entry 0 ("10"). product takes entry 1 ("Uinti"), because KASTUOTE is searched by
    // TNimi.
    const QString key = reg.stored.value(reg.table == "KASTUOTE" ? 1 : 0).second.toString();
    // Declared after w and context, so the window is destroyed before them.
    std::unique_ptr<TRegisterWindow> window(reg.make(*context));
    QLineEdit *keyField = window->keyField();

    // Typing an existing key and leaving the field shows the row and locks the key.
    keyField->setText(key);
    // After leaving an existing key: the row is found, the key field is locked, and both save and
    // delete are offered.
    leave(keyField);
    QVERIFY(window->Found());
    QVERIFY(!keyField->isEnabled());
    QVERIFY(window->BtnTalleta->isEnabled() && window->BtnPoista->isEnabled());

    // Changed on another workstation after it was shown: refused, nothing stored, the
    // window keeps what it shows.
    store::TableCursor c(other, reg.table);
    c.setIndexFieldNames(reg.keyField);
    c.open();
    QVERIFY(c.findKey({key}));
    c.edit();
    c.setValue(reg.changedField, reg.changedValue);
    c.post();
    // Typed into before saving, so the refused save has an unsaved change it must keep.
    auto *data = window->findChild<QLineEdit *>(reg.dataEdit);
    data->setText("Täältä");
    window->BtnTalleta->click();
    // all() gathers every kind of message. Exactly one means the refusal is the only thing said.
    QCOMPARE(w.messages->all(), QStringList{"Tietuetta päivitetty muualta!"});
    if (reg.table == "VALUUTTA") { // the currencies name their box: an error with its caption
        QCOMPARE(w.messages->errors.size(), 1);
        QCOMPARE(w.messages->captions, QStringList{"Valuutan tallennus"});
    }
    // For vat and group the data field is the changed field, so the other workstation's "Muualla"
    // stays. For the rest the data field was never set and reads as empty text.
    QCOMPARE(storedText(other, reg, key, reg.dataField),
             reg.dataField == reg.changedField ? reg.changedValue.toString() : QString());
    // The refused window still shows the row and the typed text, so nothing the user entered is
    // lost.
    QVERIFY(window->Found());
    QCOMPARE(data->text(), QStringLiteral("Täältä"));

    // Shown again, the same change is saved, and the window empties.
    window->BtnUusi->click();
    QVERIFY(!window->Found() && keyField->text().isEmpty() && !window->BtnTalleta->isEnabled());
    // Showing the key again reads the row with the other change in it. The same edit then saves,
    // because the window's copy now matches the database.
    keyField->setText(key);
    leave(keyField);
    data->setText("Täältä");
    window->BtnTalleta->click();
    QCOMPARE(storedText(other, reg, key, reg.dataField), QStringLiteral("Täältä"));
    // A successful save resets the window, leaving the key empty and editable.
    QVERIFY(keyField->text().isEmpty() && keyField->isEnabled());

    // A new key: saving appends a row.
    keyField->setText(reg.newKey);
    leave(keyField);
    QVERIFY(!window->Found() && window->BtnTalleta->isEnabled() && !window->BtnPoista->isEnabled());
    data->setText("Uusi");
    window->BtnTalleta->click();
    QCOMPARE(storedText(other, reg, reg.newKey, reg.dataField), QStringLiteral("Uusi"));

    // Delete asks, then deletes; a key deleted meanwhile elsewhere only clears the window.
    keyField->setText(reg.newKey);
    leave(keyField);
    window->BtnPoista->click();
    const QStringList asked = w.messages->confirmations + w.messages->questions;
    QCOMPARE(asked.size(), 1);
    QCOMPARE(storedText(other, reg, reg.newKey, reg.dataField), QStringLiteral("<none>"));
    // The row is shown, then removed through the other cursor, and only after that is delete
    // pressed. The window then only clears itself.
    keyField->setText(key);
    leave(keyField);
    QVERIFY(c.findKey({key}));
    c.remove();
    window->BtnPoista->click();
    QVERIFY(!window->Found() && keyField->text().isEmpty());
    // Only the refusal above, in an error box where the window names its icon.
    QCOMPARE(w.messages->errors.size(), reg.table == "VALUUTTA" || reg.table == "MYYJA" ? 1 : 0);
}

// All threads save against the same shown texts, so at most one of them can still match when it
// writes. The test requires exactly one Saved, the rest refused, and no DbError.
void TstRegisters::concurrentSavesOneWins()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::TestDatabase t(engine);
    test::AddRow(t.db(), "KASRYHMA", {{"RKoodi", "K1"}, {"RNimi", "Kahvila"}});
    // Snapshot taken once, before any thread starts. Every save passes shown->texts as what it was
    // shown.
    const auto shown = store::FindRegisterRow(t.db(), "KASRYHMA", "RKoodi", {"K1"});
    QVERIFY(shown);
    // Sixteen workstations save the row they were all shown at the same moment.
    constexpr int kWorkstations = 16;
    // Atomic because every thread increments these counters.
    std::atomic<int> saved = 0, refused = 0, failed = 0;
    // Each thread opens its own connection first and then spins on go, so all sixteen saves start
    // together instead of being staggered by connection time.
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i) {
        threads.emplace_back([&, i] {
            try {
                auto db = t.connectAgain();
                while (!go)
                    std::this_thread::yield();
                // Each thread writes a different name ("Nimi 0" to "Nimi 15"), so whichever save
                // won can be told apart.
                const auto outcome = store::SaveRegisterRow(
                    *db, {"KASRYHMA", "RKoodi", {"K1"}, shown->texts, {{"RKoodi", "K1"}, {"RNimi", QStringLiteral("Nimi %1").arg(i)}}, {}});
                (outcome == store::SaveOutcome::Saved ? saved : refused)++;
            } catch (const store::DbError &) {
                // Any DbError counts as failed, and the test requires there to be none.
                failed++;
            }
        });
    }
    // Set only after all threads exist, so none starts saving while others are still connecting.
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(saved.load(), 1);
    // With 16 workstations: 1 saved and 15 refused.
    QCOMPARE(refused.load(), kWorkstations - 1);
}

void TstRegisters::badNumberIsRefused()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    TMdiCUpdAlv window(*context);
    showActive(window);
    // "24" is not stored, so leaving the key moves focus on to the first data field of a new row.
    typeInto(window.EdtKoodi, "24");
    press(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), window.EdtSelite);
    // An empty window's percentage is 0. A character no percentage has cannot be typed; text
    // that still is no percentage keeps the focus with its message, left by Tab or by Enter,
    // and nothing is stored.
    QCOMPARE(window.EdtProsentti->text(), QStringLiteral("0,00"));
    window.EdtProsentti->clear();
    typeInto(window.EdtProsentti, "2x4,555");
    // The filter drops "x", and a third decimal cannot be typed, so "2x4,555" ends up as "24,55".
    QCOMPARE(window.EdtProsentti->text(), QStringLiteral("24,55"));
    window.EdtProsentti->clear();
    // A lone "," passes the character filter but is still no number, so it is checked when the
    // field is left.
    typeInto(window.EdtProsentti, ",");
    press(Qt::Key_Tab);
    QTRY_COMPARE(w.messages->informations, QStringList{QStringLiteral("Prosentti: \",\" ei ole luku.")});
    QTRY_VERIFY(window.EdtProsentti->hasFocus());
    // Enter repeats the message instead of saving, which is why there are two messages and no row.
    press(Qt::Key_Return);
    QCOMPARE(w.messages->informations.size(), 2);
    QCOMPARE(test::RowCount(w.database.db(), "KASALV"), 0);
    QVERIFY(window.EdtProsentti->hasFocus());
    // Corrected, Enter saves what the field shows.
    typeInto(window.EdtProsentti, "5");
    press(Qt::Key_Return);
    // QTRY because the save happens while key events are being processed.
    QTRY_COMPARE(test::RowCount(w.database.db(), "KASALV"), 1);
    QCOMPARE(store::FindVatPercent(w.database.db(), "24", 0), 5.0); // the wrong text was selected: typing replaced it
    // The reason is said in the desk's language where the translation table has it.
    test::AddRow(w.database.db(), "KAANNOS", {{"LGKieli", "ENG"}, {"LGSovellus", "Portela"}, {"LGAvain", "Gen.C11"},
                                              {"LGTeksti", "\"%1\" is no number."}, {"LGKaytossa", true}, {"LGKaannetty", 1}});
    context->settings.Defaults.Language = "ENG";
    window.EdtProsentti->clear();
    typeInto(window.EdtProsentti, ",");
    press(Qt::Key_Tab);
    // This is the third message; the two before it are the Finnish ones.
    QTRY_COMPARE(w.messages->informations.size(), 3);
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Prosentti: \",\" is no number."));
}

// Three cases per engine; the row lambda captures the current engine.
void TstRegisters::productFieldsCheckedWhereTyped_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    for (const QString &engine : test::Engines()) {
        const auto row = [&](const char *name, const char *field, const char *typed, const QString &message) {
            QTest::addRow("%s %s", qPrintable(engine), name) << engine << field << typed << message;
        };
        // 3000000000 is above the largest int, 2147483647, so the message states that range.
        row("days too large", "EdtAika", "3000000000",
            QStringLiteral("Aika (päivää): arvon on oltava välillä -2147483648 - 2147483647."));
        row("short code taken", "EdtLyhythaku", "1", QStringLiteral("Lyhythaku: \"1\" on jo rivillä \"Uinti\"."));
        row("empty short code taken", "EdtLyhythaku", "", QStringLiteral("Lyhythaku: \"\" on jo rivillä \"Sauna\"."));
    }
}

void TstRegisters::productFieldsCheckedWhereTyped()
{
    QFETCH(QString, engine);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1"}, {"TNimi", "Uinti"}, {"THinta", 6.5}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", ""}, {"TNimi", "Sauna"}, {"THinta", 4.0}});
    TMdiCUpdTuote window(*context);
    showActive(window);
    // "Kahvi" is not stored, so the window starts a new product and enables save.
    typeInto(window.EdtTuote, "Kahvi");
    press(Qt::Key_Tab);
    QTRY_VERIFY(window.BtnTalleta->isEnabled());
    // Gives the new row a unique short code, so the EdtAika case fails only on its number.
    window.EdtLyhythaku->setText("K");
    auto *edit = window.findChild<QLineEdit *>(field);
    // Cleared first, so the typed text replaces the content; for the empty case the field stays
    // empty.
    edit->clear();
    typeInto(edit, typed);
    // A real mouse click, as at the desk, instead of click().
    QTest::mouseClick(window.BtnTalleta, Qt::LeftButton);
    // Exactly one information, no error box, and the row count unchanged at two.
    QCOMPARE(w.messages->informations, QStringList{message});
    QVERIFY(w.messages->errors.isEmpty());
    QCOMPARE(test::RowCount(db, "KASTUOTE"), 2);
}

void TstRegisters::productWithoutItsListsIsNotSaved_data()
{
    test::AddEngineRows();
}

void TstRegisters::productWithoutItsListsIsNotSaved()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1"}, {"TNimi", "Uinti"}, {"TAlvKo", "10"}, {"TRyhma", "U"}});
    // Removing the group table makes the group list unreadable while the product row itself stays
    // readable.
    db.exec("DROP TABLE \"kasryhma\""); // the group list cannot be read
    TMdiCUpdTuote window(*context);
    // The failure is reported once, when the window is built.
    QCOMPARE(w.messages->errors.size(), 1);
    showActive(window);
    QVERIFY(showProduct(window, "Uinti"));
    QTest::mouseClick(window.BtnTalleta, Qt::LeftButton);
    // Saving is refused with the lists' message instead of writing a product whose list fields
    // could not be shown.
    QCOMPARE(w.messages->informations, QStringList{TRegisterWindow::ListsFailedText()});
    const auto row = store::FindRegisterRow(db, "KASTUOTE", "TNimi", {"Uinti"});
    const store::TableDef &t = *store::FindTable("KASTUOTE");
    // The stored group and VAT codes are untouched, so a refused save never blanks them.
    QCOMPARE(row->values.value(t.fieldIndex("TRyhma")).toString(), QStringLiteral("U"));
    QCOMPARE(row->values.value(t.fieldIndex("TAlvKo")).toString(), QStringLiteral("10"));
}

// Passing the barcode field of an empty window leaves "Haku" the default button; a product
// whose stored VAT and group codes differ in case from the lists' shows them.
void TstRegisters::productCodesAndDefaultButton()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "KASALV", {{"AlvKoodi", "A"}, {"AlvPros", 24.0}});
    test::AddRow(db, "KASALV", {{"AlvKoodi", "B"}, {"AlvPros", 10.0}});
    test::AddRow(db, "KASRYHMA", {{"RKoodi", "UINTI"}, {"RNimi", "Uinti"}});
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1"}, {"TNimi", "Uinti"}, {"TAlvKo", "b"}, {"TRyhma", "uinti"}});
    TMdiCUpdTuote window(*context);
    showActive(window);
    window.EdtViivakoodi->setFocus();
    QTRY_VERIFY(window.EdtViivakoodi->hasFocus());
    // The button is not the default while the barcode field has focus; Tab out of the field makes
    // it the default.
    QVERIFY(!window.BtnHaku->isDefault());
    press(Qt::Key_Tab);
    QVERIFY(window.BtnHaku->isDefault());
    QVERIFY(showProduct(window, "Uinti"));
    // Stored "b" lands on index 1 and stored "uinti" on the group named "Uinti", so codes match
    // their list entries whatever their case.
    QCOMPARE(window.CBAlv->currentIndex(), 1);
    QCOMPARE(window.CBRyhma->currentText(), QStringLiteral("Uinti"));
}

void TstRegisters::usersAndRights()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    // The workstation is logged in as PEKKA, which decides which row counts as the user's own.
    auto context = w.makeContext([](Settings &s) { s.DataBase.User = "PEKKA"; });
    store::Database &db = w.database.db();
    w.addUser("PEKKA", "Pekka", "vanha", false);
    w.addUser("ANNA", "Anna", "annan", true);
    // Read once; every stored password below is deciphered with it.
    const QString passPhrase = context->settings.Security.PassPhrase;
    const auto stored = [&](const QString &id, const QString &field) {
        store::TableCursor c(db, "KAYTTAJA");
        c.setIndexFieldNames("Tunnus");
        c.open();
        return c.findKey({id}) ? c.text(field) : QStringLiteral("<none>");
    };

    // Not an administrator: the right cannot be ticked; only the own row may change.
    context->AdminUser = false;
    TMdiCUpdUsr window(*context);
    // A non-administrator cannot tick the right at all.
    QVERIFY(!window.CBAdmin->isEnabled());
    window.EdtTunnus->setText("ANNA");
    leave(window.EdtTunnus);
    // Another user's row is shown but cannot be saved or deleted.
    QVERIFY(window.Found() && !window.BtnTalleta->isEnabled() && !window.BtnPoista->isEnabled());
    window.DBSave(); // refused when saving too, not only by the buttons
    QCOMPARE(stored("ANNA", "Nimi"), QStringLiteral("Anna"));
    window.BtnUusi->click();
    window.EdtTunnus->setText("PEKKA");
    leave(window.EdtTunnus);
    // The user's own row may be saved and deleted.
    QVERIFY(window.BtnTalleta->isEnabled() && window.BtnPoista->isEnabled());
    QVERIFY(window.EdtSalasana->text().isEmpty()); // the stored password never comes back
    window.EdtNimi->setText("Pekka Virtanen");
    window.CBAdmin->setChecked(true); // as if ticked somehow: ignored
    window.BtnTalleta->click();
    QCOMPARE(stored("PEKKA", "Nimi"), QStringLiteral("Pekka Virtanen"));
    // Admin stays "False" although the box was ticked, because the saver ignores the right for a
    // non-administrator.
    QCOMPARE(stored("PEKKA", "Admin"), QStringLiteral("False"));
    QCOMPARE(DecipherStored(passPhrase, stored("PEKKA", "Salasana")), QStringLiteral("vanha")); // empty field: kept
    // A save empties the window, so the row is shown again before the next edit.
    window.EdtTunnus->setText("PEKKA");
    leave(window.EdtTunnus);
    window.EdtSalasana->setText("abc");
    window.BtnTalleta->click();
    const QString abc = stored("PEKKA", "Salasana");
    // The stored form of "abc" is six characters beginning "z#", not the plain text, and it
    // deciphers back to "abc".
    QVERIFY(abc.startsWith("z#") && abc.size() == 6);
    QCOMPARE(DecipherStored(passPhrase, abc), QStringLiteral("abc"));
    QCOMPARE(stored("PEKKA", "Oikeus"), QStringLiteral("0"));

    // An administrator creates a user, who needs a password.
    context->AdminUser = true;
    window.BtnUusi->click();
    QVERIFY(window.CBAdmin->isEnabled());
    window.EdtTunnus->setText("UUSI");
    leave(window.EdtTunnus);
    window.EdtNimi->setText("Uusi Käyttäjä");
    // A new user without a password gives one information message, and no row is written.
    window.BtnTalleta->click();
    QCOMPARE(w.messages->informations.size(), 1);
    QCOMPARE(stored("UUSI", "Nimi"), QStringLiteral("<none>"));
    window.EdtSalasana->setText("salainen");
    window.CBAdmin->setChecked(true);
    window.BtnTalleta->click();
    QCOMPARE(stored("UUSI", "Admin"), QStringLiteral("True"));
    QCOMPARE(DecipherStored(passPhrase, stored("UUSI", "Salasana")), QStringLiteral("salainen"));

    // A password the earlier program stored in plain text is enciphered when the user is saved.
    store::AddUser(db, "VANHA", "Vanha", "selva", false);
    window.BtnUusi->click();
    window.EdtTunnus->setText("VANHA");
    leave(window.EdtTunnus);
    QVERIFY(window.Found());
    // Saving with the password field empty re-stores the old password in the "z#" form, and it
    // deciphers to the same text.
    window.BtnTalleta->click();
    QVERIFY(stored("VANHA", "Salasana").startsWith("z#"));
    QCOMPARE(DecipherStored(passPhrase, stored("VANHA", "Salasana")), QStringLiteral("selva"));
}

void TstRegisters::currencies()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    // Numbers are stored right-aligned in three characters, such as "  1".
    for (const auto &[number, name] : {std::pair{"  1", "EUR"}, std::pair{"  2", "SEK"}, std::pair{"  7", "AUD"}})
        test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", number}, {"ValuuttaNimi", name}, {"KayttoValuutta", "E"}, {"ValuuttaKerroin", 1.5}});
    TMDICUpdValuutat window(*context);
    QCOMPARE(window.DBGridValuutat->model()->rowCount(), 3);

    // "U" gives the number after the last one; a new currency with an empty factor.
    window.EdtValuuttaNo->setText("u");
    leave(window.EdtValuuttaNo);
    QCOMPARE(window.EdtValuuttaNo->text(), QStringLiteral("8"));
    // The generated key is locked, and the row counts as new.
    QVERIFY(!window.Found() && window.BtnTalleta->isEnabled() && !window.EdtValuuttaNo->isEnabled());
    window.EdtValuuttaNimi->setText("NOK");
    window.BtnTalleta->click();
    QCOMPARE(window.DBGridValuutat->model()->rowCount(), 4); // the grid shows it after the save
    auto row = store::FindRegisterRow(db, "VALUUTTA", "ValuuttaNo", {"  8"});
    QVERIFY(row);
    // Read by position in the row's values: value 4 is "E" and value 5 is null.
    QCOMPARE(row->values.value(4).toString(), QStringLiteral("E"));
    QVERIFY(row->values.value(5).isNull());

    // Typing 7 shows it, with its factor at full precision; leaving a bad factor empties it.
    window.EdtValuuttaNo->setText("7");
    leave(window.EdtValuuttaNo);
    QVERIFY(window.Found());
    QCOMPARE(window.EdtValuuttakerroin->text(), QStringLiteral("1,5"));
    // The first dot is taken as the decimal separator and the later one dropped: "1.000.5" becomes
    // 1.0005, shown as "1,0005".
    window.EdtValuuttakerroin->setText("1.000.5");
    leave(window.EdtValuuttakerroin);
    QCOMPARE(window.EdtValuuttakerroin->text(), QStringLiteral("1,0005"));
    window.EdtValuuttakerroin->setText("abc");
    leave(window.EdtValuuttakerroin);
    // Text that is no number empties the factor instead of keeping stale text.
    QCOMPARE(window.EdtValuuttakerroin->text(), QString());

    // Browsing by name (the search's first choice): from the empty window the last one; one
    // step past the end says so and keeps the row.
    window.BtnUusi->click();
    window.BtnEdellinen->click();
    QCOMPARE(window.EdtValuuttaNimi->text(), QStringLiteral("SEK"));
    // Going past the end gives one warning, with its caption, and the window keeps SEK.
    window.BtnSeuraava->click();
    QCOMPARE(w.messages->informations, QStringList{"Valuuttarekisteri lopussa!"});
    QCOMPARE(w.messages->captions, QStringList{"Valuuttarekisterin selaus"});
    QCOMPARE(w.messages->icons.value(0), shell::MessageService::Icon::Warning);
    QCOMPARE(window.EdtValuuttaNimi->text(), QStringLiteral("SEK"));
    window.BtnEdellinen->click();
    QCOMPARE(window.EdtValuuttaNimi->text(), QStringLiteral("NOK"));

    // Deleting asks Yes or No.
    window.BtnPoista->click();
    QCOMPARE(w.messages->questions, QStringList{"Haluatko varmasti poistaa valuutan?"});
    QCOMPARE(w.messages->captions.last(), QStringLiteral("Valuutan poisto"));
    QCOMPARE(w.messages->icons.last(), shell::MessageService::Icon::Warning);
    QVERIFY(!store::FindRegisterRow(db, "VALUUTTA", "ValuuttaNo", {"  8"}));
}

void TstRegisters::sellersAndTheirSales()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "MYYJA", {{"MyyjaNo", " 5"}, {"MyyjaNimi", "Anna Kassanen"}});
    test::AddRow(db, "POSTINRO", {{"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"}});
    // Sale numbers 1 to 4 keep the rows distinct. Seller " 5" has sales on Jan 5, Jan 31 and Feb
    // 1; " 6" has one on Jan 10.
    int line = 0;
    for (const auto &[seller, day, total] : {std::tuple{" 5", QDate(2026, 1, 5), 10.0}, std::tuple{" 5", QDate(2026, 1, 31), 2.5},
                                             std::tuple{" 5", QDate(2026, 2, 1), 100.0}, std::tuple{" 6", QDate(2026, 1, 10), 7.0}}) {
        test::AddRow(db, "MYYJAMYS", {{"Myyja", seller}, {"Laji", "K"}, {"No", QString::number(++line)}, {"RiviNo", 1}, {"MyyntiPvm", day},
                                      {"Selite", "Uinti"}, {"MyyntiHintaYhteensa", total}, {"KateMaaraYhteensa", total / 2}});
    }
    TMdiCUpdMyyjat window(*context);
    // "5" finds the seller stored as " 5"; the sales of the date order, limited to January.
    window.EdtMyyjaNo->setText("5");
    leave(window.EdtMyyjaNo);
    QVERIFY(window.Found());
    QCOMPARE(window.EdtNimi->text(), QStringLiteral("Anna Kassanen"));
    QCOMPARE(window.DBGridMyynnit->model()->rowCount(), 3); // no dates but the last: up to today
    window.DEdtEnsimmainen->setDate(QDate(2026, 1, 1));
    window.DEdtViimeinen->setDate(QDate(2026, 1, 31));
    // Order index 0 ignores the dates: print is disabled, and the total covers all three sales, 10
    // + 2.5 + 100 = 112.50.
    window.RGJarjestys->setItemIndex(0);
    QVERIFY(!window.BtnTulosta->isEnabled());
    QCOMPARE(window.EdtYhteensa->text(), QStringLiteral("112,50")); // another order: every record
    // Order index 2 applies the January range: two rows, total 10 + 2.5 = 12.50, margin 5 + 1.25 =
    // 6.25.
    window.RGJarjestys->setItemIndex(2);
    QCOMPARE(window.DBGridMyynnit->model()->rowCount(), 2);
    QCOMPARE(window.EdtYhteensa->text(), QStringLiteral("12,50"));
    QCOMPARE(window.EdtKateYhteensa->text(), QStringLiteral("6,25"));
    QCOMPARE(LabelOf(window.EdtKateYhteensa), QStringLiteral("Kate yhteensä")); // each total says what it is
    // A screen reader says the post code field's visible label.
    QCOMPARE(QAccessible::queryAccessibleInterface(window.EdtPostiNo)->text(QAccessible::Name), QStringLiteral("Postiosoite"));
    // Column 6 of the first row is the Jan 5 sale, shown with two decimals.
    QCOMPARE(window.DBGridMyynnit->model()->index(0, 6).data().toString(), QStringLiteral("10,00"));

    // The seller report request: the seller right-aligned and the days as shown.
    window.BtnTulosta->click();
    QCOMPARE(context->reportRequest.RunRepKind, 5);
    QCOMPARE(context->reportRequest.RunRepArg1, QStringLiteral(" 5"));
    QCOMPARE(context->reportRequest.RunRepArg2, QStringLiteral("1.1.2026"));
    QCOMPARE(context->reportRequest.RunRepArg3, QStringLiteral("31.1.2026"));
    // A last day that cannot be read is said in the report's box and asks for no report.
    context->reportRequest.RunRepKind = 0;
    // Everything is selected first so the typed date replaces it; 31.2.2026 is no real day.
    window.DEdtViimeinen->selectAll();
    QTest::keyClicks(window.DEdtViimeinen, "31.2.2026");
    window.BtnTulosta->click();
    QCOMPARE(context->reportRequest.RunRepKind, 0);
    QCOMPARE(w.messages->captions.last(), QStringLiteral("Myyntiraportti"));
    QVERIFY(w.messages->informations.last().startsWith(QStringLiteral("Viimeinen myyntipvm: '31.2.2026'")));
    // A valid date is put back so later saves are unaffected.
    window.DEdtViimeinen->setDate(QDate(2026, 1, 31));

    // The post code fills the post office from the table; an unknown one empties both.
    window.EdtPostiNo->setText("33100");
    leave(window.EdtPostiNo);
    QCOMPARE(window.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
    window.BtnTalleta->click();
    auto row = store::FindRegisterRow(db, "MYYJA", "MyyjaNo", {" 5"});
    QCOMPARE(row->values.value(5).toString(), QStringLiteral("TAMPERE"));
    // The save emptied the window, so the seller is shown again before the unknown code is tried.
    window.EdtMyyjaNo->setText("5");
    leave(window.EdtMyyjaNo);
    window.EdtPostiNo->setText("99999");
    leave(window.EdtPostiNo);
    QVERIFY(window.EdtPostiNo->text().isEmpty() && window.EdtPostiToimiPaikka->text().isEmpty());

    // Deleting the seller leaves the tracked sales.
    window.BtnPoista->click();
    QCOMPARE(w.messages->questions, QStringList{"Haluatko varmasti poistaa myyjän?"});
    QCOMPARE(w.messages->captions.last(), QStringLiteral("Myyjän poisto"));
    QVERIFY(!store::FindRegisterRow(db, "MYYJA", "MyyjaNo", {" 5"}));
    QCOMPARE(test::RowCount(db, "MYYJAMYS"), 4);
}

void TstRegisters::companyData()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    // The cash register setting of 3 is what the till-number field starts with.
    auto context = w.makeContext([](Settings &s) { s.Defaults.CashRegister = 3; });
    store::Database &db = w.database.db();
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"}});
    test::AddRow(db, "POSTINRO", {{"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"}});
    const auto company = [&](const char *field) {
        const auto row = store::FindRegisterRow(db, "YRITYS", "Vakio", {"1"});
        return row ? row->values.value(store::FindTable("YRITYS")->fieldIndex(field)) : QVariant(QStringLiteral("<none>"));
    };
    {
        // No rows yet: both are made on saving; the numbers are read as the fields are left.
        TMDICUpdYritys window(*context);
        QCOMPARE(window.EdtKassaNo->text(), QStringLiteral("3"));
        window.EdtYritysNimi->setText("Liikuntakeskus Oy");
        window.EdtPostiNo->setText("33100");
        leave(window.EdtPostiNo);
        QCOMPARE(window.EdtPostiToimiPaikka->text(), QStringLiteral("TAMPERE"));
        // The VAT percentage shows two decimals: "24" gives "24,00", "2.5" gives "2,50", and "abc"
        // empties it, which is why it is stored null below.
        for (const auto &[typed, shown] : {std::pair{"24", "24,00"}, std::pair{"2.5", "2,50"}, std::pair{"abc", ""}}) {
            window.EdtAlvProsentti->setText(typed);
            leave(window.EdtAlvProsentti);
            QCOMPARE(window.EdtAlvProsentti->text(), QString::fromLatin1(shown));
        }
        // The factor keeps its own precision. The last value typed, 1.5, is what gets stored.
        for (const auto &[typed, shown] : {std::pair{"1.000.5", "1,0005"}, std::pair{"1.5", "1,5"}}) {
            window.EdtValuuttaKerroin->setText(typed);
            leave(window.EdtValuuttaKerroin);
            QCOMPARE(window.EdtValuuttaKerroin->text(), QString::fromLatin1(shown));
        }
        // Currency number 1 fills its name from VALUUTTA, and is stored padded as "  1".
        window.EdtValuuttaNo1->setText("1");
        leave(window.EdtValuuttaNo1);
        QCOMPARE(window.EdtValuuttaNimi1->text(), QStringLiteral("EUR"));
        QTest::keyClicks(window.EdtKassaEhto, "x");
        QCOMPARE(window.EdtKassaEhto->text(), QString()); // no letter can be typed into a number
        window.EdtPankki[0]->setText("Osuuspankki");
        window.EdtKassaNo->setText("7");
        // Saving writes the company row and the LASPARA row, and moves the cash register setting
        // to the typed 7.
        QVERIFY(window.DBSave());
    }
    QCOMPARE(company("YritysNimi").toString(), QStringLiteral("Liikuntakeskus Oy"));
    QCOMPARE(company("ValuuttaNo1").toString(), QStringLiteral("  1"));
    QVERIFY(company("AlvProsentti").isNull());
    QCOMPARE(company("ValuuttaKerroin").toDouble(), 1.5);
    // KassaEhto stays 0 because the typed letter never got in.
    QCOMPARE(company("KassaEhto").toInt(), 0);
    QCOMPARE(company("Kerrotaan").toBool(), true);
    QCOMPARE(store::FindRegisterRow(db, "LASPARA", "Vakio", {"1"})->values.value(1).toString(), QStringLiteral("Osuuspankki"));
    QCOMPARE(context->settings.Defaults.CashRegister, 7);

    // Shown again; changed elsewhere meanwhile: refused, nothing stored, the entries stay.
    TMDICUpdYritys window(*context);
    QCOMPARE(window.EdtValuuttaNo1->text(), QStringLiteral("1"));
    QCOMPARE(window.EdtValuuttaNimi1->text(), QStringLiteral("EUR"));
    QCOMPARE(window.EdtValuuttaKerroin->text(), QStringLiteral("1,5"));
    // Changing PuhNo elsewhere makes this window's copy stale, even though the field it touches is
    // not one the window edits.
    store::TableCursor c(db, "YRITYS");
    c.setIndexFieldNames("Vakio");
    c.open();
    QVERIFY(c.findKey({"1"}));
    c.edit();
    c.setValue("PuhNo", "03 123");
    c.post();
    window.EdtYritysNimi->setText("Toinen Oy");
    window.EdtPankki[0]->setText("Nordea");
    window.EdtKassaNo->clear();
    // DBSave returns false. The entries stay, neither table changes, and the cash register stays 7
    // although its field was cleared.
    QVERIFY(!window.DBSave());
    QCOMPARE(w.messages->informations, QStringList{"Tietuetta päivitetty muualta!"});
    QCOMPARE(window.EdtYritysNimi->text(), QStringLiteral("Toinen Oy"));
    QCOMPARE(company("YritysNimi").toString(), QStringLiteral("Liikuntakeskus Oy"));
    QCOMPARE(store::FindRegisterRow(db, "LASPARA", "Vakio", {"1"})->values.value(1).toString(), QStringLiteral("Osuuspankki"));
    QCOMPARE(context->settings.Defaults.CashRegister, 7);
}

// Four rows per engine: the seller or company window, each left by Tab or by Shift+Tab.
void TstRegisters::postCodeLeftAnyWay_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("company");
    QTest::addColumn<bool>("backwards");
    for (const QString &engine : test::Engines()) {
        for (bool company : {false, true}) {
            for (bool backwards : {false, true})
                QTest::addRow("%s %s %s", qPrintable(engine), company ? "company" : "seller", backwards ? "shift-tab" : "tab")
                    << engine << company << backwards;
        }
    }
}

void TstRegisters::postCodeLeftAnyWay()
{
    QFETCH(QString, engine);
    QFETCH(bool, company);
    QFETCH(bool, backwards);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "POSTINRO", {{"PostiNo", "33100"}, {"PostiToimiPaikka", "TAMPERE"}});
    // The seller starts with a different code and town, so a stored "33100"/"TAMPERE" can only
    // come from the window.
    test::AddRow(db, "MYYJA", {{"MyyjaNo", " 5"}, {"MyyjaNimi", "Anna"}, {"PostiNo", "00100"}, {"PostiToimiPaikka", "HELSINKI"}});
    // Owns either window type; save points to that window's button.
    std::unique_ptr<QWidget> window;
    QPushButton *save = nullptr;
    // The company window is ready as soon as it is shown, while the seller window first needs its
    // key typed and left.
    if (company) {
        auto *c = new TMDICUpdYritys(*context);
        window.reset(c);
        save = c->BtnTalleta;
        showActive(*window);
    } else {
        auto *s = new TMdiCUpdMyyjat(*context);
        window.reset(s);
        save = s->BtnTalleta;
        showActive(*window);
        typeInto(s->EdtMyyjaNo, "5");
        press(Qt::Key_Tab);
        QTRY_VERIFY(s->Found());
    }
    auto *code = window->findChild<QLineEdit *>("EdtPostiNo");
    auto *town = window->findChild<QLineEdit *>("EdtPostiToimiPaikka");
    auto *phone = window->findChild<QLineEdit *>("EdtPuhNo");
    // Shadows the namespace leave: here the field is left by a real key press, forwards or
    // backwards.
    const auto leave = [&] { press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier); };

    // Tab onwards passes the "..." button for the phone; Shift+Tab goes back where it was sent.
    code->clear();
    typeInto(code, "33100");
    leave();
    QTRY_COMPARE(town->text(), QStringLiteral("TAMPERE"));
    // Forwards, focus skips the "..." button and lands on the phone field. Backwards, it goes to
    // neither the phone nor the code.
    if (backwards)
        QVERIFY(QApplication::focusWidget() != phone && QApplication::focusWidget() != code);
    else
        QCOMPARE(QApplication::focusWidget(), phone);
    // An unknown code goes with its town, whichever way the field is left.
    code->selectAll();
    typeInto(code, "33500");
    QCOMPARE(code->text(), QStringLiteral("33500"));
    leave();
    // QTRY because the code and its town are cleared during event processing.
    QTRY_VERIFY(code->text().isEmpty());
    QVERIFY(town->text().isEmpty());

    // What is stored is what the window shows.
    typeInto(code, "33100");
    leave();
    QTRY_COMPARE(town->text(), QStringLiteral("TAMPERE"));
    QTest::mouseClick(save, Qt::LeftButton);
    const QString table = company ? "YRITYS" : "MYYJA";
    // The company row has Vakio "1", and the seller row keeps its key " 5".
    const auto row = store::FindRegisterRow(db, table, company ? "Vakio" : "MyyjaNo", {company ? "1" : " 5"});
    QVERIFY(row);
    const store::TableDef &def = *store::FindTable(table);
    QCOMPARE(row->values.value(def.fieldIndex("PostiNo")).toString(), QStringLiteral("33100"));
    QCOMPARE(row->values.value(def.fieldIndex("PostiToimiPaikka")).toString(), QStringLiteral("TAMPERE"));
}

void TstRegisters::companyAtTheDesk()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext([](Settings &s) { s.Defaults.CashRegister = 3; });
    store::Database &db = w.database.db();
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"}});
    test::AddRow(db, "VALUUTTA", {{"ValuuttaNo", "  2"}, {"ValuuttaNimi", "SEK"}});
    test::AddRow(db, "YRITYS", {{"Vakio", "1"}, {"YritysNimi", "Liikuntakeskus Oy"}});
    const auto stored = [&](const char *field) {
        const auto row = store::FindRegisterRow(db, "YRITYS", "Vakio", {"1"});
        return row ? row->values.value(store::FindTable("YRITYS")->fieldIndex(field)).toString() : QStringLiteral("<none>");
    };
    auto *window = new TMDICUpdYritys(*context);
    // The window deletes itself when it closes, which sets the QPointer to null. The test uses
    // that to see whether the window closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TMDICUpdYritys> open = window;
    showActive(*window);

    // The currency numbers: Tab passes their "..." buttons, the first to the second, the second to
    // the factor; an unknown number is emptied with its name.
    window->PageControl->setCurrentIndex(1);
    typeInto(window->EdtValuuttaNo1, "1");
    press(Qt::Key_Tab);
    // Tab from the first number skips its "..." button and lands on the second number, after
    // filling "EUR".
    QTRY_COMPARE(QApplication::focusWidget(), window->EdtValuuttaNo2);
    QCOMPARE(window->EdtValuuttaNimi1->text(), QStringLiteral("EUR"));
    // No currency 9 exists, so leaving the field empties both the number and its name.
    QTest::keyClicks(QApplication::focusWidget(), "9");
    press(Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), window->EdtValuuttaKerroin);
    QVERIFY(window->EdtValuuttaNo2->text().isEmpty() && window->EdtValuuttaNimi2->text().isEmpty());
    press(Qt::Key_Tab, Qt::ShiftModifier); // back over the empty second one, to its button
    QTRY_COMPARE(QApplication::focusWidget(), window->BtnValuutta2);

    // A till number no receipt can hold is refused where it is typed; nothing is saved.
    window->PageControl->setCurrentIndex(0);
    window->EdtKassaNo->selectAll();
    // The value is typed over the selected text. 40000 is refused on save with the window's
    // refusal text, and focus goes back to the field.
    typeInto(window->EdtKassaNo, "40000");
    window->EdtYritysNimi->setText("Toinen Oy");
    QTest::mouseClick(window->BtnTalleta, Qt::LeftButton);
    QCOMPARE(w.messages->informations, QStringList{TMDICUpdYritys::TillNumberRefusal()});
    // A refused number keeps the window open, unlike the stale-row refusal below.
    QVERIFY(open);
    QCOMPARE(QApplication::focusWidget(), window->EdtKassaNo);
    QCOMPARE(stored("YritysNimi"), QStringLiteral("Liikuntakeskus Oy"));
    QCOMPARE(context->settings.Defaults.CashRegister, 3);

    // Changed elsewhere after it was shown: refused, and the window closes...
    window->EdtKassaNo->selectAll();
    typeInto(window->EdtKassaNo, "7");
    {
        store::TableCursor c(db, "YRITYS");
        c.setIndexFieldNames("Vakio");
        c.open();
        QVERIFY(c.findKey({"1"}));
        c.edit();
        c.setValue("PuhNo", "03 123");
        c.post();
    }
    QTest::mouseClick(window->BtnTalleta, Qt::LeftButton);
    // The window closes after the refusal, and neither the name nor the cash register setting is
    // stored.
    QCOMPARE(w.messages->informations.last(), QStringLiteral("Tietuetta päivitetty muualta!"));
    QTRY_VERIFY(!open);
    QCOMPARE(stored("YritysNimi"), QStringLiteral("Liikuntakeskus Oy"));
    QCOMPARE(context->settings.Defaults.CashRegister, 3);

    // ...so that opened again it shows the other change and saves.
    window = new TMDICUpdYritys(*context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    open = window;
    showActive(*window);
    QCOMPARE(window->EdtPuhNo->text(), QStringLiteral("03 123"));
    window->EdtYritysNimi->selectAll();
    typeInto(window->EdtYritysNimi, "Toinen Oy");
    QTest::mouseClick(window->BtnTalleta, Qt::LeftButton);
    QTRY_VERIFY(!open);
    QCOMPARE(stored("YritysNimi"), QStringLiteral("Toinen Oy"));
    QCOMPARE(stored("PuhNo"), QStringLiteral("03 123"));
}

// A number field stores what it shows: text that is no number, or more decimals than it
// shows, is said with the focus back on the field, and nothing is stored.
void TstRegisters::typedNumbersAreWhatIsStored()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto context = w.makeContext();
    store::Database &db = w.database.db();
    test::AddRow(db, "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti"}, {"THinta", 6.5}});
    // Reads the price with plain SQL, taking the first row; only one product row exists.
    const auto storedPrice = [&db] {
        auto row = db.exec("SELECT thinta FROM kastuote");
        return row.next() ? row.value(0) : QVariant();
    };
    TMdiCUpdTuote window(*context);
    showActive(window);
    window.keyField()->setText("Uinti");
    leave(window.keyField());
    QVERIFY(window.Found());
    // Each entry pairs the typed price with the exact message expected for it.
    const struct {
        const char *typed;
        const char *said;
    } refused[] = {
        {"abc", "Hinta: \"abc\" ei ole luku."},
        {"15,50 €", "Hinta: \"15,50 €\" ei ole luku."},
        {"7,555", "Hinta: arvossa saa olla enintään 2 desimaalia."},
    };
    for (const auto &r : refused) {
        // Focus is moved away before each try, so the check below proves the window itself put
        // focus back on the price.
        window.EdtMaara->setFocus();
        window.EdtHinta->setText(QString::fromUtf8(r.typed));
        window.BtnTalleta->click();
        // value() of the last index returns an empty string if there are no messages, so an
        // unexpected silence fails the comparison.
        QCOMPARE(w.messages->informations.value(w.messages->informations.size() - 1), QString::fromUtf8(r.said));
        QCOMPARE(storedPrice().toDouble(), 6.5);
        QVERIFY(window.EdtHinta->hasFocus());
    }
    // A valid "7,50" saves 7.5. The message count is still three, so the valid save adds no
    // message.
    window.EdtHinta->setText("7,50");
    window.BtnTalleta->click();
    QCOMPARE(storedPrice().toDouble(), 7.5);
    QCOMPARE(w.messages->informations.size(), 3);
}

// QTEST_MAIN creates the QApplication that the focus and activation helpers need, and then runs
// every slot.
QTEST_MAIN(TstRegisters)
#include "tst_registers.moc"

/*
 * Tests of the desktop shell. Log-in goes through TDMCLogin with a scripted password dialog and a
 * shared login record that sibling programs read; the record's life follows the
 * LoginRecordPresence objects that hold it. Other tests cover password characters, creating the
 * first administrator, translating windows through the KAANNOS table, the language window, message
 * boxes, day fields, customer lookup and server selection. test::Workstation supplies a database,
 * an ini file and the shared record's path, and makeContext builds a context whose Settings a test
 * can adjust first. The helpers read and write KAANNOS rows by the language, application and key
 * index.
 */
#include "support/workstation.h"

#include "core/inifile.h"
#include "core/error.h"
#include "shell/dayfield.h"
#include "shell/hints.h"
#include "shell/kieli.h"
#include "shell/localize.h"
#include "shell/login.h"
#include "shell/messages.h"
#include "shell/radiogroup.h"
#include "shell/serverselection.h"
#include "store/tablecursor.h"
#include "store/users.h"

#include <QFile>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace vadov;
using namespace vadov::shell;

namespace {

// A log-in dialog that answers from a script and counts how often it was shown.
struct ScriptedDialog {
    int shown = 0;
    QString header;
    QString proposedUser;
    std::optional<TDMCLogin::Credentials> answer;

    // The function captures this, so the ScriptedDialog must outlive the login that holds it. An
    // empty answer stands for a cancelled dialog.
    TDMCLogin::PasswordDialogFn fn()
    {
        // shown counts every call, while header and proposedUser keep only the latest call's
        // values.
        return [this](const QString &h, const QString &user) {
            ++shown;
            header = h;
            proposedUser = user;
            return answer;
        };
    }
};

QString storedUser(const QString &iniPath)
{
    // Gives an empty string when the ini has no DataBase/User key.
    return IniFile(iniPath).value("DataBase", "User").value_or(QString());
}

// A small window with one component of each translated kind.
class SampleWindow : public QWidget {
public:
    // The object names form the translation keys, e.g. "MdiCUpdAlv.BBtnHaku.Caption" for the
    // button's text.
    SampleWindow()
    {
        setObjectName("MdiCUpdAlv");
        setWindowTitle("ALV-Koodin päivitys");
        auto *haku = new QPushButton("&Haku", this);
        haku->setObjectName("BBtnHaku");
        SetHint(haku, "Hae|Hae alv-koodi.");
        auto *label = new QLabel("Koodi", this);
        label->setObjectName("Label1");
        auto *edit = new QLineEdit("24", this);
        edit->setObjectName("EdtKoodi");
        SetHint(edit, "|Alv-koodi");
        // The group's items get zero-based keys, so "Kolme" is "RGTapa.Items_2".
        auto *group = new RadioGroup("RGTapa", "Tapa", this);
        group->setItems({"Yksi", "Kaksi", "Kolme"});
    }
};

int rowsOf(store::Database &db, const QString &table)
{
    store::TableCursor c(db, table);
    c.open();
    return static_cast<int>(c.recordCount());
}

QString translation(store::Database &db, const QString &key, bool *inUse = nullptr, int *translated = nullptr)
{
    store::TableCursor c(db, "KAANNOS");
    c.setIndexFieldNames("LGKieli;LGSovellus;LGAvain");
    c.open();
    // "<missing>" marks a key with no English row, so a comparison shows plainly that the row is
    // absent.
    if (!c.findKey({"ENG", "Portela", key}))
        return "<missing>";
    if (inUse)
        *inUse = c.value("LGKaytossa").toBool();
    if (translated)
        *translated = c.value("LGKaannetty").toInt();
    return c.text("LGTeksti");
}

void setTranslation(store::Database &db, const QString &key, const QString &text, bool inUse)
{
    store::TableCursor c(db, "KAANNOS");
    c.setIndexFieldNames("LGKieli;LGSovellus;LGAvain");
    c.open();
    // A failed QVERIFY here returns only from this helper. The failure is still recorded for the
    // test.
    QVERIFY(c.findKey({"ENG", "Portela", key}));
    c.edit();
    c.setValue("LGTeksti", text);
    c.setValue("LGKaytossa", inUse);
    // Marks the row as translated (1), unlike the 0 that the shell writes for a new key.
    c.setValue("LGKaannetty", 1);
    c.post();
}

} // namespace

class TstShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dayFieldsTakeTheDesksForms_data();
    void dayFieldsTakeTheDesksForms();
    void logInChecks_data() { test::AddEngineRows(); }
    void logInChecks();
    void sharedRecordLogsInWithoutDialog_data() { test::AddEngineRows(); }
    void sharedRecordLogsInWithoutDialog();
    void loginInputCannotRewriteSettings();
    void sharedRecordLivesWhileAProgramRuns();
    void passwordsOnlyOfWindows1252();
    void firstRunCreatesAdministrator_data() { test::AddEngineRows(); }
    void firstRunCreatesAdministrator();
    void translationAddsAndUsesKeys_data() { test::AddEngineRows(); }
    void translationAddsAndUsesKeys();
    void finnishNeverTouchesTable();
    void languageWindowWritesSetting();
    void confirmationSplitsLines();
    void messageBoxesCarryCaptionAndIcon();
    void findAsiOfMissingCustomer();
    void serverSelectionNeedsAChoice();
};

void TstShell::logInChecks()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    w.addUser("MAIJA", "Maija Meikäläinen", "Salainen1", true);
    w.addUser("OLD", "Vanha Käyttäjä", "plain", false, false);
    auto ctx = w.makeContext([](Settings &s) { s.DataBase.User = "MAIJA"; });
    TDMCLogin login(*ctx, SharedLoginRecord(w.sharedRecordPath()));
    ScriptedDialog dialog;
    login.PasswordDialog = dialog.fn();

    struct Case {
        const char *user, *password;
        bool cancel, ok;
    };
    const Case cases[] = {
        {"MAIJA", "salainen1", false, false}, // case matters
        {"MAIJA", "Salainen1", true, false},  // cancelled
        {"NOBODY", "x", false, false},        // no row, but the id is stored all the same
        {"OLD", "plain", false, true},        // a password stored as it is
        {"maija", "Salainen1", false, true},  // the id follows the case-blind index
    };
    for (const Case &c : cases) {
        dialog.answer = c.cancel ? std::nullopt : std::optional<TDMCLogin::Credentials>({c.user, c.password});
        // Each case answers the dialog from the script, or cancels it, and checks the result of
        // the log-in.
        QCOMPARE(login.CheckLogin(), c.ok);
        // The id is stored in the settings even when the log-in fails, but not when the dialog is
        // cancelled.
        if (!c.cancel)
            QCOMPARE(ctx->settings.DataBase.User, QString(c.user));
        // After a failed or successful check the shared record says what a sibling needs.
        login.LogOff();
    }
    // The stored id is the last case's "maija" as typed, not the row's "MAIJA", while the name and
    // admin flag come from the matched row.
    QCOMPARE(storedUser(w.iniPath()), QStringLiteral("maija"));
    QCOMPARE(ctx->CurrentUserName, QStringLiteral("Maija Meikäläinen"));
    QVERIFY(ctx->AdminUser);
    QCOMPARE(dialog.header, QStringLiteral("Tietokanta : ") + ctx->settings.DataBase.Alias);
    // The last case's dialog was offered "OLD", the id stored by the case before it.
    QCOMPARE(dialog.proposedUser, QStringLiteral("OLD")); // the last id tried is proposed

    store::TableCursor users(w.database.db(), "KAYTTAJA");
    users.setIndexFieldNames("Tunnus");
    users.open();
    QVERIFY(users.findKey({"MAIJA"}));
    // A successful log-in stamps today's date and a time on the user's row.
    QCOMPARE(users.value("LoginPvm").toDate(), QDate::currentDate());
    QVERIFY(!users.isNull("LoginAika"));
    // The failed "NOBODY" attempt creates no row.
    QVERIFY(users.findKey({"NOBODY"}) == false);
}

void TstShell::sharedRecordLogsInWithoutDialog()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    w.addUser("MAIJA", "Maija", "pw", false);
    SharedLoginRecord record(w.sharedRecordPath());
    // The presence stands for a running sibling. Without one, a record is treated as left behind
    // and cleared (see sharedRecordLivesWhileAProgramRuns).
    LoginRecordPresence sibling(w.sharedRecordPath()); // a running sibling logged MAIJA in
    QVERIFY(record.write("MAIJA~pw"));
    // The record file must have no group-read, other-read or other-write permission bits.
    QCOMPARE(QFile::permissions(w.sharedRecordPath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

    auto ctx = w.makeContext();
    TDMCLogin login(*ctx, record);
    ScriptedDialog dialog;
    login.PasswordDialog = dialog.fn();
    // A record whose id and password match logs in without showing the dialog.
    QVERIFY(login.CheckLogin());
    QCOMPARE(dialog.shown, 0);
    QCOMPARE(storedUser(w.iniPath()), QStringLiteral("MAIJA"));

    login.LogOff();
    // Logging off keeps the id but replaces the password with "+", so the next check needs the
    // dialog.
    QCOMPARE(record.read(), std::optional<QString>("MAIJA~+"));
    dialog.answer = TDMCLogin::Credentials{"MAIJA", "pw"};
    QVERIFY(login.CheckLogin());
    QCOMPARE(dialog.shown, 1);
    QCOMPARE(dialog.proposedUser, QStringLiteral("MAIJA"));
    QCOMPARE(record.read(), std::optional<QString>("MAIJA~pw"));

    // A shared password that no longer matches fails without offering the dialog.
    QVERIFY(record.write("MAIJA~old"));
    // A stale shared password fails at once, and the dialog count stays at 1.
    QVERIFY(!login.CheckLogin());
    QCOMPARE(dialog.shown, 1);
}

void TstShell::loginInputCannotRewriteSettings()
{
    test::Workstation w("sqlite");
    w.addUser("MAIJA", "Maija", "a~b", false);
    auto ctx = w.makeContext();
    TDMCLogin login(*ctx, SharedLoginRecord(w.sharedRecordPath()));
    ScriptedDialog dialog;
    login.PasswordDialog = dialog.fn();
    // An id pasted with a line break: the rest must not become a setting of its own.
    dialog.answer = TDMCLogin::Credentials{"X\r\nLogin=yes", "x"};
    QVERIFY(!login.CheckLogin());
    QCOMPARE(IniFile(w.iniPath()).value("DataBase", "Login"), std::nullopt);
    QCOMPARE(storedUser(w.iniPath()), QStringLiteral("XLogin=yes"));
    // Nothing with a control character reaches the file by any writer.
    QVERIFY(!ctx->settingsFile().WriteIni("DataBase", "User", "A\nLogin=yes"));
    QCOMPARE(storedUser(w.iniPath()), QStringLiteral("XLogin=yes"));

    // A password holding "~" logs in through the shared record too.
    dialog.answer = TDMCLogin::Credentials{"MAIJA", "a~b"};
    QVERIFY(login.CheckLogin());
    // The record keeps the whole "a~b" after the id.
    QCOMPARE(SharedLoginRecord(w.sharedRecordPath()).read(), std::optional<QString>("MAIJA~a~b"));
    dialog.answer.reset();
    // With the dialog answer cleared, the log-in still succeeds from the record, so the second "~"
    // stays part of the password. The dialog count stays at 2: the "X…" attempt and this MAIJA
    // log-in.
    QVERIFY(login.CheckLogin());
    QCOMPARE(dialog.shown, 2);
}

void TstShell::sharedRecordLivesWhileAProgramRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("STMMFILE1");
    SharedLoginRecord record(path);
    {
        LoginRecordPresence first(path);
        QVERIFY(record.write("MAIJA~pw"));
        {
            LoginRecordPresence second(path);
            // While first still holds the record, the end of second leaves it in place.
            QCOMPARE(record.read(), std::optional<QString>("MAIJA~pw")); // another program is running
        }
        // The family's programs keep their texts in the single-byte code page.
        QVERIFY(record.write(QStringLiteral("MÄÄTTÄ~pw")));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Each Ä is the single byte 0xC4, and the record ends with a zero byte, 10 bytes in all.
        QCOMPARE(raw.readAll(), QByteArray("M\xC4\xC4TT\xC4~pw", 9) + '\0');
        QCOMPARE(record.read(), std::optional<QString>(QStringLiteral("MÄÄTTÄ~pw")));
        QVERIFY(record.write("MAIJA~pw"));
        QCOMPARE(record.read(), std::optional<QString>("MAIJA~pw"));
    }
    // Once the last presence ends, the record is gone.
    QCOMPARE(record.read(), std::nullopt); // the last one took it along
    // A record left behind by a crash (no program holds it) is gone at the next start.
    QVERIFY(record.write("MAIJA~pw"));
    // A new presence that finds a record no one holds clears it.
    LoginRecordPresence next(path);
    QCOMPARE(record.read(), std::nullopt);
}

void TstShell::passwordsOnlyOfWindows1252()
{
    QVERIFY(store::PasswordProblem("Salainen1").isEmpty());
    // Letters of Windows-1252, € included, are accepted.
    QVERIFY(store::PasswordProblem("åäö€").isEmpty());
    // Characters outside that code page, an empty password and a 16-character one are each
    // rejected.
    QVERIFY(!store::PasswordProblem(QString::fromUtf8("łódź")).isEmpty());
    QVERIFY(!store::PasswordProblem("").isEmpty());
    QVERIFY(!store::PasswordProblem("sixteen-letters!").isEmpty());
    TformFirstUser dialog;
    dialog.EDUser->setText("ADMIN");
    dialog.EDName->setText("Pää Käyttäjä");
    dialog.EDPasswd->setText(QString::fromUtf8("zażółć"));
    dialog.EDPasswd2->setText(QString::fromUtf8("zażółć"));
    // The dialog's problem text names the offending character.
    QVERIFY(dialog.problem().contains(QString::fromUtf8("ż")));
}

void TstShell::firstRunCreatesAdministrator()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto ctx = w.makeContext();
    TDMCLogin login(*ctx, SharedLoginRecord(w.sharedRecordPath()));
    ScriptedDialog dialog;
    login.PasswordDialog = dialog.fn();
    int offered = 0;
    login.FirstUserDialog = [&]() -> std::optional<TDMCLogin::FirstUser> {
        ++offered;
        // The first offer is declined, so no user is created. The second offer supplies the
        // administrator.
        return offered == 1 ? std::nullopt : std::optional<TDMCLogin::FirstUser>({"ADMIN", "Pää Käyttäjä", "alku"});
    };
    QVERIFY(!login.CheckLogin()); // declined
    QCOMPARE(rowsOf(w.database.db(), "KAYTTAJA"), 0);
    QVERIFY(login.CheckLogin());
    QVERIFY(ctx->AdminUser);
    // The new administrator is logged in without the password dialog.
    QCOMPARE(dialog.shown, 0);
    QCOMPARE(storedUser(w.iniPath()), QStringLiteral("ADMIN"));
    // A database with users never offers it again.
    login.LogOff();
    dialog.answer = TDMCLogin::Credentials{"ADMIN", "alku"};
    QVERIFY(login.CheckLogin());
    // Once users exist, the first-user dialog is not offered again, so the count stays at 2.
    QCOMPARE(offered, 2);
}

void TstShell::translationAddsAndUsesKeys()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.Language = "ENG"; });
    {
        SampleWindow window;
        // With no rows yet, the first pass inserts each key with the Finnish text, marked in use
        // and not translated (0). The window keeps its texts.
        ctx->TranslateWindow(&window);
        QCOMPARE(window.windowTitle(), QStringLiteral("ALV-Koodin päivitys"));
    }
    bool inUse = false;
    int translated = -1;
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.Title", &inUse, &translated), QStringLiteral("ALV-Koodin päivitys"));
    QVERIFY(inUse);
    QCOMPARE(translated, 0);
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.BBtnHaku.Caption"), QStringLiteral("&Haku"));
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.BBtnHaku.Hint"), QStringLiteral("Hae|Hae alv-koodi."));
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.Label1.Caption"), QStringLiteral("Koodi"));
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.EdtKoodi.Hint"), QStringLiteral("|Alv-koodi"));
    // A line edit gets only a hint key, since its text is data.
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.EdtKoodi.Caption"), QStringLiteral("<missing>")); // edits: hints only
    QCOMPARE(translation(w.database.db(), "MdiCUpdAlv.RGTapa.Items_2"), QStringLiteral("Kolme"));
    // The row count is kept to check that the second pass adds no keys.
    const int rows = rowsOf(w.database.db(), "KAANNOS");

    setTranslation(w.database.db(), "MdiCUpdAlv.BBtnHaku.Caption", "&Search", true);
    setTranslation(w.database.db(), "MdiCUpdAlv.BBtnHaku.Hint", "Search|Find a VAT code.", true);
    setTranslation(w.database.db(), "MdiCUpdAlv.Label1.Caption", "Code", false);
    setTranslation(w.database.db(), "MdiCUpdAlv.Title", "VAT codes", false);
    setTranslation(w.database.db(), "MdiCUpdAlv.RGTapa.Items_2", "Three", true);
    SampleWindow window;
    ctx->TranslateWindow(&window);
    QCOMPARE(window.findChild<QPushButton *>("BBtnHaku")->text(), QStringLiteral("&Search"));
    // The status tip takes the part of the hint after "|".
    QCOMPARE(window.findChild<QPushButton *>("BBtnHaku")->statusTip(), QStringLiteral("Find a VAT code."));
    // A row not in use leaves the Finnish text in place.
    QCOMPARE(window.findChild<QLabel *>("Label1")->text(), QStringLiteral("Koodi")); // not in use
    QCOMPARE(window.windowTitle(), QStringLiteral("VAT codes"));                    // captions always
    QCOMPARE(window.findChild<QLineEdit *>("EdtKoodi")->text(), QStringLiteral("24"));
    QCOMPARE(window.findChild<RadioGroup *>("RGTapa")->items().at(2), QStringLiteral("Three"));
    QCOMPARE(rowsOf(w.database.db(), "KAANNOS"), rows);

    // An unknown key gives back the Finnish text and is added to the table as well.
    QCOMPARE(ctx->Translate("Gen.C01", "Tallennetaanko?"), QStringLiteral("Tallennetaanko?"));
    QCOMPARE(translation(w.database.db(), "Gen.C01"), QStringLiteral("Tallennetaanko?"));
}

void TstShell::finnishNeverTouchesTable()
{
    test::Workstation w("sqlite");
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.Language = "fin"; });
    SampleWindow window;
    ctx->TranslateWindow(&window);
    QCOMPARE(ctx->Translate("Gen.C01", "Teksti"), QStringLiteral("Teksti"));
    // With the language "fin", neither call adds a row.
    QCOMPARE(rowsOf(w.database.db(), "KAANNOS"), 0);
}

void TstShell::languageWindowWritesSetting()
{
    test::Workstation w("sqlite");
    auto ctx = w.makeContext([](Settings &s) { s.Defaults.Language = "SWE"; });
    TMdiCKieli window(*ctx);
    QCOMPARE(window.windowTitle(), QStringLiteral("Language"));
    // "SWE" is item 1 of the list. Item 2 is saved as "ENG" both in the context and in the ini.
    QCOMPARE(window.CBoxKieli->currentIndex(), 1);
    QCOMPARE(window.CBoxKieli->statusTip(), QStringLiteral("Valitse ohjelman käyttämä kieli."));
    window.CBoxKieli->setCurrentIndex(2);
    window.BtnOK->click();
    QCOMPARE(ctx->settings.Defaults.Language, QStringLiteral("ENG"));
    QCOMPARE(IniFile(w.iniPath()).value("Defaults", "Language"), std::optional<QString>("ENG"));
    // An unknown code maps to item 0.
    QCOMPARE(TMdiCKieli::ItemOfCode("XYZ"), 0);
}

void TstShell::confirmationSplitsLines()
{
    TfrmMsg window("Poistetaanko tuote |Kahvi ?");
    QCOMPARE(window.windowTitle(), QStringLiteral("Viesti"));
    // "|" splits the message into lines and keeps the space before it.
    QCOMPARE(window.memo()->toPlainText().split('\n'), (QStringList{"Poistetaanko tuote ", "Kahvi ?"}));
    QPushButton *ok = window.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isDefault());
    // The single shot runs inside exec's event loop, so the Return key reaches the shown dialog.
    QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Return); });
    QCOMPARE(window.exec(), int(QDialog::Accepted)); // Enter presses OK

    QLineEdit edit;
    SetEditReadOnly(&edit, true);
    QVERIFY(edit.isReadOnly());
    // Making the edit read-only also drops it from the tab order. Making it editable again
    // restores tab focus.
    QCOMPARE(edit.focusPolicy() & Qt::TabFocus, 0);
    SetEditReadOnly(&edit, false);
    QVERIFY(!edit.isReadOnly());
    QVERIFY(edit.focusPolicy() & Qt::TabFocus);
}

void TstShell::findAsiOfMissingCustomer()
{
    test::Workstation w("sqlite");
    auto ctx = w.makeContext();
    {
        store::TableCursor c(w.database.db(), "ASIAKAS");
        c.open();
        c.append();
        c.setValue("AsNo", QString("42").rightJustified(15));
        c.setValue("AsNimi", "Virtanen Matti");
        c.setValue("LaskutettuEdVuosi", 50.0);
        c.post();
    }
    // "42" finds the row whose number is stored right-justified to 15 characters.
    const FoundCustomer found = ctx->FindAsi("42");
    QCOMPARE(found.AsNimi, QStringLiteral("Virtanen Matti"));
    QCOMPARE(found.LaskutettuEdVuosi, 50.0);
    const FoundCustomer missing = ctx->FindAsi("43");
    QCOMPARE(missing.AsNimi, QString());
    QCOMPARE(missing.LaskutettuEdVuosi, 100.0);
}

void TstShell::serverSelectionNeedsAChoice()
{
    Tserver_selection_form form({"127.0.0.1:5432", "/var/run/postgresql:5432"});
    QCOMPARE(form.windowTitle(), QStringLiteral("NexusDb Server Selection")); // the family's own caption
    // Select stays disabled, and accept() does not accept, until a server row is chosen.
    QVERIFY(!form.sel_but->isEnabled());
    form.accept();
    QVERIFY(form.result() != QDialog::Accepted);
    form.server_list->setCurrentRow(1);
    QVERIFY(form.sel_but->isEnabled());
    form.sel_but->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TstShell)
void TstShell::dayFieldsTakeTheDesksForms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("day"); // invalid: stays empty
    QTest::newRow("today") << "." << QDate::currentDate();
    QTest::newRow("full") << "5.3.2026" << QDate(2026, 3, 5);
    // These rows expect two-digit years up to 19 to fall in the 2000s and 20 in the 1900s.
    QTest::newRow("two-digit year, 2000s") << "5.3.19" << QDate(2019, 3, 5);
    QTest::newRow("two-digit year, 1900s") << "5.3.20" << QDate(1920, 3, 5);
    QTest::newRow("this year") << "24.12." << QDate(QDate::currentDate().year(), 12, 24);
    QTest::newRow("no such day") << "31.2.2026" << QDate();
    QTest::newRow("letters") << "abc" << QDate();
}

void TstShell::dayFieldsTakeTheDesksForms()
{
    QFETCH(QString, typed);
    QFETCH(QDate, day);
    QWidget parent;
    QDateEdit *field = shell::MakeDayField(&parent, "DEdt", QString());
    parent.show();
    field->setFocus();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    if (day.isValid()) {
        QCOMPARE(field->date(), day);
    } else {
        QVERIFY(shell::IsEmptyDay(field));
        // Digits that make no valid day stay in the field for correcting, and reading the field
        // throws ConversionError.
        if (typed.at(0).isDigit()) {
            // Digits that make no day stay as typed for correcting; reading them is an error.
            QCOMPARE(field->text(), typed);
            QVERIFY_THROWS_EXCEPTION(ConversionError, shell::DayOf(field));
        }
    }
    // Typed over a day shown, and left by the focus going elsewhere.
    field->setDate(QDate(2000, 1, 1));
    field->selectAll();
    QTest::keyClicks(field, "1.2.2003");
    field->clearFocus();
    // The focus-out event commits the typed text, so the field shows the typed day and not the day
    // it showed before.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    QCOMPARE(field->date(), QDate(2003, 2, 1));
}

void TstShell::messageBoxesCarryCaptionAndIcon()
{
    // Each kind of box as the user sees it: the program's caption and the icon of its kind.
    struct Seen {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // The single shot fires inside the box's modal loop. It records the title and icon, then
    // clicks the first button to close the box. If no message box is active, the result stays
    // empty and the comparisons fail.
    const auto seen = [](const std::function<void()> &show) {
        Seen what;
        QTimer::singleShot(0, [&what] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            what = {box->windowTitle(), box->icon()};
            box->buttons().first()->click();
        });
        show();
        return what;
    };
    DialogMessageService messages;
    const Seen info = seen([&] { messages.information(nullptr, "Tieto"); });
    QCOMPARE(info.title, QStringLiteral("Vadov"));
    QCOMPARE(info.icon, QMessageBox::Information);
    const Seen error = seen([&] { messages.error(nullptr, "Virhe"); });
    QCOMPARE(error.title, QStringLiteral("Vadov"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    const Seen question = seen([&] { messages.question(nullptr, "Kysymys"); });
    QCOMPARE(question.title, QStringLiteral("Vadov"));
    QCOMPARE(question.icon, QMessageBox::Question);
    // A window's own caption and icon, where it names them.
    const Seen warning = seen([&] { messages.notify(nullptr, MessageService::Icon::Warning, "Valuuttarekisterin selaus", "Loppu"); });
    QCOMPARE(warning.title, QStringLiteral("Valuuttarekisterin selaus"));
    QCOMPARE(warning.icon, QMessageBox::Warning);
    const Seen asked = seen([&] { messages.ask(nullptr, MessageService::Icon::Warning, "Myyjän poisto", "Poistetaanko?"); });
    QCOMPARE(asked.title, QStringLiteral("Myyjän poisto"));
    QCOMPARE(asked.icon, QMessageBox::Warning);
}

#include "tst_shell.moc"

/*
 * Drives the till program's main window, TMdiMain, through Qt Test over a test workstation's
 * database and checks how it behaves across log-in and log-off, menus, child windows, report
 * previews and accessibility. start() builds the window from the workstation's context and fits it
 * with a scripted password dialog that counts how often it is asked. Then FormCreate runs the
 * start-up sequence. startLoggedIn() adds an administrator and one product, then logs in through
 * the menu as a user would. Each test owns its own Workstation, so no state carries over between
 * tests. Tests with a _data slot run once per engine row and skip engines that are not available.
 */
#include "support/workstation.h"

#include "app/mainwindow.h"
#include "app/siblinglink.h"
#include "core/inifile.h"
#include "shell/login.h"

#include "reports/kassaraportti.h"
#include "shell/radiogroup.h"
#include "reports/preview.h"
#include "support/pdfwords.h"
#include "till/kuitti.h"
#include "till/prkassakuitti.h"
#include "till/offlineselling.h"
#include "till/tilljournal.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QScrollBar>
#include <QtTest>
#include <QSemaphore>
#include <QTcpServer>
#include <QAccessible>

#include <atomic>
#include <thread>

using namespace vadov;
using namespace vadov::app;

namespace {

// What start() hands back: the window, the workstation's message sink, FormCreate's result and how
// many times the password dialog was asked.
struct Started {
    std::unique_ptr<TMdiMain> window;
    test::ScriptedMessages *messages;
    bool ok;
    // Raised by the scripted PasswordDialog, so a test can tell an automatic log-in (0) from one
    // that asked (1).
    int dialogs = 0;
};

// A main window over the workstation's database, started as the program starts it; the
// log-in dialog answers with `answer` (nothing: cancelled).
std::unique_ptr<Started> start(test::Workstation &w, const std::function<void(Settings &)> &adjust,
                               std::optional<shell::TDMCLogin::Credentials> answer = std::nullopt)
{
    // Kept on the heap because the lambdas below capture the raw pointer s. Returning a Started by
    // value would leave them pointing at a dead object.
    auto started = std::make_unique<Started>();
    // adjust edits the Settings before the context exists, so the window starts with the case's
    // user, port, till number or language.
    auto context = w.makeContext(adjust, false);
    // Errors and notices the window reports land in this sink, where tests read them back.
    started->messages = w.messages;
    started->window = std::make_unique<TMdiMain>(std::move(context));
    Started *s = started.get();
    // Set before FormCreate so that a log-in during start-up already uses the scripted dialog.
    // Every call answers the same `answer`, and nullopt acts as a cancel.
    started->window->configureLogin = [s, answer](shell::TDMCLogin &login) {
        login.PasswordDialog = [s, answer](const QString &, const QString &) {
            ++s->dialogs;
            return answer;
        };
    };
    // The result is stored, not asserted, so failing starts can be checked through ok being false.
    started->ok = started->window->FormCreate();
    return started;
}

// Looks the action up by object name. Every name passed in is expected to exist as an action on
// the window.
bool enabled(TMdiMain &w, const char *name)
{
    return w.action(QString::fromLatin1(name))->isEnabled();
}

// Actions that must be off while logged off and on after a log-in, checked both ways in
// startWithoutAutomaticLogIn.
const char *const kGated[] = {"mnuRek", "mnuRap", "mnuYlla", "mnuCrdDef", "BtnKuitti", "BtnCrdDef"};

} // namespace

// Qt Test runs each private slot as a test case; a slot ending in _data supplies the rows for the
// slot of the same name.
class TstMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuTreeAsDesigned();
    void startWithoutAutomaticLogIn_data() { test::AddEngineRows(); }
    void startWithoutAutomaticLogIn();
    void automaticLogInThroughSharedRecord_data() { test::AddEngineRows(); }
    void automaticLogInThroughSharedRecord();
    void failedStartsEndTheProgram();
    // A till that has sold on its server before starts, logs in and sells on its copy while
    // the server is away.
    void startsWhileTheDatabaseIsAway();
    void cashReportForAdministrators_data();
    void cashReportForAdministrators();
    void childWindowsPlacedAndListed();
    void restoreRequestReachesProgram();
    void loggedOffReachesNoWindow();
    void translatedMainWindowLogsInAndOff();
    void closingEndsWindowsWhileContextLives();
    void everyControlHasASpokenName();
    void childMnemonicsComeBeforeMenus();
    void registerListingsInPreview();
    void reportRequestsOpenPreviews();
    void cashReportWindowBuildsAndHandsOver_data() { test::AddEngineRows(); }
    void cashReportWindowBuildsAndHandsOver();
    void windowsAtASmallDesk();
    void reportRequestsSayWhatStopsThem();
};

namespace {

// Kinds OpenChild is expected to build, opened together when the window is closed and when spoken
// names are checked.
const shell::ChildKind kBuiltKinds[] = {shell::ChildKind::Kuitti, shell::ChildKind::RyhmaPainikkeet, shell::ChildKind::Kieli,
                                        shell::ChildKind::About, shell::ChildKind::RapKasKuit, shell::ChildKind::RapKassa};

// A started main window with a logged-in user and the till's demo rows.
std::unique_ptr<Started> startLoggedIn(test::Workstation &w)
{
    // The last argument marks KASSA as an administrator (cashReportForAdministrators passes its
    // admin flag there), so admin-only report items open after log-in. Product 1001 at 6,50 is the
    // row the till tests sell.
    w.addUser("KASSA", "Kassa Yksi", "pw", true);
    test::AddRow(w.database.db(), "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti aikuinen"}, {"THinta", 6.5}});
    auto s = start(w, [](Settings &st) {
        st.DataBase.User = "KASSA";
        // Till number 7 shows up later as the ini value written on close and as the till argument
        // "7" of report requests.
        st.Defaults.CashRegister = 7;
    }, shell::TDMCLogin::Credentials{"KASSA", "pw"});
    // Without DataBase.Login the start does not log in (startWithoutAutomaticLogIn sees no
    // dialog), so the menu click performs it, answered with KASSA/pw.
    s->window->mnuLoginClick();
    return s;
}

} // namespace

void TstMainWindow::menuTreeAsDesigned()
{
    test::Workstation w("sqlite");
    auto s = start(w, {});
    TMdiMain &win = *s->window;
    // The title KASSA is also the program name that restoreRequestReachesProgram addresses through
    // SiblingLink.
    QCOMPARE(win.windowTitle(), QStringLiteral("KASSA"));
    const QList<QPair<const char *, const char *>> items = {
        {"mnuTiedosto", "&Tiedosto"}, {"mnuClose", "&Sulje"}, {"mnuExit", "&Lopeta"}, {"mnuRek", "&Rekisterit"},
        {"mnuKuitti", "&Kuitti"}, {"mnuCrdDef", "K&ortti"}, {"mnuAlv", "&Alv-koodi"}, {"mnuTuote", "&Tuote"},
        {"mnuRyhma", "Tuote&ryhmä"}, {"mnuUpdUsr", "Kä&yttäjät"}, {"mnuRap", "R&aportit"}, {"mnuRapKassa", "&Kassaraportti"},
        {"mnuRapKasKuit", "K&assakuitti"}, {"mnuRapTuote", "&Tuoterekisteri"}, {"mnuRapAlv", "&Alv-koodisto"},
        {"mnuYlla", "&Yllapito"}, {"mnuPerustiedot", "&Perustiedot"}, {"mnuMyyjat", "&Myyjät"},
        {"mnuRyhmaPainikkeet", "&Ryhmien pikapainikkeet"}, {"mnuValuutat", "&Valuutat"}, {"MnuKielisyys", "&Kielisyys"},
        {"mnuLogin", "&Login"}, {"mnuIkkuna", "&Ikkuna"}, {"WindowArrangeItem", "&Järjestä ikonit"},
        {"WindowMinimizeItem", "&Pienennä kaikki"}, {"mnuOhje", "&Ohje"}, {"mnuAbout", "&Tietoja ohjelmasta"}};
    // QVERIFY2 stops on a missing action before its text is read.
    for (const auto &[name, caption] : items) {
        QAction *a = win.action(name);
        QVERIFY2(a, name);
        QCOMPARE(a->text(), QString::fromUtf8(caption));
    }
    QCOMPARE(win.action("mnuRek")->statusTip(), QStringLiteral("Rekisterien käsittely."));
    QCOMPARE(win.action("mnuMyyjat")->toolTip(), QStringLiteral("Myyjien päivitys"));
    QCOMPARE(win.action("BBtnPortela")->toolTip(), QStringLiteral("Portela"));
    QCOMPARE(win.action("BBtnPortela")->statusTip(), QStringLiteral("Avaa Portela -ohjelma."));
    QCOMPARE(win.action("BtnKuitti")->statusTip(), QStringLiteral("Vadov."));
}

// Without automatic log-in, start asks nothing. The first menu click asks once and turns the gated
// items on, and the next click logs off.
void TstMainWindow::startWithoutAutomaticLogIn()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    w.addUser("KASSA", "Kassa Yksi", "pw", false);
    auto s = start(w, [](Settings &st) { st.DataBase.User = "KASSA"; }, shell::TDMCLogin::Credentials{"KASSA", "pw"});
    QVERIFY(s->ok);
    TMdiMain &win = *s->window;
    QCOMPARE(s->dialogs, 0);
    for (const char *name : kGated)
        QVERIFY2(!enabled(win, name), name);
    for (const char *name : {"mnuTiedosto", "mnuLogin", "mnuIkkuna", "mnuOhje", "BtnAbout", "BtnExit", "BBtnPortela"})
        QVERIFY2(enabled(win, name), name);
    // The version panel stays empty until someone has logged in.
    QCOMPARE(win.versionPanel()->text(), QString());

    win.mnuLoginClick();
    QCOMPARE(s->dialogs, 1);
    for (const char *name : kGated)
        QVERIFY2(enabled(win, name), name);
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("&LogOff"));

    // Log-off leaves open windows open.
    win.OpenChild(shell::ChildKind::Kieli);
    // Logging off flips the item back and gates the menus again, but the language window opened
    // just before is still the one sub-window.
    win.mnuLoginClick();
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("&Login"));
    for (const char *name : kGated)
        QVERIFY2(!enabled(win, name), name);
    QCOMPARE(win.mdiArea()->subWindowList().size(), 1);
    // After log-off the shared login record holds exactly this value, which sibling programs read.
    QCOMPARE(shell::SharedLoginRecord(w.sharedRecordPath()).read(), std::optional<QString>("KASSA~+"));

    // A failed log-in from the menu says so and stays logged off.
    w.messages->errors.clear();
    // Replaces the dialog on the window's own login object, so this click alone answers with a
    // wrong password. The error names the database alias from the settings.
    auto *login = win.login();
    login->PasswordDialog = [](const QString &, const QString &) { return std::optional<shell::TDMCLogin::Credentials>({"KASSA", "wrong"}); };
    win.mnuLoginClick();
    QCOMPARE(w.messages->errors, QStringList{"Kannan " + w.database.settings().alias + " käyttö ei onnistu. Tarkista salasana!"});
    QVERIFY(!enabled(win, "mnuRek"));
}

// Automatic log-in: with DataBase.Login on, a running sibling (the presence object) and a record
// naming MAIJA, start logs MAIJA in with no dialog and no message. It also writes MAIJA over the
// configured user OTHER in the ini.
void TstMainWindow::automaticLogInThroughSharedRecord()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    w.addUser("MAIJA", "Maija", "hers", true);
    // A sibling program of the family, running, has logged MAIJA in.
    shell::LoginRecordPresence sibling(w.sharedRecordPath());
    QVERIFY(shell::SharedLoginRecord(w.sharedRecordPath()).write("MAIJA~hers"));
    auto s = start(w, [](Settings &st) {
        st.DataBase.Login = true;
        st.DataBase.User = "OTHER";
    });
    QVERIFY(s->ok);
    QCOMPARE(s->dialogs, 0);
    QVERIFY(enabled(*s->window, "mnuRek"));
    QCOMPARE(s->window->action("mnuLogin")->text(), QStringLiteral("&LogOff"));
    QCOMPARE(IniFile(w.iniPath()).value("DataBase", "User"), std::optional<QString>("MAIJA"));
    QVERIFY(s->messages->all().isEmpty());
}

// Both starts fail and say why in exactly one error: first a database folder that does not exist,
// then a log-in dialog that is cancelled (start's default answer is nullopt).
void TstMainWindow::failedStartsEndTheProgram()
{
    test::Workstation w("sqlite");
    auto noFolder = start(w, [](Settings &st) { st.DataBase.ServerName = "/no/such/folder"; });
    QVERIFY(!noFolder->ok);
    QCOMPARE(noFolder->messages->errors.size(), 1);
    QVERIFY2(noFolder->messages->errors.first().startsWith("Yhteys TEST-kantaan ei onnistu. "), qPrintable(noFolder->messages->errors.first()));

    w.addUser("MAIJA", "Maija", "pw", false);
    auto cancelled = start(w, [](Settings &st) { st.DataBase.Login = true; });
    QVERIFY(!cancelled->ok);
    QCOMPARE(cancelled->dialogs, 1);
    QCOMPARE(cancelled->messages->errors, QStringList{"Kannan TEST käyttö ei onnistu. Tarkista salasana!"});
}

// Runs only on postgres. The journal copy is refreshed for till 1 while the server is up, then the
// window starts against a port where nothing listens.
void TstMainWindow::startsWhileTheDatabaseIsAway()
{
    VADOV_SKIP_UNLESS_ENGINE(QStringLiteral("postgres"));
    test::Workstation w(QStringLiteral("postgres"));
    w.addUser("MAIJA", "Maija", "hers", false);
    w.addUser("VANHA", "Vanha", "clear", false, false); // a password stored in the clear
    test::AddRow(w.database.db(), "KASALV", {{"AlvKoodi", "10"}, {"AlvPros", 10.0}});
    test::AddRow(w.database.db(), "KASTUOTE", {{"TKoodi", "1001"}, {"TNimi", "Uinti aikuinen"}, {"THinta", 6.5}, {"TAlvKo", "10"}});
    {
        till::TillJournal journal(till::TillJournal::PathBeside(w.iniPath()));
        journal.refreshCopy(w.database.db(), 1);
        // Counts copied users whose password column still reads 'clear'. VANHA's was stored in the
        // clear, and the copy must not hold it that way.
        auto clear = journal.db().exec(QStringLiteral("SELECT COUNT(*) FROM \"kayttaja\" WHERE \"salasana\" = 'clear'"));
        QVERIFY(clear.next());
        QCOMPARE(clear.value(0).toInt(), 0); // never copied in the clear
    }
    // The server's port, with nothing listening on it now.
    int closedPort = 0;
    {
        // Listening on port 0 picks a free local port. The server closes when the block ends,
        // leaving a port known to refuse connections.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // Automatic log-in, the closed port, till 1 (the till the copy was refreshed for) and saving
    // offline sales at once.
    const auto away = [closedPort](Settings &st) {
        st.DataBase.Login = true;
        st.DataBase.Port = closedPort;
        st.Defaults.CashRegister = 1;
        st.Offline.SaveAtOnce = true;
    };
    // VANHA's password exists only in the clear on the server, so logging in against the copy
    // fails and the start reports not ok.
    auto wrong = start(w, away, shell::TDMCLogin::Credentials{"VANHA", "clear"});
    QVERIFY(!wrong->ok); // the copy holds no password in the clear to match

    auto s = start(w, away, shell::TDMCLogin::Credentials{"MAIJA", "hers"});
    QVERIFY2(s->ok, qPrintable(s->messages->all().join(QLatin1Char('\n'))));
    TMdiMain &win = *s->window;
    QVERIFY(enabled(win, "BtnKuitti"));
    // The status panel named "Jono" reports the missing connection once the window has tried the
    // server. The check polls for up to 30 s.
    auto *panel = win.findChild<QLabel *>(QStringLiteral("Jono"));
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->text().contains(QStringLiteral("ei yhteyttä tietokantaan")), 30000);
    // A screen reader says what the panel says.
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(spoken);
    QCOMPARE(spoken->text(QAccessible::Name), panel->text());

    // The till opens in offline mode, finds product 1001 in the copy and takes a cash sale. The
    // journal then holds one pending entry for till 1 with receipt number 1.
    auto *sale = qobject_cast<till::TMdiCUpdKuitti *>(win.OpenChild(shell::ChildKind::Kuitti));
    QVERIFY(sale);
    QVERIFY(sale->isOffline());
    QVERIFY(sale->LabOffline->text().startsWith(QStringLiteral("Ei yhteyttä tietokantaan")));
    QCOMPARE(QAccessible::queryAccessibleInterface(sale->LabOffline)->text(QAccessible::Name), sale->LabOffline->text());
    QVERIFY(sale->TuoteHaku(QStringLiteral("1001")));
    sale->BBtnRValmisClick();
    QCOMPARE(sale->receipt().count(), 1);
    QVERIFY(sale->LisaaKuitti(till::PaymentType::Cash));
    QCOMPARE(win.context().offlineSelling->journal().pendingCount(1), 1);
    QCOMPARE(win.context().offlineSelling->journal().entries(true).at(0).number, 1);
}

// The cash report item is on after log-in unless CashRepAdmin is set and the user is no
// administrator. The report menu itself is on in every row.
void TstMainWindow::cashReportForAdministrators_data()
{
    QTest::addColumn<bool>("cashRepAdmin");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("enabledAfterLogIn");
    QTest::newRow("setting off, user") << false << false << true;
    QTest::newRow("setting on, user") << true << false << false;
    QTest::newRow("setting on, administrator") << true << true << true;
}

void TstMainWindow::cashReportForAdministrators()
{
    QFETCH(bool, cashRepAdmin);
    QFETCH(bool, admin);
    QFETCH(bool, enabledAfterLogIn);
    test::Workstation w("sqlite");
    w.addUser("U", "User", "pw", admin);
    auto s = start(w, [&](Settings &st) { st.Defaults.CashRepAdmin = cashRepAdmin; }, shell::TDMCLogin::Credentials{"U", "pw"});
    s->window->mnuLoginClick();
    QVERIFY(enabled(*s->window, "mnuRap"));
    QCOMPARE(enabled(*s->window, "mnuRapKassa"), enabledAfterLogIn);
    // After log-off, with the setting on, the item is off again. With the setting off, the gated
    // report menu is what turns it off.
    s->window->mnuLoginClick();
    if (cashRepAdmin)
        QVERIFY(!enabled(*s->window, "mnuRapKassa"));
}

// Before log-in the window menu's items are off. Alv is not a built kind and the till needs a
// log-in, so both calls return nullptr.
void TstMainWindow::childWindowsPlacedAndListed()
{
    test::Workstation w("sqlite");
    auto s = start(w, {});
    TMdiMain &win = *s->window;
    win.resize(1000, 700);
    win.show();
    QVERIFY(!enabled(win, "WindowArrangeItem"));
    QVERIFY(!enabled(win, "WindowMinimizeItem"));
    // A kind whose window is not built opens nothing, and neither does the till before log-in.
    QCOMPARE(win.OpenChild(shell::ChildKind::Alv), nullptr);
    QCOMPARE(win.OpenChild(shell::ChildKind::Kuitti), nullptr);

    // Sets the flag directly and refreshes the menus, skipping a database log-in, so only
    // placement is under test.
    win.context().LoggedIn = true;
    win.showLoginState();
    QWidget *first = win.OpenChild(shell::ChildKind::Kieli);
    QWidget *second = win.OpenChild(shell::ChildKind::Kieli);
    QVERIFY(first && second && first != second);
    auto *firstFrame = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    auto *secondFrame = qobject_cast<QMdiSubWindow *>(second->parentWidget());
    // Each new sub-window is cascaded 20 pixels down and right of the one before: (0,0), then
    // (20,20).
    QCOMPARE(firstFrame->pos(), QPoint(0, 0));
    QCOMPARE(secondFrame->pos(), QPoint(20, 20));
    QVERIFY(enabled(win, "WindowArrangeItem"));
    QVERIFY(enabled(win, "WindowMinimizeItem"));
    win.action("WindowMinimizeItem")->trigger();
    QVERIFY(firstFrame->isMinimized() && secondFrame->isMinimized());
    // Closing is finished by the MDI area's own events, so the menu state is polled until the
    // items go off again.
    win.action("mnuClose")->trigger();
    win.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(!enabled(win, "WindowMinimizeItem"));
}

// The window is minimised. A second thread plays the sibling program, because RequestRestore
// blocks for its answer while this thread must keep the event loop running inside QTRY.
void TstMainWindow::restoreRequestReachesProgram()
{
    test::Workstation w("sqlite");
    auto s = start(w, {});
    s->window->showMinimized();
    // The sibling is another program: it waits for the answer while this one runs its loop.
    std::atomic<int> answered{-1};
    std::thread sibling([&] { answered = SiblingLink::RequestRestore("TMdiMain", "KASSA", 5000) ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(answered != -1, 30000);
    sibling.join();
    QCOMPARE(answered.load(), 1);
    // The answer comes before the window is shown again: wait for that.
    QTRY_VERIFY_WITH_TIMEOUT(!s->window->isMinimized(), 30000);
    // An unknown program name finds no listener and fails within its 200 ms timeout.
    QVERIFY(!SiblingLink::RequestRestore("TMdiMain", "NOSUCHPROGRAM", 200));
    // A second copy of the program leaves the first one's socket alone.
    SiblingLink second;
    // A second listener for the same name is refused, and the first one still answers the repeated
    // request below.
    QVERIFY(!second.listen("TMdiMain", "KASSA", [] {}));
    answered = -1;
    std::thread again([&] { answered = SiblingLink::RequestRestore("TMdiMain", "KASSA", 5000) ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(answered != -1, 30000);
    again.join();
    QCOMPARE(answered.load(), 1);
}

// Logged off, every item of the three gated menus is off, not only the menu entries, and
// triggering the till item opens no window.
void TstMainWindow::loggedOffReachesNoWindow()
{
    test::Workstation w("sqlite");
    auto s = start(w, {});
    TMdiMain &win = *s->window;
    // Not only the menus: every item, so no shortcut or assistive technology opens a window.
    for (const char *menuName : {"mnuRek", "mnuRap", "mnuYlla"}) {
        for (QAction *item : win.menu(menuName)->actions())
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    }
    win.action("mnuKuitti")->trigger();
    QCOMPARE(win.OpenChild(shell::ChildKind::Kuitti), nullptr);
    QVERIFY(win.mdiArea()->subWindowList().isEmpty());

    // A database error while logging in from the menu: one box, the database's.
    w.database.db().exec("DROP TABLE \"kayttaja\"");
    s->messages->errors.clear();
    win.mnuLoginClick();
    QCOMPARE(s->messages->errors.size(), 1);
    QVERIFY(!enabled(win, "mnuRek"));
}

// Translation rows for English replace both captions of the log-in item. The caption follows the
// log-in state, and the second click logs off even though its text is translated.
void TstMainWindow::translatedMainWindowLogsInAndOff()
{
    test::Workstation w("sqlite");
    w.addUser("KASSA", "Kassa Yksi", "pw", false);
    for (const auto &[key, text] : {std::pair{"MdiMain.mnuLogin.Caption", "Sign &in"}, std::pair{"MdiMain.mnuLogOff.Caption", "Sign &out"}})
        test::AddRow(w.database.db(), "KAANNOS", {{"LGKieli", "ENG"}, {"LGSovellus", "Portela"}, {"LGAvain", key}, {"LGTeksti", text},
                                                  {"LGKaytossa", true}, {"LGKaannetty", 1}});
    auto s = start(w, [](Settings &st) {
        st.DataBase.User = "KASSA";
        st.Defaults.Language = "ENG";
    }, shell::TDMCLogin::Credentials{"KASSA", "pw"});
    TMdiMain &win = *s->window;
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("Sign &in"));
    win.mnuLoginClick();
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("Sign &out"));
    QVERIFY(enabled(win, "mnuRek"));
    win.mnuLoginClick(); // logs off, whatever the item says
    QCOMPARE(s->dialogs, 1);
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("Sign &in"));
    QVERIFY(!enabled(win, "mnuRek"));
}

// Every built window is open when the window is destroyed. The till number 7 must still reach the
// ini file afterwards.
void TstMainWindow::closingEndsWindowsWhileContextLives()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    for (const shell::ChildKind kind : kBuiltKinds)
        QVERIFY(s->window->OpenChild(kind));
    // What a shut-down order from the message server comes to: the event loop ends at once
    // and the main window goes with its windows open. The till keeps its till number on the
    // way out, written while the context still lives.
    s->window.reset();
    QCOMPARE(IniFile(w.iniPath()).value("Defaults", "Cash Register").value_or("<none>"), QStringLiteral("7"));
}

namespace {
// Shown when its notebook page is turned to: hidden only by a page not on top.
bool shownOnSomePage(QWidget *control, QWidget *window)
{
    for (QWidget *w = control; w && w != window; w = w->parentWidget()) {
        if (w->isHidden() && !qobject_cast<QStackedWidget *>(w->parentWidget()))
            return false;
    }
    // Nothing hidden was found other than notebook pages, so the control is shown on some page.
    return true;
}
} // namespace

// Opens the built kinds and the register and upkeep windows. Each speaking control that can be
// seen must give assistive technology a non-blank name.
void TstMainWindow::everyControlHasASpokenName()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    s->window->show();
    // Copied into a list so the registers and upkeep windows can be added to the built kinds.
    QList<shell::ChildKind> kinds(std::begin(kBuiltKinds), std::end(kBuiltKinds));
    kinds << shell::ChildKind::Tuote << shell::ChildKind::Alv << shell::ChildKind::Ryhma << shell::ChildKind::UpdUsr
          << shell::ChildKind::Perustiedot << shell::ChildKind::Myyjat << shell::ChildKind::Valuutat;
    for (const shell::ChildKind kind : std::as_const(kinds)) {
        QWidget *child = s->window->OpenChild(kind);
        QVERIFY(child);
        for (QWidget *control : child->findChildren<QWidget *>()) {
            // Only controls a screen reader announces on their own: edits, buttons, combo boxes,
            // item views and plain text edits.
            const bool speaks = qobject_cast<QLineEdit *>(control) || qobject_cast<QAbstractButton *>(control)
                || qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractItemView *>(control)
                || qobject_cast<QPlainTextEdit *>(control);
            // Parts of a composite control (a grid's cells, a date field's text) are named by it.
            if (!speaks || !shownOnSomePage(control, child) || qobject_cast<QAbstractItemView *>(control->parentWidget())
                || qobject_cast<QAbstractSpinBox *>(control->parentWidget()) || qobject_cast<QTabBar *>(control->parentWidget()))
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(face && !face->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(child->objectName() + "." + control->objectName()));
            // And the keyboard gets there: by Tab, except the till's look-ups (on F2-F5, kept out
            // of the cashier's way) and read-only fields, which show what the others hold.
            const auto *edit = qobject_cast<QLineEdit *>(control);
            // Tab reachability is skipped for the till and for read-only or disabled controls.
            if (kind != shell::ChildKind::Kuitti && !(edit && edit->isReadOnly()) && control->isEnabled())
                QVERIFY2(control->focusPolicy() & Qt::TabFocus,
                         qPrintable(child->objectName() + "." + control->objectName() + " cannot be reached by Tab"));
        }
    }
}

// A child window's Alt shortcuts must win over the main menu's: Alt+L in the till clears the
// receipt and keeps the user logged in.
void TstMainWindow::childMnemonicsComeBeforeMenus()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    win.show();
    // Focus and key clicks reach a widget only in the active window, hence the activation and the
    // polled focus checks.
    QApplication::setActiveWindow(&win);
    auto *till = qobject_cast<till::TMdiCUpdKuitti *>(win.OpenChild(shell::ChildKind::Kuitti));
    QVERIFY(till);
    till->EdtTuote->setText("1001");
    // Adds product 1001 so that the receipt has one row for Alt+L to clear.
    till->BBtnRValmis->click();
    QCOMPARE(till->receipt().count(), 1);
    till->EdtTuote->setFocus();
    QTRY_VERIFY(till->EdtTuote->hasFocus());
    // Alt+L is the till's "&Luotto", not the menu's "&LogOff".
    QTest::keyClick(till->EdtTuote, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(till->receipt().count(), 0);
    QVERIFY(win.context().LoggedIn);
    QCOMPARE(win.action("mnuLogin")->text(), QStringLiteral("&LogOff"));

    // Alt+T in the company window turns to its "&Tili- ja maksuvaluuttatiedot" page, not the
    // menu's "&Tiedosto".
    auto *company = win.OpenChild(shell::ChildKind::Perustiedot);
    QVERIFY(company);
    auto *pages = company->findChild<QTabWidget *>("PageControl");
    auto *name = company->findChild<QLineEdit *>("EdtYritysNimi");
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClick(name, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(pages->currentIndex(), 1);
}

// Loads 300 products, then checks the product listing preview: it is maximised, builds pages
// lazily, saves a PDF and exports CSV.
void TstMainWindow::registerListingsInPreview()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    {
        // One transaction for the 299 inserts, so the loading stays quick on every row added.
        store::Transaction tx(w.database.db());
        // Codes 1002 to 1300 and names "Tuote 002" to "Tuote 300" (zero-padded to three digits).
        // Prices are i*1,25; for i=2 that is 2,50, the CSV row checked below.
        for (int i = 2; i <= 300; ++i)
            test::AddRow(w.database.db(), "KASTUOTE", {{"TKoodi", QString::number(1000 + i)}, {"TNimi", QStringLiteral("Tuote %1").arg(i, 3, 10, QLatin1Char('0'))},
                                                      {"THinta", i * 1.25}});
        tx.commit();
    }
    auto *preview = qobject_cast<reports::TReportPreview *>(win.mnuRapTuoteClick());
    QVERIFY(preview);
    QVERIFY(qobject_cast<QMdiSubWindow *>(preview->parentWidget())->isMaximized());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Tuoterekisteri"));
    // Only page one exists right after opening. Next makes page two and shows its label.
    QCOMPARE(preview->pagesMade(), 1); // the first page at once, the rest when looked at
    preview->BtnSeuraava->click();
    QCOMPARE(preview->pageShown(), 2);
    QCOMPARE(preview->LabSivu->text(), QStringLiteral("Sivu 2"));

    QTemporaryDir dir;
    QSignalSpy written(preview, &reports::TReportPreview::written);
    QVERIFY(preview->savePdf(dir.filePath("tuotteet.pdf")));
    // Saving writes in the background and reports through the written signal, whose first argument
    // is success.
    QVERIFY(written.wait(60000));
    QVERIFY(written.at(0).at(0).toBool());
    QProcess text;
    // Depends on the pdftotext tool being on the path to read the PDF's words back.
    text.start("pdftotext", {dir.filePath("tuotteet.pdf"), "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(words.contains("Tuoterekisteri") && words.contains("Tuote 300") && words.contains("Uinti aikuinen"));
    const QByteArray csv = reports::Csv(reports::TableOf(preview->layout()));
    // The CSV starts with the UTF-8 byte order mark and uses semicolons, decimal commas and CRLF
    // line ends.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.contains("1002;Tuote 002;;2,50;;Ei\r\n"));

    // Each request its own preview; closing one frees it.
    QWidget *second = win.mnuRapAlvClick();
    QVERIFY(second && second != preview);
    QCOMPARE(win.mdiArea()->subWindowList().size(), 2);
    QPointer<QWidget> closed = preview;
    preview->closeWindow();
    QTRY_VERIFY(!closed);
    QCOMPARE(win.mdiArea()->subWindowList().size(), 1);
}

// Report requests arrive through the context's RequestReport and each one opens its own preview.
// The helper collects the previews among the MDI sub-windows.
void TstMainWindow::reportRequestsOpenPreviews()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    shell::WorkstationContext &c = win.context();
    const auto previews = [&] {
        QList<reports::TReportPreview *> found;
        for (QMdiSubWindow *child : win.mdiArea()->subWindowList())
            if (auto *p = qobject_cast<reports::TReportPreview *>(child->widget()))
                found.append(p);
        return found;
    };
    // The till with "Tulosta kuitti" and the printer WINDOWS: the saved receipt in a page preview.
    c.settings.Defaults.CashPrinterName = "WINDOWS";
    auto *till = qobject_cast<till::TMdiCUpdKuitti *>(win.OpenChild(shell::ChildKind::Kuitti));
    QVERIFY(till);
    till->EdtTuote->setText("1001");
    till->BBtnRValmis->click();
    till->ChkTulosta->setChecked(true);
    till->BBtnKateinen->click();
    QTRY_COMPARE(previews().size(), 1);
    const QString page = test::linesOf(test::wordsOf(previews().first()->layout())).join('|');
    QVERIFY2(page.contains("Kassakuitti / Cash receipt 1") && page.contains("1001 Uinti aikuinen 1,00 6,50 6,50"), qPrintable(page));

    // Two requests within half a second: the later one is served, once.
    c.RequestReport(3, "7", "5");
    c.RequestReport(3, "7", "6");
    QTRY_COMPARE(previews().size(), 2);
    // The timer has fired and stopped: no request is left to open a third.
    QTRY_VERIFY(!c.TimerRunRep().isActive());
    QCOMPARE(previews().size(), 2);
    QVERIFY(test::linesOf(test::wordsOf(previews().last()->layout())).join('|').contains("Cash receipt 6"));
    // Serving a request clears its kind, so the stopped timer has nothing left to open.
    QCOMPARE(c.reportRequest.RunRepKind, 0);

    // The receipt copy: this till's receipt, blanks around the number ignored.
    auto *copy = win.OpenChild(shell::ChildKind::RapKasKuit);
    QVERIFY(copy);
    QPointer<QWidget> copyWindow = copy;
    // Focus is in the number field, or nowhere while the test window is not active.
    QVERIFY(copy->findChild<QLineEdit *>("EdtKuittiNo")->hasFocus() || QApplication::focusWidget() == nullptr);
    copy->findChild<QLineEdit *>("EdtKuittiNo")->setText(" 1 ");
    copy->findChild<QPushButton *>("BBtnMuodosta")->click();
    QTRY_VERIFY(!copyWindow);
    QCOMPARE(c.reportRequest.RunRepArg1, QStringLiteral("7"));
    QCOMPARE(c.reportRequest.RunRepArg2, QStringLiteral("1"));
    QTRY_COMPARE(previews().size(), 3);

    // The cash report and the sales layouts of a report number the builders wrote.
    test::AddRow(w.database.db(), "TMPKAS01", {{"RapNo", "R9"}, {"Vakio", "1"}, {"Otsikko", "Kassaraportti"}, {"Yhteensa", 1.0}});
    c.RequestReport(2, "R9");
    QTRY_COMPARE(previews().size(), 4);
    QCOMPARE(previews().last()->windowTitle(), QStringLiteral("Kassaraportti"));
    c.RequestReport(6, "R9", QString(), QString(), 2);
    QTRY_COMPARE(previews().size(), 5);

    // A seller's report is not there yet, and says so.
    c.RequestReport(5, " 2", "1.1.2026", "31.1.2026");
    QTRY_COMPARE(s->messages->informations, QStringList{"Myyjäraportti valmistuu piakkoin!"});
    QCOMPARE(previews().size(), 5);
}

// Builds the cash report from its window for each engine: the empty case, a stopped build, a
// handover to a preview and clean-up of the temporary tables.
void TstMainWindow::cashReportWindowBuildsAndHandsOver()
{
    QFETCH(QString, engine);
    VADOV_SKIP_UNLESS_ENGINE(engine);
    test::Workstation w(engine);
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    // An empty period (empty fields are today): said, and the window stays open.
    auto *window = qobject_cast<reports::TMdiCPrKassaRaportti *>(win.OpenChild(shell::ChildKind::RapKassa));
    QVERIFY(window);
    window->BBtnMuodosta->click();
    QCOMPARE(window->DEdtAlkaen->date(), QDate::currentDate());
    QTRY_COMPARE_WITH_TIMEOUT(s->messages->informations.size(), 1, 60000);
    QVERIFY(win.mdiArea()->subWindowList().size() == 1);

    // A sale of this workstation's till today, as product sales.
    test::AddRow(w.database.db(), "KASKUITT", {{"KassaNo", 7}, {"KNro", 1}, {"KRivi", 1}, {"KTyyppi", 0}, {"KPvm", QDate::currentDate()},
                                                {"KTNimi", "Uinti"}, {"KMaara", 2}, {"KSumma", 13.0}, {"KLvv", 1.18}, {"KLvvkdi", "10"}});
    test::AddRow(w.database.db(), "KASKUITT", {{"KassaNo", 7}, {"KNro", 1}, {"KRivi", 2}, {"KTyyppi", 1}, {"KPvm", QDate::currentDate()},
                                                {"KTNimi", "Summa/Käteinen"}, {"KSumma", 13.0}, {"KLvv", 1.18}, {"KLvvkdi", "88"}});

    // While the build runs (held at its first step here) the button is off; "Sulje" then
    // stops the build and the window closes without a report.
    QSemaphore proceed;
    std::atomic_bool held{false};
    window->buildHook = [&](int) {
        if (!held.exchange(true))
            proceed.acquire();
    };
    QPointer<QWidget> stopped = window;
    window->BBtnMuodosta->click();
    QVERIFY(!window->BBtnMuodosta->isEnabled());
    window->BBtnExit->click();
    // The window stays open while the build is held and closes only once the build, released,
    // notices the stop.
    QVERIFY(stopped);
    proceed.release();
    QTRY_VERIFY_WITH_TIMEOUT(!stopped, 60000);
    QCOMPARE(win.context().reportRequest.RunRepKind, 0);
    // A stopped build leaves no request and no rows in TMPKAS01.
    QCOMPARE(test::RowCount(w.database.db(), "TMPKAS01"), 0);

    window = qobject_cast<reports::TMdiCPrKassaRaportti *>(win.OpenChild(shell::ChildKind::RapKassa));
    // Index 1 chooses product sales: the request carries mode 1 and the preview's title names
    // tuotemyynti.
    window->RGTyyppi->setItemIndex(1);
    QPointer<QWidget> built = window;
    window->BBtnMuodosta->click();
    QTRY_VERIFY(!built); // handed over and closed
    QCOMPARE(win.context().reportRequest.RunRepMode, 1);
    QTRY_COMPARE(win.mdiArea()->subWindowList().size(), 1);
    auto *preview = qobject_cast<reports::TReportPreview *>(win.mdiArea()->subWindowList().first()->widget());
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Kassaraportti, tuotemyynti"));
    // The row's quantity, tax, total and tax code come from the first sale row: 2, 1,18, 13,00 and
    // 10.
    QVERIFY(test::linesOf(test::wordsOf(preview->layout())).contains("Uinti 2 1,18 13,00 10"));

    // The preview closed, the next build finds nothing: the closed report's rows go all the same.
    QPointer<QWidget> closedPreview = preview;
    preview->closeWindow();
    QTRY_VERIFY(!closedPreview);
    QCOMPARE(win.context().finishedReports.size(), 1);
    window = qobject_cast<reports::TMdiCPrKassaRaportti *>(win.OpenChild(shell::ChildKind::RapKassa));
    window->DEdtAlkaen->setDate(QDate::currentDate().addDays(-20));
    window->DEdtAsti->setDate(QDate::currentDate().addDays(-10));
    window->BBtnMuodosta->click();
    QTRY_COMPARE_WITH_TIMEOUT(s->messages->informations.size(), 2, 60000);
    for (const char *table : {"TMPKAS01", "TMPKAS02", "TMPKAS03", "TMPKAS04", "KASRAPNO"})
        QCOMPARE(test::RowCount(w.database.db(), table), 0);
    QVERIFY(win.context().finishedReports.isEmpty());

    // A normal build after another closed preview: only the new report's rows stay.
    window->DEdtAlkaen->setDate(QDate::currentDate());
    window->DEdtAsti->setDate(QDate::currentDate());
    built = window;
    window->BBtnMuodosta->click();
    QTRY_VERIFY(!built);
    QTRY_COMPARE(win.mdiArea()->subWindowList().size(), 1);
    closedPreview = win.mdiArea()->subWindowList().first()->widget();
    qobject_cast<reports::TReportPreview *>(closedPreview.data())->closeWindow();
    QTRY_VERIFY(!closedPreview);
    window = qobject_cast<reports::TMdiCPrKassaRaportti *>(win.OpenChild(shell::ChildKind::RapKassa));
    built = window;
    window->BBtnMuodosta->click();
    QTRY_VERIFY(!built);
    QCOMPARE(test::RowCount(w.database.db(), "TMPKAS01"), 1);
    QCOMPARE(test::RowCount(w.database.db(), "KASRAPNO"), 1);
    QVERIFY(win.context().finishedReports.isEmpty());
}

// At 1024x768 every window and frame must fit the MDI viewport, with the exceptions and sizes
// checked below.
void TstMainWindow::windowsAtASmallDesk()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    win.resize(1024, 768);
    win.show();
    QTRY_VERIFY(win.isVisible());
    const auto frameOf = [](QWidget *child) { return qobject_cast<QMdiSubWindow *>(child->parentWidget()); };

    // The about box has no single-window rule.
    QWidget *about = win.OpenChild(shell::ChildKind::About);
    QWidget *aboutAgain = win.OpenChild(shell::ChildKind::About);
    QVERIFY(about && aboutAgain && about != aboutAgain);
    win.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(win.mdiArea()->subWindowList().isEmpty());

    // The fifth cascaded company window still shows its buttons.
    QWidget *company = nullptr;
    for (int i = 0; i < 5; ++i)
        company = win.OpenChild(shell::ChildKind::Perustiedot);
    QVERIFY(company);
    const QRect room = win.mdiArea()->viewport()->rect();
    for (QMdiSubWindow *frame : win.mdiArea()->subWindowList())
        QVERIFY2(room.contains(frame->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame->x()).arg(frame->y()).arg(frame->width()).arg(frame->height())));
    auto *save = company->findChild<QPushButton *>("BtnTalleta");
    QVERIFY(room.contains(QRect(save->mapTo(win.mdiArea()->viewport(), QPoint(0, 0)), save->size())));
    win.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(win.mdiArea()->subWindowList().isEmpty());

    // Every window of the till, the registers, the reports and the cards fits the frame of a 1024x768 screen.
    test::AddRow(w.database.db(), "VALUUTTA", {{"ValuuttaNo", "  1"}, {"ValuuttaNimi", "EUR"},
                                                {"ValuuttaSelite", QString("Euroopan unionin euro, EU")}, {"ValuuttaKerroin", 1.234567}});
    for (const shell::ChildKind kind : {shell::ChildKind::Kuitti, shell::ChildKind::Tuote, shell::ChildKind::Alv, shell::ChildKind::Ryhma,
                                        shell::ChildKind::UpdUsr, shell::ChildKind::Perustiedot, shell::ChildKind::Myyjat,
                                        shell::ChildKind::Valuutat, shell::ChildKind::RapKassa, shell::ChildKind::RapKasKuit,
                                        shell::ChildKind::RyhmaPainikkeet, shell::ChildKind::Kortti}) {
        QWidget *child = win.OpenChild(kind);
        QVERIFY(child);
        // The frame's minimum size hint must fit the viewport, so no window needs more room than
        // the screen gives.
        const QSize needed = frameOf(child)->minimumSizeHint();
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3").arg(child->objectName()).arg(needed.width()).arg(needed.height())));
        QVERIFY(room.contains(frameOf(child)->geometry()));
        // Thirteen sales grid columns need a frame at least 900 pixels wide.
        if (kind == shell::ChildKind::Myyjat) // room for the sales grid's thirteen columns
            QVERIFY2(frameOf(child)->width() >= 900, qPrintable(QString::number(frameOf(child)->width())));
        if (kind == shell::ChildKind::Valuutat) { // every column of the currencies at once
            auto *grid = child->findChild<QTableView *>("DBGridValuutat");
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("1,234567"));
            // The horizontal scroll bar's maximum of 0 means every currency column fits without
            // scrolling.
            QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
        }
    }
    win.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(win.mdiArea()->subWindowList().isEmpty());

    // The users window is not cascaded: the frame places it.
    QWidget *language = win.OpenChild(shell::ChildKind::Kieli);
    QWidget *users = win.OpenChild(shell::ChildKind::UpdUsr);
    QVERIFY(language && users);
    // The users window is not offset 20 pixels from the window before it as cascading would place
    // it.
    QVERIFY(frameOf(users)->pos() != frameOf(language)->pos() + QPoint(20, 20));

    // A receipt copy opens maximised; when it closes, the window under it and the next one
    // opened are at their own size again.
    test::AddRow(w.database.db(), "KASKUITT", {{"KassaNo", 7}, {"KNro", 1}, {"KRivi", 1}, {"KTyyppi", 1}, {"KPvm", QDate::currentDate()},
                                                {"KTNimi", "Summa/Käteinen"}, {"KSumma", 1.0}});
    // The copy request opens a third sub-window after the language and users windows, maximised
    // and active.
    win.context().RequestReport(3, "7", "1");
    QTRY_COMPARE(win.mdiArea()->subWindowList().size(), 3);
    QMdiSubWindow *preview = win.mdiArea()->activeSubWindow();
    QVERIFY(preview && preview->isMaximized());
    QPointer<QMdiSubWindow> closing = preview;
    preview->close();
    QTRY_VERIFY(!closing);
    // Once the maximised preview closes, the window left active is shown at its own size, and so
    // is the next one opened.
    QTRY_VERIFY(win.mdiArea()->activeSubWindow() && !win.mdiArea()->activeSubWindow()->isMaximized());
    QWidget *next = win.OpenChild(shell::ChildKind::Kieli);
    QVERIFY(next && !frameOf(next)->isMaximized());
}

// A non-numeric receipt number is refused with a notice, both in the copy window and as a request.
// A logged-off request asks for a log-in.
void TstMainWindow::reportRequestsSayWhatStopsThem()
{
    test::Workstation w("sqlite");
    auto s = startLoggedIn(w);
    TMdiMain &win = *s->window;
    win.show();
    QApplication::setActiveWindow(&win);
    QTRY_VERIFY(win.isActiveWindow());

    // A receipt number that is no number is refused in the copy window, which stays open.
    auto *copy = win.OpenChild(shell::ChildKind::RapKasKuit);
    QVERIFY(copy);
    QPointer<QWidget> copyWindow = copy;
    auto *number = copy->findChild<QLineEdit *>("EdtKuittiNo");
    number->setFocus();
    QTRY_VERIFY(number->hasFocus());
    // Typed into whatever has focus, which is the number field, and Alt+M is pressed there with
    // "1a" in the field.
    QTest::keyClicks(QApplication::focusWidget(), "1a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(s->messages->informations, QStringList{till::TMdiCPrKassaKuitti::NotANumberText()});
    QVERIFY(copyWindow);
    // The refused number leaves the copy window open and sends no request.
    QCOMPARE(win.context().reportRequest.RunRepKind, 0);
    // Nor is such a request shown as a receipt "-1".
    win.context().RequestReport(3, "7", "x");
    QTRY_COMPARE(s->messages->informations.size(), 2);
    QCOMPARE(win.mdiArea()->subWindowList().size(), 1);

    // Logged off, a request says that a log-in is needed.
    win.mnuLoginClick();
    QVERIFY(!win.context().LoggedIn);
    win.context().RequestReport(2, "R9");
    QTRY_COMPARE(s->messages->informations.size(), 3);
    QCOMPARE(s->messages->informations.last(), QStringLiteral("Raportin näyttäminen vaatii sisäänkirjautumisen."));
}

// QTEST_MAIN builds the QApplication that widget tests need and runs every slot.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"

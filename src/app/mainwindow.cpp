/*
 * Runs the workstation's main frame: an MDI area for child windows, menus, a tool bar, status
 * panels and the startup sequence. The constructor builds the menus and the tool bar and registers
 * one window factory per ChildKind. FormCreate, called after construction and returning false to
 * stop the program, opens the database or falls back to the till's local copy, logs in, connects
 * the message client and starts offline selling. OpenChild and OpenReport add children, gated on
 * LoggedIn, and queued report requests are served from the context's timer. shutDown, reached from
 * closeEvent or the destructor, closes the children before the login, the message client and the
 * database, and runs only once.
 */
#include "mainwindow.h"

#include "about.h"

#include "shell/hints.h"
#include "shell/serverselection.h"
#include "reports/cashlayouts.h"
#include "cards/cardwindow.h"
#include "registers/registers.h"
#include "reports/kassaraportti.h"
#include "reports/listings.h"
#include "reports/preview.h"
#include "reports/shownreport.h"
#include "till/pagereceipt.h"
#include "till/prkassakuitti.h"
#include "till/offlineselling.h"
#include "till/windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace vadov::app {

using shell::ChildKind;

// m_context owns the shared workstation state for the program's lifetime, and the MDI area and the
// panels are parented to this window.
TMdiMain::TMdiMain(std::unique_ptr<shell::WorkstationContext> context, QWidget *parent)
    : QMainWindow(parent), m_context(std::move(context)), m_mdi(new QMdiArea(this)), m_versionPanel(new QLabel(this)),
      m_journalPanel(new QLabel(this))
{
    setObjectName(QStringLiteral("MdiMain"));
    setWindowTitle(QStringLiteral("KASSA"));
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    m_context->setChildHost(this);
    buildMenus();
    buildToolBar();

    // Panel 0 shows long hints (Qt shows status tips in the status line); panel 1 the version.
    m_versionPanel->setObjectName(QStringLiteral("Versio"));
    m_versionPanel->setMinimumWidth(70);
    statusBar()->addPermanentWidget(m_versionPanel);
    // The till's journal: receipts waiting to be stored, the progress, a stop.
    m_journalPanel->setObjectName(QStringLiteral("Jono"));
    m_journalPanel->hide();
    statusBar()->addPermanentWidget(m_journalPanel);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // The arrange and minimise items follow whether any child exists, re-checked on each
    // activation.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMdiMain::UpdateMenuItems);
    // The about box shows the current user each time it comes to the front.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *child) {
        // `child` is null when no subwindow is active.
        if (auto *about = child ? qobject_cast<TMdiCAbout *>(child->widget()) : nullptr)
            about->FormActivate();
    });
    // Each timeout of the context's timer serves the pending report request once.
    connect(&m_context->TimerRunRep(), &QTimer::timeout, this, &TMdiMain::TimerRunRepTimer);
    // Alt and a letter reach the active child window's own controls before the menus.
    qApp->installEventFilter(this);
    shell::RegisterWindows(m_windows);
    till::RegisterWindows(m_windows);
    reports::RegisterWindows(m_windows);
    registers::RegisterWindows(m_windows);
    cards::RegisterWindows(m_windows);
    m_windows.add(ChildKind::About, [](shell::WorkstationContext &c) { return new TMdiCAbout(c); });
    // No child exists yet, so the two window items start disabled.
    UpdateMenuItems();
}

// shutDown returns at once when closeEvent has already run it.
TMdiMain::~TMdiMain()
{
    shutDown();
}

// The menu is named name+"Menu" and its action is named plainly; menu() appends "Menu" and
// addWindowItems compares the action's name with the table's menu name, so both depend on this
// scheme.
QMenu *TMdiMain::addMenu(const char *name, const QString &caption, const QString &hint)
{
    QMenu *m = menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    shell::SetHint(m->menuAction(), hint);
    return m;
}

// Actions are parented to the window so action() finds them with findChild; with a null menu the
// action is placed elsewhere, as the log-in item is.
QAction *TMdiMain::addItem(QMenu *m, const char *name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    shell::SetHint(a, hint);
    if (m)
        m->addAction(a);
    return a;
}

// Walks the shared window table and adds, in table order, only the entries whose menu name matches
// this menu's action name; each item opens its kind through OpenChild. The kind is copied into the
// lambda so the item does not refer back to the table entry.
void TMdiMain::addWindowItems(QMenu *menu)
{
    for (const shell::WindowEntry &entry : shell::WindowEntries()) {
        if (menu->menuAction()->objectName() != QLatin1String(entry.menu))
            continue;
        if (entry.separatorBefore)
            menu->addSeparator();
        const ChildKind kind = entry.kind;
        connect(addItem(menu, entry.item, entry.caption, entry.hint), &QAction::triggered, this, [this, kind] { OpenChild(kind); });
    }
}

// Menus are added in bar order; the names mnuRek, mnuRap and mnuYlla must match kGatedMenus, which
// gates their items on the log-in.
void TMdiMain::buildMenus()
{
    QMenu *tiedosto = addMenu("mnuTiedosto", QStringLiteral("&Tiedosto"), QStringLiteral("Lomakkeisiin liittyviä komentoja."));
    // Only the active child is closed, and its own close handling may refuse.
    connect(addItem(tiedosto, "mnuClose", QStringLiteral("&Sulje"), QStringLiteral("|Sulje lomake.")), &QAction::triggered, this,
            [this] {
                if (QMdiSubWindow *active = m_mdi->activeSubWindow())
                    active->close();
            });
    tiedosto->addSeparator();
    connect(addItem(tiedosto, "mnuExit", QStringLiteral("&Lopeta"), QStringLiteral("|Ohjelman päättäminen.")), &QAction::triggered,
            this, &QWidget::close);

    addWindowItems(addMenu("mnuRek", QStringLiteral("&Rekisterit"), QStringLiteral("|Rekisterien käsittely.")));

    QMenu *rap = addMenu("mnuRap", QStringLiteral("R&aportit"), QString());
    addWindowItems(rap);
    rap->addSeparator();
    connect(addItem(rap, "mnuRapTuote", QStringLiteral("&Tuoterekisteri"), QStringLiteral("|Tuoterekisterin tulostus")),
            &QAction::triggered, this, &TMdiMain::mnuRapTuoteClick);
    connect(addItem(rap, "mnuRapAlv", QStringLiteral("&Alv-koodisto"), QStringLiteral("|Alv-koodiston tulostus.")),
            &QAction::triggered, this, &TMdiMain::mnuRapAlvClick);

    addWindowItems(addMenu("mnuYlla", QStringLiteral("&Yllapito"), QStringLiteral("|Parametrien käsittely.")));

    // The log-in item is an item of the menu bar itself.
    QAction *loginItem = addItem(nullptr, "mnuLogin", QStringLiteral("&Login"), QStringLiteral("|Järjestelmään käyttäjäksi kirjaantuminen."));
    // Placed on the menu bar itself, the log-in item belongs to no gated menu, so ValikkoOnOff
    // leaves it enabled.
    menuBar()->addAction(loginItem);
    connect(loginItem, &QAction::triggered, this, &TMdiMain::mnuLoginClick);

    m_windowMenu = addMenu("mnuIkkuna", QStringLiteral("&Ikkuna"), QStringLiteral("Ikkunointiin liittyviä komentoja."));
    QAction *arrange = addItem(m_windowMenu, "WindowArrangeItem", QStringLiteral("&Järjestä ikonit"),
                               QStringLiteral("Arrange window icons at bottom of main window"));
    connect(arrange, &QAction::triggered, this, [this] {
        // Minimised children in a row along the bottom edge.
        int x = 0;
        for (QMdiSubWindow *child : m_mdi->subWindowList()) {
            if (!child->isMinimized())
                continue;
            child->move(x, m_mdi->viewport()->height() - child->height());
            x += child->width();
        }
    });
    QAction *minimize = addItem(m_windowMenu, "WindowMinimizeItem", QStringLiteral("&Pienennä kaikki"), QStringLiteral("Minimize all windows"));
    connect(minimize, &QAction::triggered, this, [this] {
        // Children are minimised in reverse creation order.
        const QList<QMdiSubWindow *> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            (*it)->showMinimized();
    });
    // The window list is rebuilt each time the menu is about to open.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMdiMain::fillWindowMenu);

    addWindowItems(addMenu("mnuOhje", QStringLiteral("&Ohje"), QStringLiteral("Help topics")));
}

void TMdiMain::fillWindowMenu()
{
    // The window list after the two fixed items.
    const QList<QAction *> actions = m_windowMenu->actions();
    // Indices 0 and 1 are the fixed arrange and minimise items; everything after them, the
    // separator and the previous list, is removed, and only actions parented to the menu are
    // deleted.
    for (int i = 2; i < actions.size(); ++i) {
        m_windowMenu->removeAction(actions[i]);
        if (actions[i]->parent() == m_windowMenu)
            delete actions[i];
    }
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (!children.isEmpty())
        m_windowMenu->addSeparator()->setParent(m_windowMenu);
    int n = 1;
    for (QMdiSubWindow *child : children) {
        // Items are numbered from 1 with the number as mnemonic, for example "&1 Title".
        auto *item = new QAction(QStringLiteral("&%1 %2").arg(n++).arg(child->windowTitle()), m_windowMenu);
        item->setCheckable(true);
        item->setChecked(child == m_mdi->activeSubWindow());
        // The child pointer is captured as is; the list is rebuilt before each showing, so it
        // names only windows open at that moment.
        connect(item, &QAction::triggered, this, [this, child] { m_mdi->setActiveSubWindow(child); });
        m_windowMenu->addAction(item);
    }
}

void TMdiMain::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    // Each button is an action with a standard style icon, an object name and a hint, added to the
    // bar.
    const auto button = [&](const char *name, const QString &text, QStyle::StandardPixmap icon, const QString &hint) {
        auto *a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        bar->addAction(a);
        shell::SetHint(a, hint);
        return a;
    };
    connect(button("BtnKuitti", QStringLiteral("Kuitti"), QStyle::SP_FileDialogDetailedView, QStringLiteral("|Vadov.")),
            &QAction::triggered, this, [this] { OpenChild(ChildKind::Kuitti); });
    connect(button("BtnCrdDef", QStringLiteral("Kortti"), QStyle::SP_FileDialogInfoView, QStringLiteral("|Korttirekisterin päivitys.")),
            &QAction::triggered, this, [this] { OpenChild(ChildKind::Kortti); });
    connect(button("BtnAbout", QStringLiteral("Tietoja"), QStyle::SP_MessageBoxInformation, QStringLiteral("|Tietoja ohjelmasta.")),
            &QAction::triggered, this, [this] { OpenChild(ChildKind::About); });
    connect(button("BtnExit", QStringLiteral("Lopeta"), QStyle::SP_DialogCloseButton, QStringLiteral("|Sulje ohjelma.")),
            &QAction::triggered, this, &QWidget::close);
    bar->addSeparator();
    // setToolButtonStyle applies to the whole bar, including the buttons added before the
    // separator.
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // StartSibling first asks a running program with that title to come forward and starts the
    // program only when none answers.
    connect(button("BBtnPortela", QStringLiteral("Portela"), QStyle::SP_ComputerIcon, QStringLiteral("Portela|Avaa Portela -ohjelma.")),
            &QAction::triggered, this, [this] { StartSibling(QStringLiteral("PORTELA"), QStringLiteral("Portela")); });
    connect(button("BBtnTunnix", QStringLiteral("Tunnix"), QStyle::SP_DriveNetIcon, QStringLiteral("Tunnix|Avaa Tunnix -ohjelma.")),
            &QAction::triggered, this, [this] { StartSibling(QStringLiteral("TUNNIX"), QStringLiteral("Tunnix")); });
    connect(button("BBtnZizev", QStringLiteral("Vezer"), QStyle::SP_DesktopIcon, QStringLiteral("Vezer|Avaa Vezer -ohjelma.")),
            &QAction::triggered, this, [this] { StartSibling(QStringLiteral("ZIZEV"), QStringLiteral("Vezer")); });
}

// Returns null when no action has that name; ValikkoOnOff and UpdateMenuItems use the result
// directly, so the names they pass must exist.
QAction *TMdiMain::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QMenu *TMdiMain::menu(const QString &name) const
{
    return findChild<QMenu *>(name + QStringLiteral("Menu"));
}

// Steps run in this order: settings problems are shown, the database is opened or the local copy
// chosen, translations applied, the login object built, the login checked when configured, the
// message client started, the company header read, offline selling started and the sibling link
// opened. Any false return makes main exit with 1.
bool TMdiMain::FormCreate()
{
    auto &c = *m_context;
    const QString alias = c.settings.DataBase.Alias;
    m_versionPanel->clear();
    c.AdminUser = false;
    for (const QString &problem : c.settings.Problems)
        c.messages().information(this, problem);

    auto db = std::make_unique<store::Database>(store::ConnectionSettings::fromSettings(c.settings, c.programDir));
    // When the connection has several servers to choose from, the user picks one in the selection
    // form.
    db->setServerChooser([this](const QStringList &servers) { return shell::Tserver_selection_form::Choose(servers, this); });
    QString awayReason;
    try {
        db->open();
    } catch (const Error &e) {
        // A till that has sold on this database before starts on its copy while the server
        // is away, and sells into its journal.
        if (!db->reachLater() || !tillCopyExists()) {
            c.messages().error(this, QStringLiteral("Yhteys ") + alias + QStringLiteral("-kantaan ei onnistu. ") + e.message());
            return false;
        }
        awayReason = e.message();
    }
    const bool away = !awayReason.isEmpty();
    c.setDatabase(std::move(db));
    // Translations are skipped when away, since the server holding them cannot be reached.
    if (!away)
        c.TranslateWindow(this); // the translations live in the database
    c.LoggedIn = false;
    showLoginState();
    // The login object is built even without a configured log-in, so the log-in item works later.
    m_login = std::make_unique<shell::TDMCLogin>(c, shell::SharedLoginRecord(c.sharedLoginRecordPath));
    m_login->dialogParent = this;
    // configureLogin is an optional hook that adjusts the login object before its first check.
    if (configureLogin)
        configureLogin(*m_login);
    if (away) {
        startOfflineSelling();
        c.offlineSelling->startedAway(store::Database::NoConnectionText() + QLatin1Char(' ') + awayReason);
        // When away, log-in checks use the journal's database copy; guarded returns false after
        // showing an error.
        if (!c.guarded(this, [&] { m_login->copy = &c.offlineSelling->journal().db(); }))
            return false;
    }

    // With log-in required, a failed check closes the database and ends startup.
    if (c.settings.DataBase.Login) {
        bool ok = false;
        c.guarded(this, [&] { ok = m_login->CheckLogin(); });
        if (!ok) {
            c.database().close();
            c.messages().error(this, QStringLiteral("Kannan ") + alias + QStringLiteral(" käyttö ei onnistu. ")
                                         + QStringLiteral("Tarkista salasana!"));
            return false;
        }
        c.LoggedIn = true;
        showLoginState();
    }

    shell::MessageClient &client = c.messageClient();
    // A shut-down order ends the program at once, without asking any window.
    connect(&client, &shell::MessageClient::shutdownOrdered, qApp, [] { QCoreApplication::exit(0); });
    if (c.settings.MessageSrv.Use)
        client.ConnectMsgSrv();
    client.RestartPingTimer();

    // When away, the company header is read from the journal's copy.
    c.guarded(this, [&] { c.companyHeader = shell::ReadCompanyHeader(away ? c.offlineSelling->journal().db() : c.database()); });
    // Returns at once when offline selling already started in away mode, or when the engine is not
    // Postgres.
    startOfflineSelling();
    // Listening under "KASSA" lets another program's restore request bring this window forward
    // through RestoreRequest.
    m_siblings.listen(QStringLiteral("TMdiMain"), QStringLiteral("KASSA"), [this] { RestoreRequest(); });
    return true;
}

// True only when a journal file exists beside the settings file and records a made copy; any error
// while reading it counts as no copy.
bool TMdiMain::tillCopyExists() const
{
    const QString path = till::TillJournal::PathBeside(m_context->settingsFile().path());
    if (!QFileInfo::exists(path))
        return false;
    try {
        return till::TillJournal(path).copyMade().has_value();
    } catch (const Error &) {
        return false;
    }
}

// Creates offline selling at most once and only on Postgres, with the journal beside the settings
// file and its sync and copy intervals taken from the settings.
void TMdiMain::startOfflineSelling()
{
    auto &c = *m_context;
    if (c.offlineSelling || c.database().engine() != store::Engine::Postgres)
        return;
    const Settings &s = c.settings;
    auto *offline = new till::OfflineSelling(c.database().settings(), till::TillJournal::PathBeside(c.settingsFile().path()),
                                             s.Defaults.CashRegister, {s.Offline.SyncSeconds, s.Offline.CopyMinutes}, this);
    c.offlineSelling = offline;
    // Any journal error makes the waiting count 0.
    c.waitingReceipts = [offline](int till) {
        try {
            return offline->journal().pendingCount(till);
        } catch (const Error &) {
            return 0;
        }
    };
    connect(offline, &till::OfflineSelling::statusChanged, this, [this, offline](const QString &text) {
        m_journalPanel->setText(text);
        m_journalPanel->setToolTip(offline->statusDetail());
        // The panel hides itself whenever the status text is empty.
        m_journalPanel->setVisible(!text.isEmpty());
    });
    offline->start();
}

// The menus and buttons that need a logged-in user. Their items are disabled one by one: a
// disabled menu alone still lets assistive technology and shortcuts reach its items.
static const char *const kGatedMenus[] = {"mnuRek", "mnuRap", "mnuYlla"};
// These names must match the tool bar actions created in buildToolBar.
static const char *const kGatedButtons[] = {"BtnKuitti", "BtnCrdDef"};

// Every gated item is enabled or disabled as `on` says; with CashRepAdmin set, mnuRapKassa also
// needs AdminUser.
void TMdiMain::ValikkoOnOff(bool on)
{
    for (const char *name : kGatedMenus) {
        QMenu *gated = menu(QString::fromLatin1(name));
        gated->menuAction()->setEnabled(on);
        for (QAction *item : gated->actions())
            item->setEnabled(on);
    }
    for (const char *name : kGatedButtons)
        action(QString::fromLatin1(name))->setEnabled(on);
    if (m_context->settings.Defaults.CashRepAdmin)
        action(QStringLiteral("mnuRapKassa"))->setEnabled(on && m_context->AdminUser);
}

void TMdiMain::showLoginState()
{
    const bool in = m_context->LoggedIn;
    // Both captions go through the translations: the item is the log-in state's face only.
    action(QStringLiteral("mnuLogin"))
        ->setText(in ? m_context->Translate(QStringLiteral("MdiMain.mnuLogOff.Caption"), QStringLiteral("&LogOff"))
                     : m_context->Translate(QStringLiteral("MdiMain.mnuLogin.Caption"), QStringLiteral("&Login")));
    // The gating follows each change of the log-in caption, so menus and caption always agree.
    ValikkoOnOff(in);
}

// LoggedIn is cleared and the menus gated before LogOff runs.
void TMdiMain::mnuLoginClick()
{
    if (m_context->LoggedIn) {
        m_context->LoggedIn = false;
        showLoginState();
        if (m_login)
            m_login->LogOff();
        return;
    }
    LogIn();
}

// m_login exists only after FormCreate, so before that the item does nothing.
void TMdiMain::LogIn()
{
    auto &c = *m_context;
    if (!m_login)
        return;
    bool ok = false;
    // A database error has been shown by then: one box is enough.
    if (!c.guarded(this, [&] { ok = m_login->CheckLogin(); }))
        return;
    c.LoggedIn = ok;
    showLoginState();
    if (!ok)
        c.messages().error(this, QStringLiteral("Kannan ") + c.settings.DataBase.Alias + QStringLiteral(" käyttö ei onnistu. ")
                                     + QStringLiteral("Tarkista salasana!"));
}

void TMdiMain::UpdateMenuItems()
{
    // The flag is true when at least one child window is open.
    const bool any = !m_mdi->subWindowList().isEmpty();
    action(QStringLiteral("WindowArrangeItem"))->setEnabled(any);
    action(QStringLiteral("WindowMinimizeItem"))->setEnabled(any);
}

// Looks up the factory, refuses gated kinds while nobody is logged in, brings an existing window
// forward for single-instance kinds, then creates, wraps and positions a new one. Returns the
// child's widget, or null when refused or when creation failed.
QWidget *TMdiMain::OpenChild(ChildKind kind)
{
    const shell::ChildFactory *factory = m_windows.factory(kind);
    if (!factory)
        return nullptr;
    const shell::WindowEntry *entry = shell::FindWindowEntry(kind);
    // A kind counts as gated when its table entry lives in a gated menu; a kind with no entry
    // opens regardless of the log-in.
    const bool gated = entry && std::any_of(std::begin(kGatedMenus), std::end(kGatedMenus),
                                            [&](const char *menuName) { return qstrcmp(menuName, entry->menu) == 0; });
    if (gated && !m_context->LoggedIn)
        return nullptr;
    const QVariant kindTag = QVariant::fromValue(static_cast<int>(kind));
    if (m_windows.single(kind)) {
        for (QMdiSubWindow *open : m_mdi->subWindowList()) {
            // The childKind property set below on each new subwindow identifies its kind here.
            if (open->property("childKind") == kindTag) {
                m_mdi->setActiveSubWindow(open);
                return open->widget();
            }
        }
    }
    QWidget *widget = nullptr;
    if (!m_context->guarded(this, [&] { widget = (*factory)(*m_context); }) || !widget)
        return nullptr;
    QMdiSubWindow *child = m_mdi->addSubWindow(widget);
    child->setProperty("childKind", kindTag);
    // Deleted on close; the queued UpdateMenuItems runs after deletion, when the list no longer
    // holds the window.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(widget->windowTitle());
    connect(widget, &QWidget::windowTitleChanged, child, &QWidget::setWindowTitle);
    child->adjustSize();
    // The about box is centred; for example, an 800x600 viewport and a 300x200 box put it at
    // (250,200).
    if (kind == ChildKind::About)
        child->move((m_mdi->viewport()->width() - child->width()) / 2, (m_mdi->viewport()->height() - child->height()) / 2);
    else if (kind != ChildKind::UpdUsr) // the users window opens where the frame puts a new child
        PositionChild(child);
    connect(child, &QObject::destroyed, this, &TMdiMain::UpdateMenuItems, Qt::QueuedConnection);
    child->show();
    widget->setFocus();
    UpdateMenuItems();
    return widget;
}

// Refuses with a message while logged out; otherwise opens a maximised preview built by `make` on
// `db`. Returns null if the preview's construction throws.
QWidget *TMdiMain::OpenReport(store::Database &db, reports::LayoutMaker make, bool exports)
{
    if (!m_context->LoggedIn) {
        // A request that came while nobody is logged in is not dropped without a word.
        m_context->messages().information(
            this, m_context->Translate(QStringLiteral("MdiMain.C10"), QStringLiteral("Raportin näyttäminen vaatii sisäänkirjautumisen.")));
        return nullptr;
    }
    QWidget *preview = nullptr;
    if (!m_context->guarded(this, [&] { preview = new reports::TReportPreview(*m_context, db, std::move(make), exports); }))
        return nullptr;
    QMdiSubWindow *child = m_mdi->addSubWindow(preview);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowTitle(preview->windowTitle());
    connect(child, &QObject::destroyed, this, &TMdiMain::UpdateMenuItems, Qt::QueuedConnection);
    child->showMaximized();
    preview->setFocus();
    UpdateMenuItems();
    return preview;
}

// The timer is stopped first so one timeout serves one request. RunRepKind is reset to 0 before
// the report opens, so a request is served once even if opening fails.
void TMdiMain::TimerRunRepTimer()
{
    auto &c = *m_context;
    c.TimerRunRep().stop();
    const shell::ReportRequest request = c.reportRequest;
    // Kinds 2 to 6 are served once; anything else runs nothing and stays as it is.
    if (request.RunRepKind < 2 || request.RunRepKind > 6)
        return;
    c.reportRequest.RunRepKind = 0;
    switch (request.RunRepKind) {
    case 2: PrKassaRaportti(request.RunRepArg1); break;
    // A third argument of "journal" asks for the receipt from the till's journal.
    case 3: PrKassaKuitti(request.RunRepArg1, request.RunRepArg2, request.RunRepArg3 == QLatin1String("journal")); break;
    case 4: PrTuotemyyntiRaportti(request.RunRepArg1, request.RunRepMode); break;
    case 5: PrMyyjaRaportti(); break;
    case 6: PrTuoteryhmamyyntiRaportti(request.RunRepArg1, request.RunRepMode); break;
    }
}

void TMdiMain::PrMyyjaRaportti()
{
    m_context->messages().information(this, QStringLiteral("Myyjäraportti valmistuu piakkoin!"));
}

// Validates both numbers, then opens the receipt page from the journal copy when asked and offline
// selling exists, otherwise from the main database.
QWidget *TMdiMain::PrKassaKuitti(const QString &till, const QString &receiptNumber, bool fromJournal)
{
    auto &c = *m_context;
    bool tillOk = false;
    const int tillNumber = till.trimmed().toInt(&tillOk);
    const int number = receiptNumber.trimmed().toInt();
    // A request whose number is no receipt number is said, not shown as a receipt "-1".
    if (!tillOk || !till::TMdiCPrKassaKuitti::IsReceiptNumber(receiptNumber)) {
        c.messages().information(this, c.Translate(QStringLiteral("MdiCPrKassaKuitti.C01"), till::TMdiCPrKassaKuitti::NotANumberText()));
        return nullptr;
    }
    QWidget *preview = nullptr;
    c.guarded(this, [&] {
        // A receipt kept in the till's journal is printed from there, saying that it waits.
        const bool waiting = fromJournal && c.offlineSelling;
        store::Database &db = waiting ? c.offlineSelling->journal().db() : c.database();
        preview = OpenReport(
            db,
            [company = companyLines(), tillNumber, number, waiting](store::Database &on, const reports::Translator &translate) {
                return till::PageReceipt(on, company, tillNumber, number, translate, waiting);
            },
            false);
    });
    if (preview) {
        // The preview opens maximised, which Qt would pass on to the windows after it: when it
        // closes, the active window goes back to its own size.
        connect(preview, &QObject::destroyed, this, [this] {
            // Deferred to the next event loop turn, when the preview's subwindow has gone and
            // another child is active.
            QTimer::singleShot(0, this, [this] {
                if (QMdiSubWindow *active = m_mdi->activeSubWindow(); active && active->isMaximized())
                    active->showNormal();
            });
        });
    }
    return preview;
}

// When the preview is destroyed, its report number is appended to finishedReports; the keeper,
// parented to the preview, keeps the report's rows while it lives.
void TMdiMain::noteFinishedWhenClosed(QWidget *preview, const QString &reportNumber)
{
    if (!preview)
        return;
    // The context outlives every window, which all end before it.
    shell::WorkstationContext *c = m_context.get();
    // The raw context pointer is captured because the context outlives every preview.
    connect(preview, &QObject::destroyed, this, [c, reportNumber] { c->finishedReports.append(reportNumber); });
    // Until then its rows stay, however long it is open.
    new reports::ShownReportKeeper([c]() -> store::Database & { return c->database(); }, reportNumber, preview);
}

reports::CompanyLines TMdiMain::companyLines() const
{
    return {m_context->settings.Defaults.CompanyNameRow1, m_context->settings.Defaults.CompanyNameRow2};
}

QWidget *TMdiMain::PrKassaRaportti(const QString &reportNumber)
{
    auto &c = *m_context;
    QWidget *preview = nullptr;
    preview = OpenReport(
        c.database(),
        [company = companyLines(), reportNumber](store::Database &on, const reports::Translator &translate) {
            return reports::CashReportLayout(on, company, reportNumber, translate);
        },
        true);
    noteFinishedWhenClosed(preview, reportNumber);
    return preview;
}

QWidget *TMdiMain::PrTuotemyyntiRaportti(const QString &reportNumber, int mode)
{
    auto &c = *m_context;
    QWidget *preview = nullptr;
    preview = OpenReport(
        c.database(),
        [company = companyLines(), reportNumber, mode](store::Database &on, const reports::Translator &translate) {
            return reports::SalesLayout(on, company, reportNumber, mode, translate);
        },
        true);
    noteFinishedWhenClosed(preview, reportNumber);
    return preview;
}

QWidget *TMdiMain::PrTuoteryhmamyyntiRaportti(const QString &reportNumber, int mode)
{
    // Group sales use the product sales path; only the mode differs.
    return PrTuotemyyntiRaportti(reportNumber, mode);
}

QWidget *TMdiMain::mnuRapTuoteClick()
{
    return OpenReport(
        m_context->database(),
        [company = companyLines()](store::Database &on, const reports::Translator &translate) { return reports::ProductListing(on, company, translate); },
        true);
}

QWidget *TMdiMain::mnuRapAlvClick()
{
    return OpenReport(
        m_context->database(),
        [company = companyLines()](store::Database &on, const reports::Translator &translate) { return reports::VatListing(on, company, translate); },
        true);
}

// Cascades 20 px from the active child, for example from (40,40) to (60,60), then shrinks the
// child to the viewport and clamps it inside. In a 500 px wide viewport, a 300 px child gets x at
// most 200.
void TMdiMain::PositionChild(QMdiSubWindow *child)
{
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    QPoint at(0, 0);
    if (m_mdi->subWindowList().size() > 1 && active && active != child)
        at = active->pos() + QPoint(20, 20);
    // A window cascaded past the frame's edge would hide its buttons: it stays inside, made
    // smaller when the frame is smaller than the window.
    const QSize room = m_mdi->viewport()->size();
    if (room.isValid() && !room.isEmpty()) {
        child->resize(child->size().boundedTo(room));
        at.setX(std::clamp(at.x(), 0, std::max(0, room.width() - child->width())));
        at.setY(std::clamp(at.y(), 0, std::max(0, room.height() - child->height())));
    }
    child->move(at);
}

void TMdiMain::RestoreRequest()
{
    // A minimised frame is restored maximised, its normal state.
    if (isMinimized())
        showMaximized();
    show();
    raise();
    activateWindow();
}

void TMdiMain::StartSibling(const QString &title, const QString &program)
{
    // True means a running sibling with that title was asked to restore, so nothing is started.
    if (SiblingLink::RequestRestore(QStringLiteral("TMdiMain"), title))
        return;
    // The sibling programs are installed beside this one (an installed workstation keeps its
    // data in another folder than its programs).
    const QString path = QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(program)).absoluteFilePath();
    if (!QProcess::startDetached(path, {}))
        m_context->messages().information(this, m_context->Translate(QStringLiteral("MdiMain.C11"), QStringLiteral("Ohjelman %1 käynnistys ei onnistu.")).arg(program));
}

// Runs once; the children go first, then the login, the message client and the database.
void TMdiMain::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The windows end first, while the context they write to lives: a shut-down order or a
    // destroyed main window closes them as the user would, and then they are gone.
    QList<QPointer<QMdiSubWindow>> children;
    for (QMdiSubWindow *child : m_mdi->subWindowList())
        children.append(child);
    // Children that refused to close are deleted too in the loop below.
    m_mdi->closeAllSubWindows();
    // Closed windows are only marked for deletion: they go now, not after the context.
    for (const QPointer<QMdiSubWindow> &child : std::as_const(children))
        delete child.data();
    m_login.reset();
    m_context->messageClient().close();
    if (m_context->hasDatabase())
        m_context->database().close();
}

// Alt+key aimed at the focused widget of the active child goes to that child's mnemonic first.
// ShortcutOverride is accepted but not consumed, which keeps menu shortcuts from taking the key
// and lets the KeyPress follow; the KeyPress is then consumed.
bool TMdiMain::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && m_mdi) {
        auto *key = static_cast<QKeyEvent *>(event);
        QMdiSubWindow *active = m_mdi->activeSubWindow();
        auto *child = active ? qobject_cast<shell::ChildWindow *>(active->widget()) : nullptr;
        auto *focus = QApplication::focusWidget();
        if (key->modifiers() == Qt::AltModifier && child && focus && child->isAncestorOf(focus) && watched == focus
            && child->mnemonic(key->key(), type == QEvent::KeyPress)) {
            event->accept();
            return type == QEvent::KeyPress;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMdiMain::closeEvent(QCloseEvent *event)
{
    // Each child may refuse; if any remains, the frame stays open and shutDown is not run.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore(); // a child window refused to close
        return;
    }
    shutDown();
    event->accept();
}

} // namespace vadov::app

#pragma once

#include "siblinglink.h"

#include "shell/context.h"
#include "shell/login.h"
#include "reports/listings.h"
#include "reports/reportwritejob.h"
#include "shell/windowtable.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace vadov::app {

// The frame of the workstation: menus, tool bar, status line and the child windows.
class TMdiMain : public QMainWindow, public shell::ChildHost {
    Q_OBJECT

public:
    explicit TMdiMain(std::unique_ptr<shell::WorkstationContext> context, QWidget *parent = nullptr);

    // Runs on the log-in module as soon as the start-up has made it (tests answer its dialogs).
    std::function<void(shell::TDMCLogin &)> configureLogin;
    ~TMdiMain() override;

    // The start-up sequence: database, log-in, company header. False when the program must
    // end (the reason has been shown).
    bool FormCreate();

    shell::WorkstationContext &context() { return *m_context; }
    shell::TDMCLogin *login() { return m_login.get(); }
    QMdiArea *mdiArea() const { return m_mdi; }

    // How each kind of child window is made: every feature's windows are registered at
    // construction; a kind without a factory opens nothing.
    shell::WindowRegistry &windows() { return m_windows; }
    // Opens a window of the kind, or brings the open one to the front for a single window.
    // Windows behind the log-in open nothing before it.
    QWidget *OpenChild(shell::ChildKind kind) override;
    void PositionChild(QMdiSubWindow *child);

    void ValikkoOnOff(bool on);
    // The product register and the VAT codes in a report preview.
    QWidget *mnuRapTuoteClick();
    QWidget *mnuRapAlvClick();
    // A report preview as a maximised child window.
    QWidget *OpenReport(store::Database &db, reports::LayoutMaker make, bool exports);
    // Serves the report request the report timer fired for.
    void TimerRunRepTimer();
    QWidget *PrKassaKuitti(const QString &till, const QString &receiptNumber, bool fromJournal = false);
    QWidget *PrKassaRaportti(const QString &reportNumber);
    // Product and product-group sales differ only by the rows their report number holds.
    QWidget *PrTuotemyyntiRaportti(const QString &reportNumber, int mode);
    QWidget *PrTuoteryhmamyyntiRaportti(const QString &reportNumber, int mode);
    void PrMyyjaRaportti();
    // The log-in item and the menus as the context's log-in state says.
    void showLoginState();
    void UpdateMenuItems();
    void mnuLoginClick();
    void LogIn();
    void RestoreRequest();
    void StartSibling(const QString &title, const QString &program);

    // Menu items and tool-bar buttons by their names.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QLabel *versionPanel() const { return m_versionPanel; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QString &hint);
    QMenu *addMenu(const char *name, const QString &caption, const QString &hint);
    void buildMenus();
    reports::CompanyLines companyLines() const;
    // A work-table report whose preview closes is done with: the next build removes it.
    void noteFinishedWhenClosed(QWidget *preview, const QString &reportNumber);
    void addWindowItems(QMenu *menu);
    void buildToolBar();
    void fillWindowMenu();
    void shutDown();
    // On a server database: the till's journal and copy, kept in the background.
    void startOfflineSelling();
    // The till's copy of a server database, made while it answered, is there to start on.
    bool tillCopyExists() const;

    std::unique_ptr<shell::WorkstationContext> m_context;
    std::unique_ptr<shell::TDMCLogin> m_login;
    shell::WindowRegistry m_windows;
    SiblingLink m_siblings;
    QMdiArea *m_mdi;
    QLabel *m_versionPanel;
    QLabel *m_journalPanel;
    QMenu *m_windowMenu = nullptr;
    bool m_shutDown = false;
};

} // namespace vadov::app

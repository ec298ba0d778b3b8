#pragma once

#include "context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vadov::shell {

// The frame of every child window. A window builds its controls in its constructor and then
// calls FormCreate, which translates it; the first time it is shown it takes the place it had
// when it was last closed (PoWin.ini, by its class name). Closing runs the window's FormClose
// once, while the workstation context lives, and keeps its place for the next time. Nothing
// is written from a destructor.
class ChildWindow : public QWidget {
    Q_OBJECT

public:
    ChildWindow(WorkstationContext &context, const QString &className, QWidget *parent = nullptr);
    ~ChildWindow() override;

    WorkstationContext &context() const { return m_context; }
    const QString &className() const { return m_className; }

    // Closes the window the one way there is: its frame in the main window, or itself.
    void closeWindow();

    // Alt and a letter inside the window: its own controls come before the main window's
    // menus. True when the window has a control for the letter; with `activate` the control
    // acts (a button is pressed, a label's field gets the focus; several with one letter
    // take the focus in turn).
    bool mnemonic(int key, bool activate);
    // Where one letter belongs to several of the window's controls, `owner` takes it whenever
    // it is visible and enabled: the control a person means by that letter in that place.
    // The others keep the letter only while the owner is not there.
    void giveLetter(QChar letter, QWidget *owner) { m_letterOwners.insert(letter.toUpper(), owner); }

protected:
    // Translates the window, under the given application name's texts; the end of every child
    // window's constructor.
    void FormCreate(const QString &application = WorkstationContext::kWindowTexts);
    // What the window keeps when it closes (settings it writes); runs once.
    virtual void FormClose() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void savePlacement();

    WorkstationContext &m_context;
    const QString m_className;
    bool m_placementRestored = false;
    bool m_closed = false;
    QHash<QChar, QPointer<QWidget>> m_letterOwners;
};

// The child window a control sits in; none for a control outside one.
ChildWindow *WindowOf(const QWidget *widget);
// A program text said about a control, in its window's language; the Finnish text as it is
// outside a window.
QString TextFor(const QWidget *widget, const QString &key, const QString &finnish);

} // namespace vadov::shell

#pragma once

#include "context.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>

namespace vadov::shell {

// One child window of the main window as its menu shows it.
struct WindowEntry {
    ChildKind kind;
    const char *menu;   // object name of the menu the item stands in
    const char *item;   // object name of the menu item
    QString caption;
    QString hint;
    bool separatorBefore = false;
};

// Every child window in the order of its menu.
const QList<WindowEntry> &WindowEntries();
const WindowEntry *FindWindowEntry(ChildKind kind);

using ChildFactory = std::function<QWidget *(WorkstationContext &)>;

// How each kind of window is made. Each feature registers its own windows; a kind without a
// factory opens nothing. A single window is brought to the front when asked for again.
class WindowRegistry {
public:
    void add(ChildKind kind, ChildFactory factory, bool single = false);
    const ChildFactory *factory(ChildKind kind) const;
    bool single(ChildKind kind) const;

private:
    struct Registered {
        ChildFactory factory;
        bool single = false;
    };
    std::map<ChildKind, Registered> m_windows;
};

// The windows of the shell itself (the language window).
void RegisterWindows(WindowRegistry &registry);

} // namespace vadov::shell

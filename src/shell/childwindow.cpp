/*
 * Provides the base of every child window. At creation it translates the window and names its
 * controls by their labels. It restores and saves the MDI frame's placement in PoWin.ini under the
 * class name, and runs FormClose once, on the first close. It resolves Alt-letter mnemonics among
 * the window's buttons, labelled fields and tab pages. WindowOf and TextFor find a control's
 * enclosing window, so its texts can be translated in that window's language.
 */
#include "childwindow.h"

#include "leavingrule.h"

#include "formrows.h"

#include "core/windowplacement.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QTabBar>
#include <QDir>
#include <QMdiSubWindow>

namespace vadov::shell {

namespace {

WindowPlacementFile placements(const WorkstationContext &context)
{
    return WindowPlacementFile(QDir(context.programDir).filePath(QStringLiteral("PoWin.ini")));
}

} // namespace

ChildWindow::ChildWindow(WorkstationContext &context, const QString &className, QWidget *parent)
    : QWidget(parent), m_context(context), m_className(className)
{
}

ChildWindow::~ChildWindow()
{
    // The window below is gone already; the focus leaving its fields as it closes runs nothing.
    StopLeavingRules(this);
}

void ChildWindow::FormCreate(const QString &application)
{
    m_context.TranslateWindow(this, application);
    NameControlsByLabels(this);
}

void ChildWindow::closeWindow()
{
    // Closing the frame rather than the widget removes the subframe from the MDI area as well.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

namespace {

// The letter after a single "&" of a caption, upper-cased; none without one.
QChar mnemonicOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // A doubled ampersand is skipped by this step and the loop's, e.g. "A&&B" has no mnemonic
        // and "&&&X" gives X.
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toUpper();
        ++i; // "&&" is an ampersand
    }
    return {};
}

} // namespace

bool ChildWindow::mnemonic(int key, bool activate)
{
    // Only keys in the 16-bit range map to one QChar; those, and any that are not letters or
    // digits, have no mnemonic.
    if (key <= 0 || key > 0xFFFF)
        return false;
    const QChar letter = QChar(char16_t(key)).toUpper();
    if (!letter.isLetterOrNumber())
        return false;
    // A button, a label's field, or a page of a notebook (its tab).
    struct Target {
        QWidget *widget;
        int tab = -1;
    };
    QList<Target> targets;
    for (QWidget *w : findChildren<QWidget *>()) {
        // Hidden or disabled controls, and labels whose buddy is disabled, take no letter.
        if (!w->isVisibleTo(this) || !w->isEnabled())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && mnemonicOf(button->text()) == letter)
            targets.append({button});
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy() && label->buddy()->isEnabled()
                 && mnemonicOf(label->text()) == letter)
            targets.append({label});
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabEnabled(i) && mnemonicOf(tabs->tabText(i)) == letter)
                    targets.append({tabs, i});
            }
        }
    }
    if (targets.isEmpty())
        return false;
    // An owner set by giveLetter narrows the choice to itself only when it is among the
    // candidates; a deleted owner reads as null through the QPointer.
    if (const QWidget *owner = m_letterOwners.value(letter); owner && targets.size() > 1) {
        for (const Target &t : std::as_const(targets)) {
            if (t.widget == owner) {
                targets = {t};
                break;
            }
        }
    }
    // Without activate this only answers whether the letter is in use.
    if (!activate)
        return true;
    const auto focusOf = [](const Target &t) -> QWidget * {
        auto *label = qobject_cast<QLabel *>(t.widget);
        return label ? label->buddy() : t.widget;
    };
    if (targets.size() == 1) {
        const Target &t = targets.first();
        if (t.tab >= 0) {
            static_cast<QTabBar *>(t.widget)->setCurrentIndex(t.tab);
        } else if (auto *button = qobject_cast<QAbstractButton *>(t.widget)) {
            button->setFocus(Qt::ShortcutFocusReason);
            // A single button gets a visible click, not just the focus.
            button->animateClick();
        } else {
            focusOf(t)->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    // One letter, several controls: the focus goes round them, as the toolkit does.
    qsizetype next = 0;
    // The candidate after the focused one is taken, wrapping round; e.g. with three candidates and
    // the second focused, the third gets the focus. A tab counts as focused only while its page is
    // current.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (focusOf(targets[i])->hasFocus() && (targets[i].tab < 0 || static_cast<QTabBar *>(targets[i].widget)->currentIndex() == targets[i].tab))
            next = (i + 1) % targets.size();
    }
    const Target &t = targets[next];
    if (t.tab >= 0)
        static_cast<QTabBar *>(t.widget)->setCurrentIndex(t.tab);
    focusOf(t)->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void ChildWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placementRestored)
        return;
    m_placementRestored = true;
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Placement is restored once, on the first show, and only for a window inside a frame that has
    // a saved entry.
    const auto placement = placements(m_context).load(m_className);
    if (!frame || !placement)
        return;
    frame->setGeometry(placement->Geometry);
    if (placement->Maximized)
        frame->showMaximized();
}

void ChildWindow::savePlacement()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    WindowPlacement placement;
    // A maximized or minimized frame stores its normal geometry, so a restore still has a usable
    // size, along with the maximized flag.
    placement.Geometry = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    placement.Maximized = frame->isMaximized();
    placements(m_context).save(m_className, placement);
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    // Repeated close events run FormClose and the save only once.
    if (!m_closed) {
        m_closed = true;
        FormClose();
        savePlacement();
    }
    QWidget::closeEvent(event);
}

ChildWindow *WindowOf(const QWidget *widget)
{
    // Walks up through the parents, starting with the control itself.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<const ChildWindow *>(w))
            return const_cast<ChildWindow *>(window);
    }
    return nullptr;
}

QString TextFor(const QWidget *widget, const QString &key, const QString &finnish)
{
    ChildWindow *window = WindowOf(widget);
    return window ? window->context().Translate(key, finnish) : finnish;
}

} // namespace vadov::shell

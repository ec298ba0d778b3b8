/*
 * Keeps a control's two-part hint on the object and spreads it into the tool tip and status tip.
 * Reads and writes the caption of labels, buttons, group boxes and actions, and makes hinted push
 * buttons. AttachStatusLine puts an object, owned by the bar, in front of a window. It follows the
 * focus and the window's status-tip events and shows the nearest long hint.
 */
#include "hints.h"

#include <QPushButton>

#include <QAbstractButton>
#include <QApplication>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace vadov::shell {

QString ShortHint(const QString &hint)
{
    // Only the first "|" splits. "Save|Saves the row" gives "Save" here and "Saves the row" from
    // LongHint; "|Help" gives an empty short part.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetHint(QObject *object, const QString &hint)
{
    object->setProperty("hint", hint);
    if (auto *action = qobject_cast<QAction *>(object)) {
        // An action with no short part still gets a tool tip: its caption without the mnemonic, so
        // "&Open" shows "Open".
        action->setToolTip(ShortHint(hint).isEmpty() ? Caption(action).remove(QLatin1Char('&')) : ShortHint(hint));
        action->setStatusTip(LongHint(hint));
    } else if (auto *widget = qobject_cast<QWidget *>(object)) {
        widget->setToolTip(ShortHint(hint));
        widget->setStatusTip(LongHint(hint));
    }
}

QString Hint(const QObject *object)
{
    return object->property("hint").toString();
}

QString Caption(const QObject *object)
{
    // The first matching type decides. Any other object yields an empty caption.
    if (auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(object))
        return group->title();
    if (auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    return QString();
}

void SetCaption(QObject *object, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        button->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(object))
        group->setTitle(caption);
    else if (auto *action = qobject_cast<QAction *>(object))
        action->setText(caption);
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so the button does not become the default when it takes the focus, and
    // Enter stays with the window's chosen default.
    b->setAutoDefault(false);
    SetHint(b, hint);
    return b;
}

namespace {

// Shows the hints of one window's controls in its status line.
class StatusLine : public QObject {
public:
    // Owned by the bar, so it lives as long as the bar does.
    StatusLine(QWidget *window, QStatusBar *bar) : QObject(bar), m_window(window), m_bar(bar)
    {
        window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && m_window->isAncestorOf(now))
                show(now);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The mouse's hint while it is over a control; the focused control's again when it leaves.
        if (watched == m_window && event->type() == QEvent::StatusTip) {
            const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
            QWidget *focused = QApplication::focusWidget();
            // A non-empty tip comes from the control under the mouse. The empty tip sent on
            // leaving it brings back the focused control's hint, or clears the line if the focus
            // is outside this window.
            if (!tip.isEmpty())
                m_bar->showMessage(tip);
            else if (focused && m_window->isAncestorOf(focused))
                show(focused);
            else
                m_bar->clearMessage();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show(QWidget *control)
    {
        // A part of a composite control (a date field's text) speaks for its owner.
        for (QWidget *w = control; w && w != m_window; w = w->parentWidget()) {
            if (!w->statusTip().isEmpty()) {
                m_bar->showMessage(w->statusTip());
                return;
            }
        }
        m_bar->clearMessage();
    }

    QWidget *m_window;
    QStatusBar *m_bar;
};

} // namespace

void AttachStatusLine(QWidget *window, QStatusBar *bar)
{
    new StatusLine(window, bar);
}

} // namespace vadov::shell

#include "defaultbutton.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vadov::shell {

namespace {

// Sees the Enter keys that the window's controls did not take (they travel up to the window).
class DefaultButtonFilter : public QObject {
public:
    explicit DefaultButtonFilter(QWidget *window) : QObject(window) { setObjectName(QStringLiteral("DefaultButtonFilter")); }
    QPointer<QPushButton> button;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == parent()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
                // A button with the focus is the one Enter means (a payment button reached
                // with Tab), not the window's default.
                auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
                QPushButton *target = focused && static_cast<QWidget *>(parent())->isAncestorOf(focused) ? focused
                                                                                                          : button.data();
                if (target && target->isEnabled() && target->isVisible()) {
                    target->click();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetDefaultButton(QWidget *window, QPushButton *button)
{
    auto *filter = window->findChild<DefaultButtonFilter *>(QStringLiteral("DefaultButtonFilter"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new DefaultButtonFilter(window);
        window->installEventFilter(filter);
    }
    if (filter->button)
        filter->button->setDefault(false);
    filter->button = button;
    if (button)
        button->setDefault(true);
}

} // namespace vadov::shell

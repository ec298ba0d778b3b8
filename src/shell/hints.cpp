#include "hints.h"

#include <QPushButton>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace vadov::shell {

QString ShortHint(const QString &hint)
{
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
    b->setAutoDefault(false);
    SetHint(b, hint);
    return b;
}

} // namespace vadov::shell

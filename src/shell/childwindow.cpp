#include "childwindow.h"

#include "core/windowplacement.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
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

void ChildWindow::FormCreate()
{
    m_context.TranslateWindow(this);
}

void ChildWindow::closeWindow()
{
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
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toUpper();
        ++i; // "&&" is an ampersand
    }
    return {};
}

} // namespace

bool ChildWindow::mnemonic(int key, bool activate)
{
    if (key <= 0 || key > 0xFFFF)
        return false;
    const QChar letter = QChar(char16_t(key)).toUpper();
    if (!letter.isLetterOrNumber())
        return false;
    QList<QWidget *> targets;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (!w->isVisibleTo(this) || !w->isEnabled())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && mnemonicOf(button->text()) == letter)
            targets.append(button);
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy() && label->buddy()->isEnabled()
                 && mnemonicOf(label->text()) == letter)
            targets.append(label);
    }
    if (targets.isEmpty())
        return false;
    if (!activate)
        return true;
    if (targets.size() == 1) {
        if (auto *button = qobject_cast<QAbstractButton *>(targets.first())) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->animateClick();
        } else {
            qobject_cast<QLabel *>(targets.first())->buddy()->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    // One letter, several controls: the focus goes round them, as the toolkit does.
    const auto focusOf = [](QWidget *w) {
        auto *label = qobject_cast<QLabel *>(w);
        return label ? label->buddy() : w;
    };
    qsizetype next = 0;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (focusOf(targets[i])->hasFocus())
            next = (i + 1) % targets.size();
    }
    focusOf(targets[next])->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void ChildWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placementRestored)
        return;
    m_placementRestored = true;
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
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
    placement.Geometry = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    placement.Maximized = frame->isMaximized();
    placements(m_context).save(m_className, placement);
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
        savePlacement();
    }
    QWidget::closeEvent(event);
}

} // namespace vadov::shell

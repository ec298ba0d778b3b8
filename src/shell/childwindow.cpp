#include "childwindow.h"

#include "core/windowplacement.h"

#include <QCloseEvent>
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

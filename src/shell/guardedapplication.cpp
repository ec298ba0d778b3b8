#include "guardedapplication.h"

#include "core/error.h"

#include <QMessageBox>

#include <exception>

namespace vadov::shell {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv), showError([](const QString &text) { QMessageBox::critical(activeWindow(), QString(), text); })
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        show(e.message());
    } catch (const std::exception &e) {
        show(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void GuardedApplication::show(const QString &text)
{
    // An error while the box of another is up is not shown again over it.
    if (m_showing)
        return;
    m_showing = true;
    try {
        showError(text);
    } catch (...) {
    }
    m_showing = false;
}

} // namespace vadov::shell

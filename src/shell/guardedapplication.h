#pragma once

#include <QApplication>

#include <functional>

namespace vadov::shell {

// The workstation's application: the last guard of the event loop. An error that a window's
// own guard did not catch (a database error in a handler, a value that could not be read) is
// shown in the error box, and the program goes on, instead of ending with the work of every
// open window.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);

    // Shows an error that reached the event loop; the plain error box until the workstation
    // sets its own (with the active window as the box's parent).
    std::function<void(const QString &text)> showError;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void show(const QString &text);
    bool m_showing = false;
};

} // namespace vadov::shell

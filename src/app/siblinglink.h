#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace vadov::app {

// The family's programs raise each other: each main window listens on a local socket named
// after its window class and caption (and the user, so that users do not reach each other's
// programs); a restore request sent there brings that program to the front.
class SiblingLink : public QObject {
    Q_OBJECT

public:
    static QString SocketName(const QString &windowClass, const QString &caption);
    static constexpr QLatin1StringView kRestoreRequest{"0x8059"};

    // Listens for restore requests to this program; `restore` is run for each.
    bool listen(const QString &windowClass, const QString &caption, std::function<void()> restore);

    // Sends the restore request to a running sibling; false when none answers.
    static bool RequestRestore(const QString &windowClass, const QString &caption, int timeoutMs = 1000);

private:
    QLocalServer m_server;
    std::function<void()> m_restore;
};

} // namespace vadov::app

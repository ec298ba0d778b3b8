#include "siblinglink.h"

#include "shell/sibling.h"

#include <QLocalSocket>

namespace vadov::app {

QString SiblingLink::SocketName(const QString &windowClass, const QString &caption)
{
    return shell::SiblingSocketName(windowClass, caption);
}

bool SiblingLink::listen(const QString &windowClass, const QString &caption, std::function<void()> restore)
{
    m_restore = std::move(restore);
    const QString name = SocketName(windowClass, caption);
    // Another copy of the program answers there: it keeps its socket (listening with access
    // options would put a new socket in its place).
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return false;
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name)) {
        // A socket left behind by a program that ended abnormally.
        QLocalServer::removeServer(name);
        if (!m_server.listen(name))
            return false;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    // Only the one request is understood; anything else is ignored.
                    const QByteArray line = socket->readLine(64).trimmed();
                    if (line == QByteArray(kRestoreRequest.data(), kRestoreRequest.size())) {
                        if (m_restore)
                            m_restore();
                        socket->write("1\n");
                        socket->flush();
                    }
                }
                if (socket->bytesAvailable() > 64)
                    socket->abort();
            });
        }
    });
    return true;
}

bool SiblingLink::RequestRestore(const QString &windowClass, const QString &caption, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketName(windowClass, caption));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QByteArray(kRestoreRequest.data(), kRestoreRequest.size()) + '\n');
    socket.flush();
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().trimmed() == "1";
}

} // namespace vadov::app

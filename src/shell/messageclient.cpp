/*
 * Keeps a TCP connection to a message server and exchanges line-based messages over it. An
 * outgoing message is "^"-separated text, enciphered with the settings' pass phrase,
 * Base64-encoded and ended by CR LF; incoming lines are decoded the same way. The plain "Login:"
 * prompt is the one exception, and it is answered with a logon message. The ping timer restarts on
 * connection and after every received line, so a ping goes out only after a quiet interval. A send
 * while disconnected starts a new connection and drops the message. Received lines can order a
 * shutdown through a signal or change the ping interval kept in the settings.
 */
#include "messageclient.h"

#include "core/brkapart.h"
#include "core/cipher.h"
#include "core/win1252.h"

#include <QTcpSocket>

namespace vadov::shell {

MessageClient::MessageClient(Settings &settings, SettingWriter writeSetting, QObject *parent)
    : QObject(parent), m_settings(settings), m_writeSetting(std::move(writeSetting))
{
    m_pingTimer.setObjectName(QStringLiteral("TimerPingTime"));
    m_pingTimer.setInterval(PingIntervalMs(m_settings.MessageSrv.PingTime));
    // The timer stops itself, pings and starts again, so pinging continues only while Use is set
    // and the interval is positive.
    connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        m_pingTimer.stop();
        if (!m_settings.MessageSrv.Use || m_pingTimer.interval() <= 0)
            return;
        SendPing();
        m_pingTimer.start();
    });
}

MessageClient::~MessageClient()
{
    close();
}

QString MessageClient::BuildMsg(const QString &type, const QString &recipient, const QString &sender, const QString &fourth,
                                const QString &fifth, const QString &payload)
{
    // Example: ("Ping", "-", "A", "-", "0", "Ping") gives "Ping^-^A^-^0^Ping^". The first five
    // fields are cut to 35 characters each; the payload is not cut.
    const QLatin1Char bar('^');
    return type.left(35) + bar + recipient.left(35) + bar + sender.left(35) + bar + fourth.left(35) + bar + fifth.left(35)
        + bar + payload + bar;
}

QByteArray MessageClient::encode(const QString &text) const
{
    return TextCipher(m_settings.Security.PassPhrase).encryptBytes(ToWin1252(text)).toBase64();
}

std::optional<QString> MessageClient::decode(const QByteArray &line) const
{
    // Any character outside Base64 makes decoding fail and gives nothing, as does an empty line.
    const auto bytes = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || line.isEmpty())
        return std::nullopt;
    return FromWin1252(TextCipher(m_settings.Security.PassPhrase).decryptBytes(*bytes));
}

bool MessageClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void MessageClient::ConnectMsgSrv()
{
    if (!m_settings.MessageSrv.Use)
        return;
    // Any earlier socket is dropped first, so only one socket is ever current.
    dropSocket();
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    m_discarding = false;
    connect(socket, &QTcpSocket::connected, this, [this] {
        RestartPingTimer();
        Q_EMIT connected();
    });
    // A socket that was already replaced still deletes itself, but it does not clear the newer
    // m_socket.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_socket == socket)
            m_socket = nullptr;
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        // A failed attempt: forget the socket; the next ping or send tries again.
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            if (m_socket == socket)
                m_socket = nullptr;
            socket->deleteLater();
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, &MessageClient::receiveLines);
    bool ok = false;
    const int port = m_settings.MessageSrv.ServerPort.toInt(&ok);
    // With a bad port the new socket stays unconnected in m_socket. isConnected() is then false,
    // and the next send replaces it.
    if (!ok || port <= 0 || port > 65535)
        return; // a start that fails is ignored without a message
    socket->connectToHost(m_settings.MessageSrv.ServerAddress, static_cast<quint16>(port));
}

void MessageClient::SendMsg(const QString &text)
{
    if (!m_settings.MessageSrv.Use)
        return;
    if (!isConnected()) {
        ConnectMsgSrv(); // the message itself is dropped, not queued
        return;
    }
    m_socket->write(encode(text) + "\r\n");
}

void MessageClient::SendLogon()
{
    SendMsg(BuildMsg(QStringLiteral("Moi"), QStringLiteral("-"), m_settings.MsgSenderName, QStringLiteral("-"),
                     QStringLiteral("0"), m_settings.MessageSrv.LogonToken));
}

void MessageClient::SendPing()
{
    SendMsg(BuildMsg(QStringLiteral("Ping"), QStringLiteral("-"), m_settings.MsgSenderName, QStringLiteral("-"),
                     QStringLiteral("0"), QStringLiteral("Ping")));
}

int MessageClient::PingIntervalMs(int seconds)
{
    // Example: 0 or a negative value gives 0, and the timer is never started; 30 gives 30000 ms,
    // capped at kMaxPingSeconds.
    return seconds <= 0 ? 0 : std::min(seconds, kMaxPingSeconds) * 1000;
}

void MessageClient::RestartPingTimer()
{
    m_pingTimer.stop();
    m_pingTimer.setInterval(PingIntervalMs(m_settings.MessageSrv.PingTime));
    if (m_settings.MessageSrv.Use && m_pingTimer.interval() > 0)
        m_pingTimer.start();
}

void MessageClient::close()
{
    m_pingTimer.stop();
    dropSocket();
}

void MessageClient::dropSocket()
{
    if (!m_socket)
        return;
    // The socket may be in the middle of one of its own handlers: it goes later.
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // Disconnecting from this object before abort keeps abort's own signals from reaching the
    // handlers above.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void MessageClient::receiveLines()
{
    // A handler of shutdownOrdered may drop the socket. The QPointer and the comparison with
    // m_socket end the loop once this socket is no longer current or no longer exists.
    QPointer<QTcpSocket> socket = qobject_cast<QTcpSocket *>(sender());
    while (socket && socket == m_socket) {
        if (!socket->canReadLine()) {
            // Outside input: a line that never ends is not buffered without limit.
            if (socket->bytesAvailable() > kMaxLine) {
                socket->read(socket->bytesAvailable());
                // After a discard, the next complete line is the tail of the over-long one, so it
                // is dropped as well.
                m_discarding = true;
            }
            return;
        }
        // A line longer than the limit comes back without its "\n" and is treated as a piece.
        QByteArray line = socket->readLine(kMaxLine + 2);
        const bool complete = line.endsWith('\n');
        if (m_discarding || !complete) {
            // The rest of an over-long line, or a piece of one.
            m_discarding = !complete;
            continue;
        }
        handleLine(std::move(line));
    }
}

void MessageClient::handleLine(QByteArray line)
{
    if (line.endsWith("\r\n"))
        line.chop(2);
    else if (line.endsWith('\n'))
        line.chop(1);
    // The prompt is plain text, so it is answered before any decoding is tried.
    if (line == "Login:") {
        SendLogon();
        RestartPingTimer();
        return;
    }
    const auto text = decode(line);
    if (text) {
        // A deciphered line is text; control characters mean it was not meant for us.
        const bool clean = std::none_of(text->cbegin(), text->cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
        const QStringList pieces = BreakApart(*text, QStringLiteral("^"), true);
        // A line that has control characters or fewer than six fields is ignored, but it still
        // restarts the ping timer below.
        if (clean && pieces.size() >= 6) {
            const QString &type = pieces[0];
            const QString &first = pieces[5];
            if ((type == QLatin1String("Backup") && first == QLatin1String("Shutdown User"))
                || (type == QLatin1String("Server") && first == QLatin1String("Shutdown All Force"))) {
                Q_EMIT shutdownOrdered();
                // A shutdown order returns without restarting the ping timer.
                return;
            }
            if (type == QLatin1String("Ping")) {
                bool ok = false;
                // When the seventh field is missing, the number does not parse and the current
                // interval is kept, so nothing is written.
                const int interval = pieces.value(6).toInt(&ok);
                // What the timer can hold is what is kept for the next start.
                const int value = ok && interval > 0 ? std::min(interval, kMaxPingSeconds)
                                                     : m_settings.MessageSrv.PingTime;
                // Example: with PingTime 60, a ping carrying 45 stores and writes 45, and the
                // restart below already uses 45 seconds.
                if (value > 0 && value != m_settings.MessageSrv.PingTime) {
                    m_settings.MessageSrv.PingTime = value;
                    if (m_writeSetting)
                        m_writeSetting(QStringLiteral("MessageSrv"), QStringLiteral("PingTime"), QString::number(value));
                }
            }
        }
    }
    // Every other line, even one that could not be decoded, pushes the next ping back by a full
    // interval.
    RestartPingTimer();
}

} // namespace vadov::shell

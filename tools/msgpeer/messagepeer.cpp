/*
 * Runs a TCP server on the local host that greets each workstation with "Login:", reads
 * CRLF-terminated lines, deciphers them with the passphrase, splits them at '^', records them and
 * signals each one. Outgoing messages are joined with '^', given a final '^', enciphered and
 * written to every connected client. Lines of type "Lip" drive a small state: START clears the
 * receipt buffer, lines after it are collected, and END renders them with RenderEscPos and records
 * the receipt. The client list, the message list and the receipt buffer are kept for the life of
 * the peer.
 */
#include "messagepeer.h"

#include "core/brkapart.h"
#include "core/cipher.h"
#include "core/win1252.h"

QString MessagePeer::Message::payload() const
{
    // Skips the five header fields and drops an empty last piece, as a final '^' leaves; e.g.
    // {"Ping","-","MsgSrv","-","0","Ping","30",""} gives "Ping^30".
    QStringList rest = pieces.mid(5);
    if (!rest.isEmpty() && rest.last().isEmpty())
        rest.removeLast();
    return rest.join(QLatin1Char('^'));
}

MessagePeer::MessagePeer(const QString &passPhrase, QObject *parent) : QObject(parent), m_passPhrase(passPhrase)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            // Counts every connection ever accepted and is never lowered, unlike m_clients.
            ++m_connections;
            m_clients.append(client);
            connect(client, &QTcpSocket::readyRead, this, [this, client] {
                // Only whole lines are handled; a partial line stays buffered until more data
                // arrives.
                while (client->canReadLine())
                    handleLine(client->readLine());
            });
            connect(client, &QTcpSocket::disconnected, this, [this, client] {
                // Removed before deletion so later sends no longer write to this socket.
                m_clients.removeAll(client);
                client->deleteLater();
            });
            // The greeting goes out unenciphered, the same bytes sendLogin writes.
            client->write("Login:\r\n");
        }
    });
}

MessagePeer::~MessagePeer()
{
    // The sockets would report their closing to a peer half gone.
    for (QTcpSocket *client : std::as_const(m_clients))
        client->disconnect(this);
    m_server.close();
}

bool MessagePeer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

bool MessagePeer::hasClient() const
{
    return !m_clients.isEmpty();
}

// Aborts without waiting for pending writes; the cleared list makes sends go nowhere until a
// workstation connects again.
void MessagePeer::dropClients()
{
    for (QTcpSocket *client : std::as_const(m_clients))
        client->abort();
    m_clients.clear();
}

QList<MessagePeer::Message> MessagePeer::messagesOfType(const QString &type) const
{
    QList<Message> found;
    for (const Message &m : m_messages)
        if (m.type() == type)
            found.append(m);
    return found;
}

QString MessagePeer::encipher(const QString &text) const
{
    return vadov::TextCipher(m_passPhrase).EncryptPwd(text);
}

QString MessagePeer::decipher(const QByteArray &line) const
{
    // The line is base64-decoded, deciphered, and the bytes are then read as Windows-1252.
    return vadov::FromWin1252(vadov::TextCipher(m_passPhrase).decryptBytes(QByteArray::fromBase64(line)));
}

void MessagePeer::send(const QStringList &pieces)
{
    // E.g. {"Ping","-","MsgSrv","-","0","Ping"} becomes "Ping^-^MsgSrv^-^0^Ping^", which is
    // enciphered, converted to Latin-1 and given CRLF.
    sendRaw(encipher(pieces.join(QLatin1Char('^')) + QLatin1Char('^')).toLatin1() + "\r\n");
}

void MessagePeer::sendRaw(const QByteArray &bytes)
{
    // With no clients nothing is written and nothing is reported.
    for (QTcpSocket *client : std::as_const(m_clients)) {
        client->write(bytes);
        client->flush();
    }
}

void MessagePeer::handleLine(QByteArray line)
{
    // readLine keeps the terminator; only a CRLF pair is stripped here.
    if (line.endsWith("\r\n"))
        line.chop(2);
    Message message;
    message.text = decipher(line);
    message.pieces = vadov::BreakApart(message.text, QStringLiteral("^"), true);
    // Every line is recorded and signalled before the type check, whatever it holds.
    m_messages.append(message);
    Q_EMIT messageReceived(message);

    if (message.type() != QLatin1String("Lip"))
        return;
    // A print node: lines come as "text LF ^Print^selector^"; START and END frame a receipt.
    const QString first = message.pieces.value(5);
    if (first == QLatin1String("START")) {
        m_inReceipt = true;
        m_printing.clear();
    } else if (first == QLatin1String("END")) {
        // An END without a START yields no receipt.
        if (m_inReceipt) {
            const QString text = RenderEscPos(m_printing);
            m_printed.append(text);
            Q_EMIT receiptPrinted(text);
        }
        m_inReceipt = false;
    } else if (m_inReceipt) {
        m_printing.append(first);
    }
}

QString MessagePeer::RenderEscPos(const QStringList &lines)
{
    // Double height is shown as **text**; the feed and cut as a cut line.
    QString out;
    // The state starts off on each call, so each receipt renders on its own; lines are joined with
    // no separator.
    bool doubleHeight = false;
    for (const QString &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = line.at(i).unicode();
            // Byte 27 then '@' clears the state and consumes two characters without writing "**".
            if (c == 27 && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('@')) {
                doubleHeight = false; // initialise
                ++i;
            } else if (c == 29 && i + 2 < line.size() && line.at(i + 1) == QLatin1Char('!')) {
                const bool on = line.at(i + 2).unicode() & 0x01;
                if (on != doubleHeight)
                    out += QStringLiteral("**");
                doubleHeight = on;
                i += 2;
            } else if (c == 29 && i + 3 < line.size() && line.mid(i + 1, 2) == QLatin1String("VB")) {
                out += QStringLiteral("\n\n\n-------------- cut --------------\n");
                i += 3;
            } else {
                // Anything else, including line breaks inside a line, is copied as is.
                out += QChar(c);
            }
        }
    }
    return out;
}

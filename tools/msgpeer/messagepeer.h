#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A small message server for tests and for trying the workstation by hand: it accepts
// workstations, asks them to log on ("Login:"), deciphers every line, can send pings, new
// ping intervals and shut-down orders, and as a print node turns the "Lip" lines of a
// receipt back into printer text.
class MessagePeer : public QObject {
    Q_OBJECT

public:
    struct Message {
        QStringList pieces; // type, recipient, sender, fourth, fifth, payload pieces…
        QString text;       // the whole deciphered text
        QString type() const { return pieces.value(0); }
        QString recipient() const { return pieces.value(1); }
        QString sender() const { return pieces.value(2); }
        // The payload as sent: everything after the fifth field, without the final "^".
        QString payload() const;
    };

    explicit MessagePeer(const QString &passPhrase, QObject *parent = nullptr);
    ~MessagePeer() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    bool hasClient() const;
    // Drops every connected workstation (the server going away for a moment).
    void dropClients();
    void stopListening() { m_server.close(); }

    const QList<Message> &messages() const { return m_messages; }
    QList<Message> messagesOfType(const QString &type) const;
    // Receipts printed so far, as printer text.
    const QStringList &printedReceipts() const { return m_printed; }

    // To every connected workstation.
    void send(const QStringList &pieces);
    void sendRaw(const QByteArray &bytes);
    void sendLogin() { sendRaw("Login:\r\n"); }

    QString encipher(const QString &text) const;
    QString decipher(const QByteArray &line) const;

    // Printer text of the payload lines of one receipt (between START and END).
    static QString RenderEscPos(const QStringList &lines);

Q_SIGNALS:
    void messageReceived(const MessagePeer::Message &message);
    void receiptPrinted(const QString &text);

private:
    void handleLine(QByteArray line);

    QString m_passPhrase;
    QTcpServer m_server;
    QList<QTcpSocket *> m_clients;
    QList<Message> m_messages;
    QStringList m_printing; // lines of the receipt being printed
    bool m_inReceipt = false;
    QStringList m_printed;
    int m_connections = 0;
};

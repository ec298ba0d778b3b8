#pragma once

#include <limits>

#include "core/settings.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace vadov::shell {

// The workstation's line to the facility's message server: one enciphered line per message,
// a log-on when the server asks, pings after a quiet interval, shut-down orders and new ping
// intervals from the server. Active only when the settings say so.
//
// A message is six "^"-terminated fields: type, recipient, sender, two fixed fields and the
// payload; the text is enciphered as Windows-1252 bytes and sent as Base64 + CR LF. The
// server's "Login:" comes in plain text.
class MessageClient : public QObject {
    Q_OBJECT

public:
    // `writeSetting` stores a changed setting in the settings file.
    using SettingWriter = std::function<void(const QString &section, const QString &key, const QString &value)>;

    MessageClient(Settings &settings, SettingWriter writeSetting, QObject *parent = nullptr);
    ~MessageClient() override;

    static QString BuildMsg(const QString &type, const QString &recipient, const QString &sender, const QString &fourth,
                            const QString &fifth, const QString &payload);
    // The Base64 line of a message text (without CR LF), and the reverse; the reverse gives
    // nothing for a line that is not Base64.
    QByteArray encode(const QString &text) const;
    std::optional<QString> decode(const QByteArray &line) const;

    // Sends one built message when connected; otherwise starts connecting and drops it.
    void SendMsg(const QString &text);
    void ConnectMsgSrv();
    void SendLogon();
    void SendPing();
    void RestartPingTimer();
    // The ping timer's interval for an interval in seconds, at most what a timer holds; 0 for
    // an interval of 0 or below, which sends no pings at all.
    static constexpr int kMaxPingSeconds = std::numeric_limits<int>::max() / 1000;
    static int PingIntervalMs(int seconds);
    // Closes the connection (the main window closing).
    void close();

    bool isConnected() const;
    QTimer &TimerPingTime() { return m_pingTimer; }

    // Longest line taken from the server; a longer one is dropped unread.
    static constexpr qsizetype kMaxLine = 8192;

Q_SIGNALS:
    // The server ordered the program to end.
    void shutdownOrdered();
    void connected();

private:
    void receiveLines();
    void dropSocket();
    void handleLine(QByteArray line);

    Settings &m_settings;
    SettingWriter m_writeSetting;
    QPointer<QTcpSocket> m_socket;
    QTimer m_pingTimer;
    bool m_discarding = false; // inside an over-long line
};

} // namespace vadov::shell

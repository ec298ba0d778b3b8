// vadov-msgpeer: a message server to try a workstation with by hand.
//   vadov-msgpeer [--port N] [--passphrase TEXT]
// Prints every message it receives and every receipt it prints. Commands on standard input:
//   login | ping | interval N | shutdown-user | shutdown-all | quit
#include "messagepeer.h"

#include "core/settings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults that the options below may override.
    quint16 port = 40201;
    QString phrase = vadov::BuiltInPassPhrase();
    // Options are read in pairs, so an option with no value after it is ignored; e.g. "--port 5000
    // --passphrase x" sets the port at i=1 and the phrase at i=3. A port that isn't a number gives
    // 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--port"))
            port = static_cast<quint16>(args[i + 1].toUInt());
        else if (args[i] == QLatin1String("--passphrase"))
            phrase = args[i + 1];
    }
    MessagePeer peer(phrase);
    QTextStream out(stdout);
    if (!peer.listen(port)) {
        QTextStream(stderr) << "vadov-msgpeer: cannot listen on port " << port << Qt::endl;
        return 1;
    }
    // Prints the server's real port, which differs from the requested one when 0 is asked for.
    out << "Listening on 127.0.0.1:" << peer.port() << Qt::endl;
    QObject::connect(&peer, &MessagePeer::messageReceived, [&](const MessagePeer::Message &m) {
        QString shown = m.text;
        // Characters below 0x20, such as line breaks left in the text, would otherwise split one
        // message over several output lines.
        for (QChar &c : shown)
            if (c.unicode() < 0x20)
                c = QChar(0x00B7); // control bytes shown as dots
        out << "<< " << shown << Qt::endl;
    });
    QObject::connect(&peer, &MessagePeer::receiptPrinted, [&](const QString &text) {
        out << "==== printed receipt ====\n" << text << "==== end ====" << Qt::endl;
    });
    // Watches standard input from the event loop, so typed commands and the sockets are served on
    // the same thread.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        // At most 255 bytes per read; a read holding several lines acts only on its first word.
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer - 1);
        // On end of input or an error the notifier is turned off so it stops firing; the server
        // keeps running.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        // Words are split on single spaces; value() yields an empty string for a missing word, so
        // a bare "interval" sends an empty seventh piece.
        const QStringList words = QString::fromLocal8Bit(buffer, n).trimmed().split(QLatin1Char(' '));
        const QString command = words.value(0);
        // Unknown commands are ignored without a message.
        if (command == QLatin1String("login"))
            peer.sendLogin();
        else if (command == QLatin1String("ping"))
            peer.send({"Ping", "-", "MsgSrv", "-", "0", "Ping"});
        else if (command == QLatin1String("interval"))
            peer.send({"Ping", "-", "MsgSrv", "-", "0", "Ping", words.value(1)});
        else if (command == QLatin1String("shutdown-user"))
            peer.send({"Backup", "-", "MsgSrv", "-", "0", "Shutdown User"});
        else if (command == QLatin1String("shutdown-all"))
            peer.send({"Server", "-", "MsgSrv", "-", "0", "Shutdown All Force"});
        else if (command == QLatin1String("quit"))
            QCoreApplication::quit();
    });
    return app.exec();
}

/*
 * Tests the message client against a MessagePeer listening on loopback. The Line fixture starts
 * the peer, puts its port, the pass phrase and the log-on token into Settings, and builds the
 * client with a writer that stores changed settings in an ini file in a temporary folder. A test
 * connects and then waits on the peer's list of received messages by type. Several tests have the
 * peer send a second log-in request after the line under test, because the client's second "Moi"
 * shows that the earlier line has been read. The cases cover the wire form, sender names, ping
 * timing, shutdown orders, reconnecting, malformed input and the switched-off state.
 */
#include "messagepeer.h"

#include "core/inifile.h"
#include "shell/messageclient.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vadov;
using namespace vadov::shell;

namespace {

// The peer and the client are both given this phrase, so each can read what the other enciphers.
const QString kPhrase = QStringLiteral("TestPassPhrase-0123456789.,;");

// A client and a peer talking over loopback, with the settings a test wants.
struct Line {
    QTemporaryDir dir;
    Settings settings;
    // Members are built in declaration order, so the peer exists before the constructor asks for
    // its port. The client is declared last and so is destroyed first.
    MessagePeer peer{kPhrase};
    std::unique_ptr<MessageClient> client;

    // adjust runs after the defaults are set and before the client is built, so the client starts
    // with the test's settings.
    explicit Line(const std::function<void(Settings &)> &adjust = {})
    {
        peer.listen();
        settings.Security.PassPhrase = kPhrase;
        settings.MessageSrv.Use = true;
        settings.MessageSrv.ServerAddress = "127.0.0.1";
        settings.MessageSrv.ServerPort = QString::number(peer.port());
        settings.MessageSrv.LogonToken = "ABCDE";
        settings.MsgSenderName = "Vadov1";
        if (adjust)
            adjust(settings);
        // The write-back rewrites the ini in dir, which lets newPingInterval read back what the
        // client stored.
        client = std::make_unique<MessageClient>(settings, [this](const QString &section, const QString &key, const QString &value) {
            SettingsFile(iniPath()).WriteIni(section, key, value);
        });
    }
    QString iniPath() const { return dir.filePath("Portela.ini"); }
    bool connect()
    {
        client->ConnectMsgSrv();
        // Waits up to 5 s for both sides: the client reports itself connected and the peer holds
        // its connection. A timeout returns false, which the callers' QVERIFY turns into a
        // failure.
        return QTest::qWaitFor([this] { return client->isConnected() && peer.hasClient(); }, 5000);
    }
    int count(const QString &type) const { return static_cast<int>(peer.messagesOfType(type).size()); }
};

} // namespace

class TstMessageClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wireFormOfABuiltMessage();
    void logsOnWhenAsked_data();
    void logsOnWhenAsked();
    void pingsAfterSilence();
    void newPingInterval_data();
    void newPingInterval();
    void shutDownOrders_data();
    void shutDownOrders();
    void dropsWhileDisconnectedAndReconnects();
    void ignoresGarbage();
    void offMeansNoConnection();
};

void TstMessageClient::wireFormOfABuiltMessage()
{
    QCOMPARE(MessageClient::BuildMsg("Moi", "-", "Vadov1", "-", "0", "ABCDE"), QStringLiteral("Moi^-^Vadov1^-^0^ABCDE^"));
    const QString recipient(40, 'R');
    const QString built = MessageClient::BuildMsg("Lip", recipient, "Vadov1", "-", "0", "a^b");
    // The 40-character recipient is cut to its first 35 characters.
    QCOMPARE(built.split('^').at(1), QString(35, 'R'));
    Line line;
    QVERIFY(line.connect());
    line.client->SendMsg(built);
    QTRY_COMPARE(line.count("Lip"), 1);
    const MessagePeer::Message m = line.peer.messagesOfType("Lip").first();
    QCOMPARE(m.recipient(), QString(35, 'R'));
    // The payload's "^" is sent as it is, so the peer splits "a^b" into pieces 5 and 6.
    QCOMPARE(m.pieces.mid(5, 2), (QStringList{"a", "b"})); // "^" in a payload makes extra pieces
    // Byte for byte: the known answer of the cipher for a log-on text.
    QCOMPARE(line.client->encode("Moi^-^Vadov1^-^0^ABCDE^"), QByteArray("Yma59RBEy+w9Fn3s+U/yw8vcAtklbDE="));
}

void TstMessageClient::logsOnWhenAsked_data()
{
    QTest::addColumn<QString>("senderNo");
    QTest::addColumn<int>("till");
    QTest::addColumn<QString>("sender");
    QTest::newRow("sender number") << "K7" << 3 << "VadovK7";
    QTest::newRow("till number") << "" << 3 << "Vadov3";
}

void TstMessageClient::logsOnWhenAsked()
{
    QFETCH(QString, senderNo);
    QFETCH(int, till);
    QFETCH(QString, sender);
    Line line([&](Settings &s) {
        // A sender number wins when set: "K7" gives "VadovK7". An empty one falls back to the
        // till, so till 3 gives "Vadov3".
        s.MsgSenderName = "Vadov" + (senderNo.isEmpty() ? QString::number(till) : senderNo);
    });
    QVERIFY(line.connect());
    QTRY_COMPARE(line.count("Moi"), 1); // the peer says "Login:" on connecting
    const auto moi = line.peer.messagesOfType("Moi").first();
    QCOMPARE(moi.sender(), sender);
    QCOMPARE(moi.text, "Moi^-^" + sender + "^-^0^ABCDE^");
}

void TstMessageClient::pingsAfterSilence()
{
    Line line([](Settings &s) { s.MessageSrv.PingTime = 1; });
    QVERIFY(line.connect());
    // A PingTime of 1 s becomes a 1000 ms timer.
    QCOMPARE(line.client->TimerPingTime().interval(), 1000);
    QVERIFY(line.client->TimerPingTime().isActive());
    // 3,000,000 s would be 3,000,000,000 ms, which is above the int range of a QTimer interval, so
    // the result is clamped to kMaxPingSeconds.
    QCOMPARE(shell::MessageClient::PingIntervalMs(3000000), shell::MessageClient::kMaxPingSeconds * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(line.count("Ping") >= 1, 5000);
    QCOMPARE(line.peer.messagesOfType("Ping").first().text, QStringLiteral("Ping^-^Vadov1^-^0^Ping^"));

    // An interval of 0 or below in the settings file sends no pings at all, also after the
    // server asks the workstation to log on again.
    for (const int seconds : {0, -5}) {
        Line quiet([seconds](Settings &s) { s.MessageSrv.PingTime = seconds; });
        QVERIFY(quiet.connect());
        QTRY_COMPARE(quiet.count("Moi"), 1);
        QVERIFY(!quiet.client->TimerPingTime().isActive());
        // Restarting the timer, as a new log-on request does, must also leave it stopped.
        quiet.client->RestartPingTimer();
        QVERIFY(!quiet.client->TimerPingTime().isActive());
    }
}

void TstMessageClient::newPingInterval_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("interval");
    QTest::newRow("300") << "300" << 300;
    QTest::newRow("past a timer") << "3000000" << shell::MessageClient::kMaxPingSeconds;
    // A value of zero, a negative value, text that is not a number and a missing value each expect
    // 180 s.
    QTest::newRow("zero") << "0" << 180;
    QTest::newRow("negative") << "-5" << 180;
    QTest::newRow("not a number") << "abc" << 180;
    QTest::newRow("missing") << QString() << 180;
}

void TstMessageClient::newPingInterval()
{
    QFETCH(QString, value);
    QFETCH(int, interval);
    Line line;
    QVERIFY(line.connect());
    QStringList ping{"Ping", "-", "MsgSrv", "-", "0", "Ping"};
    // For the "missing" row the ping is sent with six pieces and no interval piece.
    if (!value.isNull())
        ping.append(value);
    QTRY_COMPARE(line.count("Moi"), 1); // logged on: the ping below is the next line it reads
    line.peer.send(ping);
    // A log-in request sent after the ping is answered only once the ping was handled; an
    // interval that stays as it was cannot be waited for otherwise.
    line.peer.sendLogin();
    QTRY_COMPARE_WITH_TIMEOUT(line.count("Moi"), 2, 30000);
    QCOMPARE(line.settings.MessageSrv.PingTime, interval);
    QCOMPARE(line.client->TimerPingTime().interval(), interval * 1000);
    QVERIFY(line.client->TimerPingTime().interval() > 0);
    // The ini is expected to hold PingTime only for an interval other than 180. At 180 the key is
    // expected to be absent.
    QCOMPARE(IniFile(line.iniPath()).value("MessageSrv", "PingTime"),
             interval != 180 ? std::optional<QString>(QString::number(interval)) : std::nullopt);
}

void TstMessageClient::shutDownOrders_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("ends");
    // Only Backup with "Shutdown User" and Server with "Shutdown All Force" expect the signal. The
    // same words under the other type expect none.
    QTest::newRow("backup") << "Backup" << "Shutdown User" << true;
    QTest::newRow("server") << "Server" << "Shutdown All Force" << true;
    QTest::newRow("backup of another kind") << "Backup" << "Start" << false;
    QTest::newRow("server user order") << "Server" << "Shutdown User" << false;
}

void TstMessageClient::shutDownOrders()
{
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(bool, ends);
    Line line;
    QSignalSpy spy(line.client.get(), &MessageClient::shutdownOrdered);
    QVERIFY(line.connect());
    line.peer.send({type, "-", "MsgSrv", "-", "0", first});
    line.peer.sendLogin(); // a later line shows the order has been read
    QTRY_COMPARE(line.count("Moi"), 2);
    QCOMPARE(spy.count(), ends ? 1 : 0);
}

void TstMessageClient::dropsWhileDisconnectedAndReconnects()
{
    Line line;
    QVERIFY(line.connect());
    QTRY_COMPARE(line.count("Moi"), 1);
    line.peer.dropClients();
    QTRY_VERIFY(!line.client->isConnected());
    // Sent while disconnected: the peer sees a second connection, but only the later "sent"
    // message ever reaches it.
    line.client->SendMsg(MessageClient::BuildMsg("Lip", "KIRJ1", "Vadov1", "-", "0", "dropped"));
    // The send started a new connection; the message itself is gone.
    QTRY_COMPARE(line.peer.connections(), 2);
    QTRY_COMPARE(line.count("Moi"), 2);
    line.client->SendMsg(MessageClient::BuildMsg("Lip", "KIRJ1", "Vadov1", "-", "0", "sent"));
    QTRY_COMPARE(line.count("Lip"), 1);
    QCOMPARE(line.peer.messagesOfType("Lip").first().payload(), QStringLiteral("sent"));
}

void TstMessageClient::ignoresGarbage()
{
    Line line;
    QSignalSpy spy(line.client.get(), &MessageClient::shutdownOrdered);
    QVERIFY(line.connect());
    QTRY_COMPARE(line.count("Moi"), 1);
    // Each bad line must be dropped without a shutdown signal and without losing the connection.
    // The log-in request at the end shows the client still reads lines.
    line.peer.sendRaw("not base64 at all!\r\n");
    line.peer.sendRaw("Tm5=\r\n");                                                  // Base64, but no message
    line.peer.sendRaw(line.peer.encipher("Backup^-^x^-^Shutdown User").toLatin1() + "\r\n"); // five pieces only
    line.peer.sendRaw(line.peer.encipher("Backup^-^x\x01^-^0^Shutdown User^").toLatin1() + "\r\n"); // control bytes
    // 200000 bytes with no line end. The CRLF that follows ends the line, and the next line is
    // read normally.
    line.peer.sendRaw(QByteArray(200000, 'A'));                                     // a line that never ends…
    line.peer.sendRaw("\r\n");                                                      // …until here
    line.peer.sendLogin();
    QTRY_COMPARE(line.count("Moi"), 2);
    QCOMPARE(spy.count(), 0);
    QVERIFY(line.client->isConnected());
}

void TstMessageClient::offMeansNoConnection()
{
    Line line([](Settings &s) { s.MessageSrv.Use = false; });
    line.client->ConnectMsgSrv();
    // With Use off, no call may open a connection or start the ping timer. The 200 ms wait gives
    // an attempt time to show at the peer.
    line.client->SendMsg("Lip^x^y^-^0^z^");
    line.client->SendPing();
    line.client->RestartPingTimer();
    QTest::qWait(200);
    QCOMPARE(line.peer.connections(), 0);
    QVERIFY(!line.client->TimerPingTime().isActive());
}

QTEST_GUILESS_MAIN(TstMessageClient)
#include "tst_messageclient.moc"

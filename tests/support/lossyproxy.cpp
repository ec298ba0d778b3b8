/*
 * Runs a relay thread from construction to destruction. The constructor opens a loopback listener
 * and starts `serve`, which hands each accepted client to `relay` unless the proxy is refusing;
 * the destructor sets the stop flag, joins the thread and closes the listener. `relay` opens its
 * own connection to the server and copies bytes both ways until an end closes or a write fails,
 * watching client data for COMMIT to trigger the armed behaviours. The flags are atomics because
 * tests set and read them from their own thread while relay threads use them.
 */
#include "lossyproxy.h"

#include "loopback.h"

#include <QByteArray>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace vadov::test {

LossyProxy::LossyProxy(int serverPort) : m_serverPort(serverPort)
{
    m_listener = ListenOnLoopback(8, &m_port);
    // The listener is bound before the thread starts, so `port()` is valid as soon as the
    // constructor returns.
    m_thread = std::thread([this] { serve(); });
}

LossyProxy::~LossyProxy()
{
    // Relay loops check `m_stop` after each 50 ms poll, so they end soon after this; the thread's
    // `AcceptUntil` joins them before `join` returns.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void LossyProxy::serve()
{
    AcceptUntil(m_listener, m_stop, [this](int client) {
        // Once refusing, every new connection is closed at once, so the client sees no server
        // behind the port.
        if (m_refusing)
            ::close(client);
        else
            relay(client);
    });
}

void LossyProxy::relay(int client)
{
    const int server = ConnectToLoopback(m_serverPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    char buffer[65536];
    bool open = true;
    bool commitSent = false; // going away: the COMMIT went on, its reply is awaited
    while (open && !m_stop) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            // `POLLHUP` and `POLLERR` also lead to a read, so a closed or failed end shows up as a
            // zero or negative read and ends the relay.
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            // End of stream or an error on either side closes both connections.
            if (n <= 0) {
                open = false;
                break;
            }
            const int to = i == 0 ? server : client;
            if (::write(to, buffer, static_cast<size_t>(n)) != n) {
                open = false;
                break;
            }
            // The first server data after the watched COMMIT is taken as its reply. It has already
            // been passed on to the client, then the connection is dropped and new ones refused.
            if (i == 1 && commitSent) {
                m_refusing = true; // the reply is through: the server goes away
                open = false;
                break;
            }
            // The COMMIT is looked for only after forwarding, so the COMMIT itself always reaches
            // the server.
            if (i == 0 && m_goAwayArmed && QByteArray::fromRawData(buffer, n).contains("COMMIT")) {
                m_goAwayArmed = false;
                commitSent = true;
            }
            // The client's COMMIT went on to the server: let it commit, then cut the line
            // before its answer comes back.
            if (i == 0 && m_armed && QByteArray::fromRawData(buffer, n).contains("COMMIT")) {
                m_armed = false;
                // The 300 ms pause gives the server time to commit. Whatever it answers meanwhile
                // is never read or passed on, since the connection closes next.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (m_goAwayAfterLoss)
                    m_refusing = true;
                // `m_lost` is set after `m_refusing`, so a test that sees `replyLost()` true also
                // sees `gone()` true when going away was asked for.
                m_lost = true;
                open = false;
            }
        }
    }
    ::close(client);
    ::close(server);
}

} // namespace vadov::test

/*
 * Implements a loopback TCP relay that adds a fixed one-way delay in each direction. The
 * constructor listens on a loopback port and starts a thread that accepts clients. Each client
 * gets its own connection to the server port and two pumps, one per direction. Every pump delays
 * each received chunk before sending it on. m_stop is set by the destructor and ends the accept
 * loop and every pump within one 50 ms poll.
 */
#include "delayrelay.h"

#include "support/loopback.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace vadov::bench {

DelayRelay::DelayRelay(int serverPort, std::chrono::milliseconds oneWay) : m_serverPort(serverPort), m_delay(oneWay)
{
    m_listener = test::ListenOnLoopback(64, &m_port);
    m_thread = std::thread([this] { serve(); });
}

DelayRelay::~DelayRelay()
{
    // The flag is set and the thread joined before the listener is closed, so the accept loop
    // never works on a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void DelayRelay::serve()
{
    test::AcceptUntil(m_listener, m_stop, [this](int client) { relay(client); });
}

void DelayRelay::relay(int client)
{
    // When the server cannot be reached, the client is simply closed.
    const int server = test::ConnectToLoopback(m_serverPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    // TCP_NODELAY on both sides keeps Nagle batching from adding delay on top of m_delay.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Upstream runs on a new thread and downstream on this one; both must end before either socket
    // is closed.
    std::thread up([&] { pump(client, server); });
    pump(server, client);
    up.join();
    ::close(server);
    ::close(client);
}

// Each chunk's due time is its arrival time plus m_delay, so due times never decrease and a FIFO
// queue sends chunks in order. After the loop, the sender shuts down the write side so the peer
// sees end of stream.
void DelayRelay::pump(int from, int to)
{
    using Clock = std::chrono::steady_clock;
    struct Piece {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Piece> pieces;
    std::mutex mutex;
    std::condition_variable arrived;
    bool ended = false;
    // Pieces go out in their order, each when its time has come.
    std::thread sender([&] {
        std::unique_lock lock(mutex);
        while (true) {
            arrived.wait(lock, [&] { return ended || !pieces.empty(); });
            // The sender exits only once reading has ended and the queue is empty, so chunks
            // already queued are still delivered.
            if (pieces.empty())
                break;
            Piece piece = std::move(pieces.front());
            pieces.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(piece.due);
            size_t sent = 0;
            while (sent < piece.bytes.size()) {
                const ssize_t n = ::send(to, piece.bytes.data() + sent, piece.bytes.size() - sent, MSG_NOSIGNAL);
                // A failed send drops the rest of that chunk.
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            lock.lock();
        }
        ::shutdown(to, SHUT_WR);
    });
    char buffer[65536];
    while (!m_stop) {
        pollfd readable{from, POLLIN, 0};
        // The 50 ms timeout lets the loop notice m_stop even on an idle connection.
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        // A return of 0 means the peer closed; a negative value means an error. Both end reading.
        if (n <= 0)
            break;
        std::lock_guard lock(mutex);
        pieces.push_back({Clock::now() + m_delay, std::string(buffer, static_cast<size_t>(n))});
        arrived.notify_one();
    }
    {
        std::lock_guard lock(mutex);
        ended = true;
        arrived.notify_one();
    }
    sender.join();
}

} // namespace vadov::bench

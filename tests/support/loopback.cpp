#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace vadov::test {

namespace {
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}
} // namespace

int ListenOnLoopback(int backlog, int *port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port; `getsockname` afterwards reads back which one was
    // bound.
    sockaddr_in address = loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener, backlog);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

int ConnectToLoopback(int port)
{
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(connection, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(connection);
        return -1;
    }
    return connection;
}

void AcceptUntil(int listener, const std::atomic<bool> &stop, const std::function<void(int)> &serve)
{
    std::vector<std::thread> connections;
    while (!stop) {
        pollfd waiting{listener, POLLIN, 0};
        // Polling for 50 ms instead of blocking in `accept` lets a stop set while no client
        // arrives end the loop.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0)
            connections.emplace_back(serve, client);
    }
    // Each serving thread is joined here, so `AcceptUntil` returns only after every `serve` call
    // has finished.
    for (auto &connection : connections)
        connection.join();
}

} // namespace vadov::test

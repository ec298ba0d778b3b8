#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vadov::bench {

// A TCP relay on 127.0.0.1 in front of a database server that holds every piece of traffic
// for a fixed time in each direction before passing it on: a server that far away over the
// network. Pieces keep their order; the relay's own work is small beside the delay.
class DelayRelay {
public:
    DelayRelay(int serverPort, std::chrono::milliseconds oneWay);
    ~DelayRelay();
    DelayRelay(const DelayRelay &) = delete;
    DelayRelay &operator=(const DelayRelay &) = delete;

    int port() const { return m_port; }

private:
    void serve();
    void relay(int client);
    // Passes what `from` sends to `to`, each piece `m_delay` after it came.
    void pump(int from, int to);

    int m_serverPort;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace vadov::bench

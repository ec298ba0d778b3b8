#pragma once

#include <atomic>
#include <thread>

namespace vadov::test {

// A TCP relay on 127.0.0.1 between a client and a database server that, once armed, passes
// the client's next COMMIT on to the server and then drops the connection without the
// server's reply: a commit done whose confirmation was lost. Other connections and traffic
// pass untouched.
class LossyProxy {
public:
    explicit LossyProxy(int serverPort);
    ~LossyProxy();
    LossyProxy(const LossyProxy &) = delete;
    LossyProxy &operator=(const LossyProxy &) = delete;

    int port() const { return m_port; }
    void loseNextCommitReply() { m_armed = true; }
    bool replyLost() const { return m_lost; }
    // Passes the client's next COMMIT and its reply, then drops the connection and refuses
    // every new one: a save stored, and the server gone right after it.
    void goAwayAfterNextCommit() { m_goAwayArmed = true; }
    bool gone() const { return m_refusing; }
    // Loses the next commit's reply as loseNextCommitReply does, and then refuses every new
    // connection: a commit done as the server went away, its outcome unknown to the client.
    void loseNextCommitReplyAndGoAway()
    {
        m_goAwayAfterLoss = true;
        m_armed = true;
    }

private:
    void serve();
    void relay(int client);

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_goAwayArmed{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_goAwayAfterLoss{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace vadov::test

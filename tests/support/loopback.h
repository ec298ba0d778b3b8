#pragma once

#include <atomic>
#include <functional>

namespace vadov::test {

// A TCP socket listening on 127.0.0.1 at a free port, which `port` is given.
int ListenOnLoopback(int backlog, int *port);
// A TCP connection to 127.0.0.1:`port`; -1 when none is made.
int ConnectToLoopback(int port);
// Takes the connections made to `listener` until `stop`, each served on a thread of its own
// by `serve` (which owns the socket); returns once every one has ended.
void AcceptUntil(int listener, const std::atomic<bool> &stop, const std::function<void(int)> &serve);

} // namespace vadov::test

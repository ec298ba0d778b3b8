#pragma once

namespace vadov::test {

// A TCP socket listening on 127.0.0.1 at a free port, which `port` is given.
int ListenOnLoopback(int backlog, int *port);
// A TCP connection to 127.0.0.1:`port`; -1 when none is made.
int ConnectToLoopback(int port);

} // namespace vadov::test

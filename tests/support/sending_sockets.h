// Sockets on 127.0.0.1 for tests that talk to a program over the network: a free UDP port to
// hand to it, datagrams sent to it, and a TCP server it connects to.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/unique_fd.h"

namespace sondrel::test {

// A UDP port on 127.0.0.1 that was free a moment ago (the system picked it).
std::uint16_t FreeUdpPort();

// Sends one datagram to 127.0.0.1:`port`.
void SendDatagram(std::uint16_t port, std::string_view bytes);

// A TCP server on 127.0.0.1 at a port the system picked.
class LoopbackServer {
  public:
    LoopbackServer();
    std::uint16_t Port() const { return port_; }
    // The next connection, or an invalid descriptor when none came within `timeout`.
    UniqueFd Accept(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  private:
    UniqueFd listener_;
    std::uint16_t port_ = 0;
};

// Sends all of `bytes` on a connected socket; false on an error.
bool SendAll(int socket, std::string_view bytes);
// True once the peer's system has taken (acknowledged) everything sent on `socket`.
bool AllAcknowledged(int socket);

}  // namespace sondrel::test

// Real sockets on the loopback addresses (127.0.0.1 and [::1]) for the network output tests.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net_address.h"
#include "platform/unique_fd.h"

namespace sondrel::test {

struct Loopback {
    int family;        // AF_INET or AF_INET6
    const char* host;  // "127.0.0.1" or "::1"
    const char* name;  // for traces: "IPv4" or "IPv6"
};

inline constexpr Loopback kLoopbacks[] = {
    {AF_INET, "127.0.0.1", "IPv4"},
    {AF_INET6, "::1", "IPv6"},
};

// False when the kernel has no IPv6 loopback (a socket cannot be bound to [::1]).
bool HasLoopback(const Loopback& loopback);

SocketAddress LoopbackAddress(const Loopback& loopback, std::uint16_t port);
std::uint16_t LocalPort(int socket);

// A port nobody listens on right now: bound to the loopback address, read back, released.
std::uint16_t UnusedPort(const Loopback& loopback);

// A UDP socket bound to `host` (a loopback address), port chosen by the kernel.
UniqueFd BoundUdp(int family, const std::string& host);
// A TCP listener on the loopback address; port 0 lets the kernel choose. SO_REUSEADDR, so a
// test can listen again on a port whose last connection is in TIME_WAIT.
UniqueFd ListeningTcp(const Loopback& loopback, std::uint16_t port);
// A connected TCP client; `receiveBuffer` > 0 sets SO_RCVBUF before connecting.
UniqueFd ConnectedTcp(const Loopback& loopback, std::uint16_t port, int receiveBuffer = 0);
// A client of `port` once something listens there (a program still starting up); invalid when
// nothing did within `timeout`.
UniqueFd ConnectWithin(const Loopback& loopback, std::uint16_t port,
                       std::chrono::milliseconds timeout, int receiveBuffer = 0);
// The next connection on `listener`, or an invalid descriptor when none came in `timeout`.
UniqueFd AcceptWithin(int listener, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// One datagram, or nothing when none came in `timeout`.
std::optional<std::string> ReceiveDatagram(
    int socket, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Reads a stream (a socket, or any descriptor) until `count` bytes have come, the peer closed,
// or `timeout` passed.
std::string ReceiveExactly(int socket, std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Whatever can be read now without waiting.
std::string ReceiveAvailable(int socket);
// Reads and drops what arrives until the connection ends (end of stream or an error); false
// when it has not ended within `timeout`.
bool ReadsToEnd(int socket, std::chrono::milliseconds timeout);
// True once the peer has closed or reset the connection (within `timeout`); reads nothing.
bool PeerGone(int socket, std::chrono::milliseconds timeout);

}  // namespace sondrel::test

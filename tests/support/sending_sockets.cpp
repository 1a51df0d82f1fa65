/*
 * Provides the sending side for tests on IPv4 loopback: single datagrams to a port, and a TCP
 * server whose accepted connections can be fed with SendAll and then checked with AllAcknowledged.
 * FreeUdpPort and LoopbackServer both let the kernel choose their port through BoundSocket.
 * Failures to create, bind, listen or send a datagram throw, while the stream helpers answer with
 * false.
 */
#include "tests/support/sending_sockets.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace sondrel::test {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// `port` is output only: the bind asks for port 0, and getsockname then overwrites `address` with
// the port the kernel picked.
UniqueFd BoundSocket(int type, std::uint16_t& port) {
    UniqueFd socket(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address = Loopback(0);
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::system_error(errno, std::generic_category(), "bind");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

}  // namespace

std::uint16_t FreeUdpPort() {
    std::uint16_t port = 0;
    // The returned socket is dropped at the semicolon, which frees the port for the program under
    // test to bind.
    BoundSocket(SOCK_DGRAM, port);
    return port;
}

void SendDatagram(std::uint16_t port, std::string_view bytes) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (::sendto(socket.Get(), bytes.data(), bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        throw std::system_error(errno, std::generic_category(), "sendto");
    }
}

LoopbackServer::LoopbackServer() {
    listener_ = BoundSocket(SOCK_STREAM, port_);
    // From here clients can connect even before Accept is called.
    if (::listen(listener_.Get(), 4) != 0) {
        throw std::system_error(errno, std::generic_category(), "listen");
    }
}

UniqueFd LoopbackServer::Accept(std::chrono::milliseconds timeout) {
    pollfd wait{listener_.Get(), POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(timeout.count())) <= 0) return UniqueFd();
    return UniqueFd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

bool SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a closed peer yields an error and false, not a SIGPIPE that would end
        // the test program.
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A send may take only part: if 6 of 10 bytes go, the loop continues with the last 4.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AllAcknowledged(int socket) {
    int unacknowledged = 0;
    // SIOCOUTQ counts bytes the peer's TCP has not acknowledged, unsent ones included. Zero means
    // they reached the peer's kernel, not that its program has read them.
    return ::ioctl(socket, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

}  // namespace sondrel::test

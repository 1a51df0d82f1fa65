/*
 * Builds, connects and reads real sockets for tests over IPv4 or IPv6. New sockets come back as
 * owning UniqueFd values, so an exception thrown half-way through set-up also closes the socket.
 * Failed set-up calls throw std::system_error carrying errno and the call's name, while the
 * functions that wait report a timeout through their result: nothing, an invalid descriptor,
 * false, or the bytes that came so far. The reading functions take plain descriptors and leave
 * closing them to the caller.
 */
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tests/support/wait_until.h"

namespace sondrel::test {

namespace {

// Takes the port in host byte order. The length must be that of the family's own structure, not of
// the whole storage, because bind and connect are given it. Any family but AF_INET is filled in as
// IPv6.
SocketAddress Numeric(int family, const std::string& host, std::uint16_t port) {
    SocketAddress address;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr);
        address.length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
        address.length = sizeof(sockaddr_in6);
    }
    return address;
}

// Takes ownership of `fd`; errno is read before any other call can change it.
UniqueFd Checked(int fd, const char* what) {
    if (fd < 0) throw std::system_error(errno, std::generic_category(), what);
    return UniqueFd(fd);
}

void Check(int result, const char* what) {
    if (result != 0) throw std::system_error(errno, std::generic_category(), what);
}

// Rounds up, so 0.4 ms left becomes 1 and poll still sleeps instead of spinning on 0. A passed
// deadline gives 0, since a negative timeout would make poll wait forever.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

bool HasLoopback(const Loopback& loopback) {
    UniqueFd probe(::socket(loopback.family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe.Valid()) return false;
    // Port 0 cannot clash with a port in use, so the bind tests the address alone.
    const auto address = LoopbackAddress(loopback, 0);
    return ::bind(probe.Get(), address.Get(), address.length) == 0;
}

SocketAddress LoopbackAddress(const Loopback& loopback, std::uint16_t port) {
    return Numeric(loopback.family, loopback.host, port);
}

std::uint16_t LocalPort(int socket) {
    SocketAddress bound;
    // Capacity going in; getsockname replaces it with the size of the address it wrote.
    bound.length = sizeof bound.storage;
    Check(::getsockname(socket, reinterpret_cast<sockaddr*>(&bound.storage), &bound.length),
          "getsockname");
    if (bound.Family() == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&bound.storage)->sin_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound.storage)->sin6_port);
}

std::uint16_t UnusedPort(const Loopback& loopback) {
    // The temporary listener lives until the end of this expression: its port is read while still
    // bound, then released. Nothing reserves the port afterwards.
    return LocalPort(ListeningTcp(loopback, 0).Get());
}

UniqueFd BoundUdp(int family, const std::string& host) {
    UniqueFd socket = Checked(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0), "socket");
    const auto address = Numeric(family, host, 0);
    Check(::bind(socket.Get(), address.Get(), address.length), "bind");
    return socket;
}

UniqueFd ListeningTcp(const Loopback& loopback, std::uint16_t port) {
    UniqueFd socket = Checked(::socket(loopback.family, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
    // Has to be set before bind, which is where the kernel looks at it.
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto address = LoopbackAddress(loopback, port);
    Check(::bind(socket.Get(), address.Get(), address.length), "bind");
    // The kernel completes up to about this many connections by itself, so one thread can connect
    // first and accept afterwards.
    Check(::listen(socket.Get(), 16), "listen");
    return socket;
}

UniqueFd ConnectedTcp(const Loopback& loopback, std::uint16_t port, int receiveBuffer) {
    UniqueFd socket = Checked(::socket(loopback.family, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
    // TCP settles its window scaling during the handshake, so a buffer size set after connect
    // would come too late for it.
    if (receiveBuffer > 0) {
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    const auto address = LoopbackAddress(loopback, port);
    Check(::connect(socket.Get(), address.Get(), address.length), "connect");
    return socket;
}

UniqueFd ConnectWithin(const Loopback& loopback, std::uint16_t port,
                       std::chrono::milliseconds timeout, int receiveBuffer) {
    UniqueFd client;
    WaitUntil(
        [&] {
            // A refused attempt throws, which closes its socket; returning false reports it as not
            // yet connected. Each attempt therefore starts with a fresh socket, and `client` stays
            // invalid unless one succeeds.
            try {
                client = ConnectedTcp(loopback, port, receiveBuffer);
                return true;
            } catch (const std::system_error&) {
                return false;
            }
        },
        timeout);
    return client;
}

UniqueFd AcceptWithin(int listener, std::chrono::milliseconds timeout) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) return UniqueFd();
    return UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

std::optional<std::string> ReceiveDatagram(int socket, std::chrono::milliseconds timeout) {
    pollfd ready{socket, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    // Larger than any UDP payload (at most 65507 bytes over IPv4), so no datagram is cut short. An
    // empty datagram gives an empty string, which differs from no datagram.
    std::string datagram(65536, '\0');
    const ssize_t n = ::recv(socket, datagram.data(), datagram.size(), MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    datagram.resize(static_cast<std::size_t>(n));
    return datagram;
}

std::string ReceiveExactly(int socket, std::size_t count, std::chrono::milliseconds timeout) {
    // One deadline covers all the reads, so a slow trickle of bytes cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out;
    std::array<char, 65536> buffer;
    while (out.size() < count) {
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, MillisecondsLeft(deadline)) != 1) break;
        // Asks for no more than is still missing, leaving later bytes in the stream: for a count
        // of 70000, a first read that fills the buffer takes 65536 and the next asks for 4464.
        // Plain read also works on descriptors that are not sockets.
        const ssize_t n =
            ::read(socket, buffer.data(), std::min(buffer.size(), count - out.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            break;
        }
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
}

std::string ReceiveAvailable(int socket) {
    std::string out;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // End of stream, an error and nothing waiting all end the loop alike, with what was
        // gathered.
        if (n <= 0) return out;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

bool ReadsToEnd(int socket, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::array<char, 65536> buffer;
    for (;;) {
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, MillisecondsLeft(deadline)) != 1) return false;
        const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // EAGAIN and EINTR leave the connection open, so the loop polls again with the time left;
        // a reset counts as an end.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

bool PeerGone(int socket, std::chrono::milliseconds timeout) {
    // POLLIN is not requested, so unread data neither wakes the poll nor counts as a close.
    // POLLRDHUP has to be asked for, while POLLHUP and POLLERR are reported regardless.
    pollfd state{socket, POLLRDHUP, 0};
    return ::poll(&state, 1, static_cast<int>(timeout.count())) == 1 &&
           (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace sondrel::test

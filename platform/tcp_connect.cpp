/*
 * Connects over TCP by starting a non-blocking connect to one address at a time and waiting for it
 * in poll() beside the cancel descriptor. ConnectTcp walks the list and remembers the latest
 * failure, which it returns if no address answers. ConnectOne makes a single try under its own
 * deadline.
 */
#include "platform/tcp_connect.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

#include "platform/failure.h"

namespace sondrel {

namespace {

Outcome<UniqueFd> ConnectOne(const SocketAddress& address, int cancel,
                             std::chrono::milliseconds timeout, const std::string& what) {
    UniqueFd socket(::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) return SystemFailure(errno, what);
    const int on = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);

    if (::connect(socket.Get(), address.Get(), address.length) == 0) return socket;
    // Interrupted, the connection still goes on being made, as if it were in progress.
    if (errno != EINPROGRESS && errno != EINTR) return SystemFailure(errno, what);

    // Fixed once, so a poll() interrupted by a signal resumes with the time left, not a fresh
    // timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give poll() 0 and spin
        // until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return SystemFailure(ETIMEDOUT, what);
        std::array<pollfd, 2> waits{{{socket.Get(), POLLOUT, 0}, {cancel, POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return SystemFailure(errno, what);
        // Looked at first, so a cancel wins even over a connection completed in the same poll().
        if (waits[1].revents != 0) return Failure{ECANCELED, what + ": given up"};
        if (waits[0].revents != 0) break;
    }
    // Writable only means the attempt is over; SO_ERROR says whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return SystemFailure(error, what);
    return socket;
}

}  // namespace

Outcome<UniqueFd> ConnectTcp(const std::vector<SocketAddress>& addresses, int cancel,
                             std::chrono::milliseconds timeout, const std::string& peer) {
    // Returned as it stands only when the list is empty.
    Failure last{EDESTADDRREQ, peer.empty() ? "no address to connect to"
                                            : "cannot connect to " + peer + ": no address"};
    for (const auto& address : addresses) {
        auto connected = ConnectOne(address, cancel, timeout,
                                    "cannot connect to " + (peer.empty() ? address.Text() : peer));
        if (connected) return connected;
        last = connected.Fault();
        // Other failures, a timeout included, go on to the next address, so three addresses at 5 s
        // each may take 15 s.
        if (last.code == ECANCELED) break;
    }
    return last;
}

}  // namespace sondrel

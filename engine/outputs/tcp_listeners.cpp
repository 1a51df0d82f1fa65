/*
 * Opens the listening sockets for an address, one for each socket address it resolves to.
 * ListenTcp passes them to ListenOn in turn and uses Missing to tell an address the host lacks
 * from a fault that ends the whole open.
 */
#include "engine/outputs/tcp_listeners.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/failure.h"

namespace sondrel {

namespace {

Outcome<UniqueFd> ListenOn(const SocketAddress& address) {
    const std::string what = "cannot listen on " + address.Text();
    // Non-blocking because the server's Accept loops until EAGAIN; a blocking listener would hold
    // its thread there.
    UniqueFd socket(::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) return SystemFailure(errno, what);
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (address.Family() == AF_INET6) {
        ::setsockopt(socket.Get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (::bind(socket.Get(), address.Get(), address.length) != 0 ||
        ::listen(socket.Get(), SOMAXCONN) != 0) {
        return SystemFailure(errno, what);
    }
    return socket;
}

// The host has no such address family, or no such address: another address may still work.
bool Missing(int code) {
    return code == EAFNOSUPPORT || code == EADDRNOTAVAIL || code == EPROTONOSUPPORT;
}

}  // namespace

Outcome<std::vector<UniqueFd>> ListenTcp(const NetAddress& address) {
    auto resolved = ResolveNetAddress(address, SOCK_STREAM, Purpose::kListen);
    if (!resolved) return resolved.Fault();
    std::vector<UniqueFd> listeners;
    Failure missing;
    for (const auto& each : resolved.Value()) {
        auto listener = ListenOn(each);
        if (listener) {
            listeners.push_back(std::move(listener).Value());
        } else if (Missing(listener.Fault().code)) {
            missing = listener.Fault();
        } else {
            // Sockets opened so far close with `listeners`, so a failed open leaves no port half
            // taken.
            return listener.Fault();
        }
    }
    if (listeners.empty()) return missing;
    return listeners;
}

}  // namespace sondrel

#include "engine/outputs/udp_output.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

#include "platform/failure.h"

namespace sondrel {

namespace {

Outcome<UniqueFd> MakeSocket(const SocketAddress& destination) {
    const std::string what = "cannot send to " + destination.Text();
    UniqueFd socket(::socket(destination.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) return SystemFailure(errno, what);
    const int on = 1;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return SystemFailure(errno, what);
    }
    if (IsMulticast(destination)) {
        const int hops = 1;
        const bool v4 = destination.Family() == AF_INET;
        const int level = v4 ? IPPROTO_IP : IPPROTO_IPV6;
        if (::setsockopt(socket.Get(), level, v4 ? IP_MULTICAST_TTL : IPV6_MULTICAST_HOPS, &hops,
                         sizeof hops) != 0 ||
            ::setsockopt(socket.Get(), level, v4 ? IP_MULTICAST_LOOP : IPV6_MULTICAST_LOOP, &on,
                         sizeof on) != 0) {
            return SystemFailure(errno, what);
        }
    }
    return socket;
}

}  // namespace

Outcome<std::unique_ptr<Output>> UdpOutput::Open(const NetAddress& destination,
                                                 LineEvents& events) {
    auto addresses = ResolveNetAddress(destination, SOCK_DGRAM, Purpose::kConnect);
    if (!addresses) return addresses.Fault();
    // The first address a socket can be made for: a name may resolve to an IPv6 address on a
    // host without IPv6.
    Failure last;
    for (const auto& address : addresses.Value()) {
        auto socket = MakeSocket(address);
        if (!socket) {
            last = socket.Fault();
            continue;
        }
        return std::unique_ptr<Output>(std::make_unique<UdpOutput>(
            "udp://" + FormatNetAddress(destination), std::move(socket).Value(), address, events));
    }
    return last;
}

UdpOutput::UdpOutput(std::string where, UniqueFd socket, SocketAddress destination,
                     LineEvents& events)
    : where_(std::move(where)),
      destination_(destination),
      events_(events),
      socket_(std::move(socket)) {}

SendResult UdpOutput::Send(std::string_view record, const StopSignal& stop) {
    std::lock_guard turn(sendTurn_);
    for (;;) {
        if (!socket_.Valid() || closing_.Raised() || stop.Raised()) return SendResult::kStopped;
        const ssize_t n = ::sendto(socket_.Get(), record.data(), record.size(), MSG_NOSIGNAL,
                                   destination_.Get(), destination_.length);
        if (n >= 0) {
            if (failing_) {
                failing_ = false;
                events_.Back();
            }
            return SendResult::kSent;
        }
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == ENOBUFS) {
            // No room for now: wait for it (the socket's buffer) or a moment (the device's queue,
            // which poll cannot watch), never past a stop.
            std::array<pollfd, 3> waits{{{stop.Descriptor(), POLLIN, 0},
                                         {closing_.Descriptor(), POLLIN, 0},
                                         {socket_.Get(), POLLOUT, 0}}};
            const nfds_t watched = error == EAGAIN ? 3 : 2;
            ::poll(waits.data(), watched, error == EAGAIN ? -1 : 1);
            continue;
        }
        if (!failing_) {
            failing_ = true;
            events_.Lost(ErrnoText(error));
        }
        return SendResult::kLineDown;
    }
}

void UdpOutput::Close() {
    closing_.Raise();
    std::lock_guard turn(sendTurn_);
    socket_.Reset();
}

}  // namespace sondrel

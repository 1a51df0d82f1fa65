#include "recorder/udp_source.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace sondrel::recorder {
namespace {

// The largest datagram UDP carries, so no datagram is ever cut.
constexpr std::size_t kLargestDatagram = 65536;
// Room for a burst while the disk is slow; the kernel may grant less.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

bool IsMulticast(const SocketAddress& address) {
    if (address.Family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address.storage);
        return IN_MULTICAST(ntohl(v4->sin_addr.s_addr));
    }
    if (address.Family() == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        return IN6_IS_ADDR_MULTICAST(&v6->sin6_addr);
    }
    return false;
}

int JoinGroup(int socket, const SocketAddress& group) {
    if (group.Family() == AF_INET) {
        ip_mreq request{};
        request.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(&group.storage)->sin_addr;
        request.imr_interface.s_addr = htonl(INADDR_ANY);
        return ::setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    }
    ipv6_mreq request{};
    request.ipv6mr_multiaddr = reinterpret_cast<const sockaddr_in6*>(&group.storage)->sin6_addr;
    request.ipv6mr_interface = 0;
    return ::setsockopt(socket, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request);
}

}  // namespace

UdpSource::UdpSource(NetAddress address)
    : address_(std::move(address)),
      where_("udp://" + FormatNetAddress(address_)),
      buffer_(kLargestDatagram, '\0') {}

std::optional<Failure> UdpSource::Open(int /*stopDescriptor*/) {
    auto resolved = ResolveNetAddress(address_, SOCK_DGRAM, Purpose::kListen);
    if (!resolved) return resolved.Fault();
    Failure last{EADDRNOTAVAIL, "cannot listen on " + where_ + ": no address"};
    for (const auto& local : resolved.Value()) {
        UniqueFd socket(
            ::socket(local.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP));
        if (!socket.Valid()) {
            last = SystemFailure(errno, "cannot listen on " + where_);
            continue;
        }
        const int on = 1;
        const bool multicast = IsMulticast(local);
        // Several programs may listen to one group; a plain port stays this program's alone,
        // so a second recorder on it fails instead of silently sharing the datagrams.
        if (multicast) ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
        if (::bind(socket.Get(), local.Get(), local.length) != 0) {
            last = SystemFailure(errno, "cannot listen on " + where_ + " (" + local.Text() + ")");
            continue;
        }
        if (multicast && JoinGroup(socket.Get(), local) != 0) {
            last = SystemFailure(errno, "cannot join " + where_);
            continue;
        }
        socket_ = std::move(socket);
        return std::nullopt;
    }
    return last;
}

ReadResult UdpSource::Read() {
    for (;;) {
        const ssize_t n = ::recv(socket_.Get(), buffer_.data(), buffer_.size(), 0);
        if (n >= 0) {
            return ReadResult{ReadResult::Status::kBytes,
                              std::string_view(buffer_.data(), static_cast<std::size_t>(n)),
                              {}};
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return ReadResult{};
        // An ICMP error for an earlier datagram of this socket's own, if any, tells nothing
        // about what arrives; read on.
        if (errno == ECONNREFUSED) continue;
        return ReadResult{ReadResult::Status::kLost, {}, ErrnoText(errno)};
    }
}

std::size_t UdpSource::Waiting() const {
    // The datagrams queued are not counted by the kernel in bytes of data, but they cannot
    // exceed the receive buffer.
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size < 0) {
        return 0;
    }
    return static_cast<std::size_t>(size);
}

}  // namespace sondrel::recorder

#include "recorder/udp_source.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace sondrel::recorder {
namespace {

// The largest datagram UDP carries, so no datagram is ever cut.
constexpr std::size_t kLargestDatagram = 65536;
// Datagrams fetched with one system call at most.
constexpr std::size_t kBatch = 16;
// Room for a burst while the disk is slow; the kernel may grant less.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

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
      buffer_(kLargestDatagram * kBatch, '\0'),
      slots_(kBatch),
      messages_(kBatch) {}

std::optional<Failure> UdpSource::Open(int /*stopDescriptor*/) {
    auto resolved = ResolveNetAddress(address_, SOCK_DGRAM, Purpose::kListen);
    if (!resolved) return resolved.Fault();
    fetched_ = next_ = 0;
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
        // Past the system's cap where the program may (CAP_NET_ADMIN), else up to the cap.
        if (::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer,
                         sizeof kReceiveBuffer) != 0) {
            ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer,
                         sizeof kReceiveBuffer);
        }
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
    while (next_ == fetched_) {
        for (std::size_t i = 0; i < kBatch; ++i) {
            slots_[i] = {buffer_.data() + i * kLargestDatagram, kLargestDatagram};
            messages_[i] = {};
            messages_[i].msg_hdr.msg_iov = &slots_[i];
            messages_[i].msg_hdr.msg_iovlen = 1;
        }
        const int n = ::recvmmsg(socket_.Get(), messages_.data(), kBatch, 0, nullptr);
        if (n > 0) {
            fetched_ = static_cast<std::size_t>(n);
            next_ = 0;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return ReadResult{};
        // An ICMP error for an earlier datagram of this socket's own, if any, tells nothing
        // about what arrives; read on.
        if (errno == ECONNREFUSED) continue;
        return ReadResult{ReadResult::Status::kLost, {}, ErrnoText(errno)};
    }
    const std::size_t slot = next_++;
    return ReadResult{
        ReadResult::Status::kBytes,
        std::string_view(static_cast<const char*>(slots_[slot].iov_base), messages_[slot].msg_len),
        {},
        true};
}

std::size_t UdpSource::Waiting() const {
    std::size_t fetched = 0;
    for (std::size_t i = next_; i < fetched_; ++i) fetched += messages_[i].msg_len;
    // The datagrams queued are not counted by the kernel in bytes of data, but they cannot
    // exceed the receive buffer.
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size < 0) {
        size = 0;
    }
    return fetched + static_cast<std::size_t>(size);
}

}  // namespace sondrel::recorder

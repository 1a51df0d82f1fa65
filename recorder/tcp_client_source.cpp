#include "recorder/tcp_client_source.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace sondrel::recorder {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

TcpClientSource::TcpClientSource(NetAddress address, std::chrono::milliseconds connectTimeout)
    : address_(std::move(address)),
      where_("tcp://" + FormatNetAddress(address_)),
      connectTimeout_(connectTimeout),
      buffer_(kReadSize, '\0') {}

std::optional<Failure> TcpClientSource::Open(int stopDescriptor) {
    if (servers_.empty()) {
        auto resolved = ResolveNetAddress(address_, SOCK_STREAM, Purpose::kConnect);
        if (!resolved) return resolved.Fault();
        servers_ = std::move(resolved).Value();
    }
    Failure last{EADDRNOTAVAIL, "cannot connect to " + where_ + ": no address"};
    for (const auto& server : servers_) {
        auto failure = Connect(server, stopDescriptor);
        if (!failure) return std::nullopt;
        last = std::move(*failure);
        if (last.code == ECANCELED) break;
    }
    return last;
}

std::optional<Failure> TcpClientSource::Connect(const SocketAddress& server, int stopDescriptor) {
    const std::string what = "cannot connect to " + where_;
    UniqueFd socket(
        ::socket(server.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket.Valid()) return SystemFailure(errno, what);
    if (::connect(socket.Get(), server.Get(), server.length) != 0) {
        if (errno != EINPROGRESS) return SystemFailure(errno, what);
        std::array<pollfd, 2> waits{{{socket.Get(), POLLOUT, 0}, {stopDescriptor, POLLIN, 0}}};
        const auto deadline = std::chrono::steady_clock::now() + connectTimeout_;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return SystemFailure(ETIMEDOUT, what);
            const int ready = ::poll(waits.data(), waits.size(), static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return SystemFailure(errno, what);
            if (waits[1].revents != 0) return Failure{ECANCELED, what + ": stopped"};
            if (waits[0].revents != 0) break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) return SystemFailure(error, what);
    }
    // A server that vanishes without closing (a cable pulled) is found out by the keep-alive.
    const int on = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    socket_ = std::move(socket);
    return std::nullopt;
}

ReadResult TcpClientSource::Read() {
    for (;;) {
        const ssize_t n = ::recv(socket_.Get(), buffer_.data(), buffer_.size(), 0);
        if (n > 0) {
            return ReadResult{ReadResult::Status::kBytes,
                              std::string_view(buffer_.data(), static_cast<std::size_t>(n)),
                              {}};
        }
        if (n == 0) return ReadResult{ReadResult::Status::kLost, {}, "closed by the server"};
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return ReadResult{};
        return ReadResult{ReadResult::Status::kLost, {}, ErrnoText(errno)};
    }
}

std::size_t TcpClientSource::Waiting() const {
    int count = 0;
    if (::ioctl(socket_.Get(), FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

}  // namespace sondrel::recorder

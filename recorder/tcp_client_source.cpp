#include "recorder/tcp_client_source.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/tcp_connect.h"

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
    // Looked up at every attempt, as the player's tcp:// output does: a name that did not resolve
    // is tried again with the connection, and a server that moved is found where it went.
    auto servers = ResolveNetAddress(address_, SOCK_STREAM, Purpose::kConnect);
    if (!servers) return servers.Fault();
    auto connected = ConnectTcp(servers.Value(), stopDescriptor, connectTimeout_, where_);
    if (!connected) return connected.Fault();
    socket_ = std::move(connected).Value();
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

#include "engine/outputs/tcp_client_output.h"

#include <poll.h>

#include <system_error>

#include "platform/tcp_connect.h"

namespace sondrel {

namespace {

// Long enough for a distant server, short enough that a silent address is tried again soon.
constexpr std::chrono::seconds kConnectTimeout{5};

class OpenSocket final : public OpenLine {
  public:
    explicit OpenSocket(UniqueFd socket) : socket_(std::move(socket)) {}
    int Descriptor() const override { return socket_.Get(); }

  private:
    UniqueFd socket_;
};

LineKind TcpClientKind(std::vector<SocketAddress> addresses) {
    LineKind kind;
    kind.open = [addresses = std::move(addresses)](
                    const StopSignal& closing) -> Outcome<std::unique_ptr<OpenLine>> {
        auto connected = ConnectTcp(addresses, closing.Descriptor(), kConnectTimeout);
        if (!connected) return connected.Fault();
        return std::unique_ptr<OpenLine>(
            std::make_unique<OpenSocket>(std::move(connected).Value()));
    };
    kind.medium = Medium::kSocket;
    kind.watchEvents = POLLIN | POLLRDHUP;
    return kind;
}

}  // namespace

Outcome<std::unique_ptr<Output>> TcpClientOutput::Open(const NetAddress& server,
                                                       LineEvents& events) {
    auto addresses = ResolveNetAddress(server, SOCK_STREAM, Purpose::kConnect);
    if (!addresses) return addresses.Fault();
    try {
        return std::unique_ptr<Output>(std::make_unique<TcpClientOutput>(
            "tcp://" + FormatNetAddress(server), std::move(addresses).Value(), events));
    } catch (const std::system_error& error) {
        return Failure{error.code().value(), "cannot start the connection's thread: " +
                                                 std::string(error.code().message())};
    }
}

TcpClientOutput::TcpClientOutput(std::string where, std::vector<SocketAddress> addresses,
                                 LineEvents& events)
    : where_(std::move(where)), line_(TcpClientKind(std::move(addresses)), events, nullptr) {}

SendResult TcpClientOutput::Send(std::string_view record, const StopSignal& stop) {
    return line_.Send(record, stop);
}

}  // namespace sondrel

/*
 * Supplies what a reconnecting line needs to reach a TCP server, and leaves the sending to that
 * line. TcpClientKind packs resolving and connecting into one `open` function, which hands back
 * the connected socket as an OpenLine or the fault of the step that failed. TcpClientOutput::Open
 * rejects an empty host before any of this is set up.
 */
#include "engine/outputs/tcp_client_output.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

#include "platform/tcp_connect.h"

namespace sondrel {

namespace {

// Long enough for a distant server, short enough that a silent address is tried again soon.
constexpr std::chrono::seconds kConnectTimeout{5};

// Sole owner of the connected socket: destroying the object closes the connection, so Descriptor()
// must not be used beyond its lifetime.
class OpenSocket final : public OpenLine {
  public:
    explicit OpenSocket(UniqueFd socket) : socket_(std::move(socket)) {}
    int Descriptor() const override { return socket_.Get(); }

  private:
    UniqueFd socket_;
};

LineKind TcpClientKind(NetAddress server, TcpResolver resolve) {
    LineKind kind;
    // The address and the resolver are moved into the function, which keeps its own copies because
    // it runs after TcpClientKind has returned.
    kind.open = [server = std::move(server), resolve = std::move(resolve)](
                    const StopSignal& closing) -> Outcome<std::unique_ptr<OpenLine>> {
        auto addresses = resolve(server);
        if (!addresses) return addresses.Fault();
        // The timeout is per address: a name with three silent addresses can take 15 s in one
        // attempt, unless `closing` is raised.
        auto connected = ConnectTcp(addresses.Value(), closing.Descriptor(), kConnectTimeout);
        if (!connected) return connected.Fault();
        return std::unique_ptr<OpenLine>(
            std::make_unique<OpenSocket>(std::move(connected).Value()));
    };
    kind.medium = Medium::kSocket;
    // POLLRDHUP also reports a server that has shut down its sending side.
    kind.watchEvents = POLLIN | POLLRDHUP;
    return kind;
}

}  // namespace

TcpResolver SystemTcpResolver() {
    return [](const NetAddress& server) {
        return ResolveNetAddress(server, SOCK_STREAM, Purpose::kConnect);
    };
}

Outcome<std::unique_ptr<Output>> TcpClientOutput::Open(const NetAddress& server, LineEvents& events,
                                                       TcpResolver resolve) {
    // The one fault no later attempt can mend; a name the resolver does not know (yet) is the
    // line's to retry.
    if (server.host.empty()) {
        return Failure{EDESTADDRREQ, "no host to connect to in '" + FormatNetAddress(server) + "'"};
    }
    try {
        return std::unique_ptr<Output>(
            std::make_unique<TcpClientOutput>(server, std::move(resolve), events));
    } catch (const std::system_error& error) {
        return Failure{error.code().value(), "cannot start the connection's thread: " +
                                                 std::string(error.code().message())};
    }
}

TcpClientOutput::TcpClientOutput(const NetAddress& server, TcpResolver resolve, LineEvents& events)
    : where_("tcp://" + FormatNetAddress(server)),
      line_(TcpClientKind(server, std::move(resolve)), events, nullptr) {}

SendResult TcpClientOutput::Send(std::string_view record, const StopSignal& stop) {
    return line_.Send(record, stop);
}

}  // namespace sondrel

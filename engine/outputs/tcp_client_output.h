// Records to a TCP server that Sondrel connects to (tcp://HOST:PORT).
//
// The host is resolved and the connection made in the background, at every attempt (a name may
// lead elsewhere once its server moved). Neither a server that is not up yet nor a name that
// does not resolve yet (a rig that boots before its name service) fails the open: the line is
// reported lost once and tried again about once a second, as when a connection breaks later.
// Only an address that can never lead anywhere, with no host at all, fails the open. What the
// server sends is read and dropped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/outputs/output.h"
#include "engine/outputs/reconnecting_line.h"
#include "platform/net_address.h"
#include "platform/outcome.h"

namespace sondrel {

// Turns the server's address into the socket addresses to try; may wait on the name service.
using TcpResolver = std::function<Outcome<std::vector<SocketAddress>>(const NetAddress&)>;
// The system's resolver (getaddrinfo).
TcpResolver SystemTcpResolver();

class TcpClientOutput final : public Output {
  public:
    static Outcome<std::unique_ptr<Output>> Open(const NetAddress& server, LineEvents& events,
                                                 TcpResolver resolve = SystemTcpResolver());

    TcpClientOutput(const NetAddress& server, TcpResolver resolve, LineEvents& events);

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) override {
        static_cast<void>(ends);  // a byte stream: the records' bytes are the same joined
        return line_.TrySend(joined);
    }
    SendResult FinishHeld(const StopSignal& stop) override { return line_.Send({}, stop); }
    void Close() override { line_.Close(); }
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    const std::string where_;
    ReconnectingLine line_;
};

}  // namespace sondrel

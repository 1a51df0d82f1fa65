// Records to a TCP server that Sondrel connects to (tcp://HOST:PORT).
//
// The host is resolved when the output opens (a name that does not resolve fails the open);
// the connection itself is made in the background. A server that is not up yet does not fail
// the open: the line is reported lost once and tried again about once a second, as when a
// connection breaks later. What the server sends is read and dropped.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/outputs/output.h"
#include "engine/outputs/reconnecting_line.h"
#include "platform/net_address.h"
#include "platform/outcome.h"

namespace sondrel {

class TcpClientOutput final : public Output {
  public:
    static Outcome<std::unique_ptr<Output>> Open(const NetAddress& server, LineEvents& events);

    TcpClientOutput(std::string where, std::vector<SocketAddress> addresses, LineEvents& events);

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    void Close() override { line_.Close(); }
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    const std::string where_;
    ReconnectingLine line_;
};

}  // namespace sondrel

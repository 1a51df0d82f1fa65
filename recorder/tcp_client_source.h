// A TCP server as a source: the recorder connects to it and records what it sends. The server
// closing the connection or the connection breaking loses the source. A connection attempt
// waits at most a few seconds, and gives up at once when the recording is asked to stop. The
// host is looked up again at every attempt.
#pragma once

#include <chrono>
#include <string>

#include "platform/net_address.h"
#include "platform/unique_fd.h"
#include "recorder/source.h"

namespace sondrel::recorder {

class TcpClientSource final : public Source {
  public:
    explicit TcpClientSource(NetAddress address,
                             std::chrono::milliseconds connectTimeout = std::chrono::seconds(3));

    const std::string& Where() const override { return where_; }
    std::optional<Failure> Open(int stopDescriptor) override;
    void Close() override { socket_.Reset(); }
    int Descriptor() const override { return socket_.Get(); }
    ReadResult Read() override;
    std::size_t Waiting() const override;
    bool AwaitedAtStart() const override { return true; }

  private:
    NetAddress address_;
    std::string where_;
    std::chrono::milliseconds connectTimeout_;
    UniqueFd socket_;  // the connection of the last Open that succeeded
    std::string buffer_;
};

}  // namespace sondrel::recorder

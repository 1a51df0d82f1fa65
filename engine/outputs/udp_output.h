// Records as UDP datagrams (udp://HOST:PORT), one datagram per record.
//
// SO_BROADCAST is set, so a broadcast address works; a multicast group gets a TTL of 1 (it
// stays on the local network) with loopback on (a reader on this machine gets it too). The
// socket is not connected: a reader that is not up yet loses datagrams silently, as UDP does,
// instead of turning ICMP replies into send errors.
//
// There is no connection to lose, but a send can still fail (no route to the host, the network
// down): the record is dropped, the first such failure is reported as Lost (from the sending
// thread) and the next send that succeeds as Back.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/outputs/output.h"
#include "platform/net_address.h"
#include "platform/outcome.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel {

class UdpOutput final : public Output {
  public:
    static Outcome<std::unique_ptr<Output>> Open(const NetAddress& destination, LineEvents& events);

    UdpOutput(std::string where, UniqueFd socket, SocketAddress destination, LineEvents& events);

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    // One datagram per record, sent with sendmmsg.
    SendResult SendJoined(std::string_view joined, const std::vector<std::size_t>& ends,
                          const StopSignal& stop) override;
    // The datagrams the socket takes now, never waiting for room.
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) override;
    void Close() override;
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    // A send went out: Back is told when a failure was reported before. sendTurn_ held.
    void Sending();
    // What a failed send with `error` comes to: none to try again (after waiting for room),
    // else its result (Lost told once). sendTurn_ held.
    std::optional<SendResult> AfterFailedSend(int error, const StopSignal& stop);

    const std::string where_;
    const SocketAddress destination_;
    LineEvents& events_;
    StopSignal closing_;

    std::mutex sendTurn_;  // guards everything below; Close takes it once no send is left
    UniqueFd socket_;
    bool failing_ = false;  // Lost was reported and Back is owed
};

}  // namespace sondrel

// Records to every client of a TCP port Sondrel listens on (tcp-listen://[HOST]:PORT).
//
// A client gets every record sent after it connected, whole records only. Sends never wait for
// a client: each record is handed to every client's socket without blocking, and what a socket
// cannot take yet waits in that client's own buffer (at most kClientBuffer bytes, beyond a
// kernel send buffer kept as small), which the background thread ("pump") writes out as the
// client reads. A client whose buffer would overflow is dropped, so a client that stops reading
// never delays the others, the pacing or a stop; that drop is told once, through
// LineEvents::ClientDropped, by the pump.
//
// The pump also accepts new clients and notices clients that leave; it is the only thread that
// closes a client's socket, so no send ever uses a closed or reused descriptor.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/outputs/output.h"
#include "platform/net_address.h"
#include "platform/outcome.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"
#include "platform/wakeup_event.h"

namespace sondrel {

class TcpServerOutput final : public Output {
  public:
    static constexpr std::size_t kClientBuffer = 64 * 1024;
    // More clients than this are turned away (accepted and closed), so a flood of connections
    // cannot use up the process's descriptors.
    static constexpr std::size_t kMostClients = 256;

    // Listens now: an address in use fails the open, as a busy serial port does.
    static Outcome<std::unique_ptr<Output>> Open(const NetAddress& address, LineEvents& events);

    // Throws std::system_error when the pump thread cannot be started.
    TcpServerOutput(std::string where, std::vector<UniqueFd> listeners, LineEvents& events);
    ~TcpServerOutput() override;

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    void Close() override;
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    struct Client {
        UniqueFd socket;
        std::string waiting;  // accepted by Send, not yet taken by the socket
        bool dropped = false;
        bool quiet = false;      // the client sent end of stream: still sent to, no longer read
        std::string peer;        // its address, for the report of its drop
        std::string dropReason;  // set when dropped for a reason worth telling
    };

    void Pump();
    bool Accept(int listener);  // false: accepting must pause (no descriptors left)
    void Flush(Client& client);
    void Drop(Client& client);

    const std::string where_;
    LineEvents& events_;
    std::vector<UniqueFd> listeners_;  // released by Close, once the pump has ended
    StopSignal closing_;
    WakeupEvent wake_;  // tells the pump that a client has bytes waiting or was dropped

    std::mutex lock_;
    std::vector<std::unique_ptr<Client>> clients_;  // only the pump adds and removes
    bool closed_ = false;

    std::mutex closeTurn_;
    std::jthread pump_;
};

}  // namespace sondrel

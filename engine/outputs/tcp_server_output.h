// Records to every client of a TCP port Sondrel listens on (tcp-listen://[HOST]:PORT).
//
// A client gets every record sent after it connected, whole records only. Sends never wait for
// a client: each record is handed to every client's socket without blocking, and what a socket
// cannot take yet waits in that client's own buffer (beyond a kernel send buffer of
// kClientBuffer), which the background thread ("pump") writes out as the client reads. A client
// whose oldest waiting record is older than the run's line backlog (SetBacklog, 10 s unless set)
// is dropped: by age, not by bytes, so a fast reader at max speed keeps up however many bytes
// pass, and a stalled one holds no stale data for long. kMostWaiting bounds the memory a client
// may hold all the same. A dropped client never delays the others, the pacing or a stop; the drop
// is told once, through LineEvents::ClientDropped, by the pump.
//
// The pump also accepts new clients and notices clients that leave; it is the only thread that
// closes a client's socket, so no send ever uses a closed or reused descriptor.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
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
    // However young its records, a client may not hold more than this waiting.
    static constexpr std::size_t kMostWaiting = 32 * 1024 * 1024;
    // More clients than this are turned away (accepted and closed), so a flood of connections
    // cannot use up the process's descriptors.
    static constexpr std::size_t kMostClients = 256;

    // Listens now: an address in use fails the open, as a busy serial port does.
    static Outcome<std::unique_ptr<Output>> Open(const NetAddress& address, LineEvents& events);

    // Throws std::system_error when the pump thread cannot be started.
    TcpServerOutput(std::string where, std::vector<UniqueFd> listeners, LineEvents& events);
    ~TcpServerOutput() override;

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    // A send never waits for a client: the same as Send.
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) override {
        static_cast<void>(ends);
        const SendResult result = Send(joined, closing_);
        return {result, result == SendResult::kSent ? joined.size() : 0};
    }
    void SetBacklog(std::chrono::milliseconds backlog) override { backlog_.store(backlog); }
    void Close() override;
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    struct Client {
        UniqueFd socket;
        std::string waiting;  // accepted by Send, not yet taken by the socket
        // When each record still (partly) in `waiting` was handed, oldest first, and where it
        // ends counted in bytes ever handed to this client.
        std::deque<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>> handed;
        std::uint64_t handedBytes = 0;  // ever appended to `waiting`
        std::uint64_t sentBytes = 0;    // ever taken by the socket
        bool dropped = false;
        bool quiet = false;      // the client sent end of stream: still sent to, no longer read
        std::string peer;        // its address, for the report of its drop
        std::string dropReason;  // set when dropped for a reason worth telling
    };

    // The pump's round: what to wait for (the closing signal, the wake-up, the listeners while
    // `accepting`, then every client; the drops made since are told and the dropped let go),
    // returning where the clients begin; the new clients accepted; the clients served.
    void Pump();
    std::size_t WaitList(std::vector<pollfd>& waits, bool accepting);
    bool Accept(int listener);  // false: accepting must pause (no descriptors left)
    void Serve(const std::vector<pollfd>& waits, std::size_t firstClient);
    void Flush(Client& client);
    void Drop(Client& client);

    const std::string where_;
    LineEvents& events_;
    std::atomic<std::chrono::milliseconds> backlog_{std::chrono::seconds(10)};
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

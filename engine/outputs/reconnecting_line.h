// A line that is opened again when it breaks: the common part of the serial and TCP client
// outputs.
//
// Sends borrow the open line's descriptor; one background thread ("keeper") owns the line: it
// watches it while idle (a hung-up device, a peer that closed), takes it down when a send or
// the watch finds it broken, reports Lost once, tries to open it again about once a second and
// reports Back when it is open. Only the keeper releases a line, and only once no send is using
// it, so no send ever writes to a closed or reused descriptor.
//
// A record cut short by a stop keeps its rest; the next send on the same connection finishes it
// first, so the far end never sees a record broken in two. A new connection starts afresh.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "engine/outputs/output.h"
#include "engine/outputs/write_whole.h"
#include "platform/outcome.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"
#include "platform/wakeup_event.h"

namespace sondrel {

// An open line of some kind; releasing it (destruction) closes its descriptor.
class OpenLine {
  public:
    virtual ~OpenLine() = default;
    virtual int Descriptor() const = 0;
};

struct LineKind {
    // One attempt to open the line. May wait, but must end soon after `closing` is raised.
    std::function<Outcome<std::unique_ptr<OpenLine>>(const StopSignal& closing)> open;
    Medium medium = Medium::kDevice;
    // What the keeper polls an idle line for: 0 for a device (hang-ups are always reported),
    // POLLIN|POLLRDHUP for a socket (what the peer sends is read and dropped; end of stream
    // means it closed).
    short watchEvents = 0;
    std::chrono::milliseconds retryEvery{1000};
};

class ReconnectingLine {
  public:
    // `initial` is the line already opened by the caller (the device whose open decides Start);
    // without it the keeper's first attempt is made at once, and a failure reports Lost.
    // Throws std::system_error when the keeper thread cannot be started.
    ReconnectingLine(LineKind kind, LineEvents& events, std::unique_ptr<OpenLine> initial);
    ~ReconnectingLine();  // Close
    ReconnectingLine(const ReconnectingLine&) = delete;
    ReconnectingLine& operator=(const ReconnectingLine&) = delete;

    SendResult Send(std::string_view record, const StopSignal& stop);
    // Output::TrySend for a byte stream: what the line takes now; a record begun keeps its rest
    // here, as a record cut short by a stop does, and Send (of nothing, for FinishHeld) ends it.
    Attempt TrySend(std::string_view record);
    void Close();

  private:
    // Borrows the open line's descriptor for a send (senders_ counted): none with the result
    // that ends the send at once.
    struct Borrowed {
        int fd = -1;
        std::uint64_t generation = 0;
    };
    std::variant<Borrowed, SendResult> Borrow(const StopSignal* stop);
    // Gives the descriptor back; a send that found the line broken tells the keeper.
    void GiveBack(const WriteProgress& progress, std::uint64_t generation);
    void Keep();
    bool WatchUntilBroken(int fd, std::string& cause);
    void TakeDown();
    bool Reopen(std::string& cause);

    const LineKind kind_;
    LineEvents& events_;
    StopSignal closing_;
    WakeupEvent brokenEvent_;  // a send found the line broken: wakes the keeper's watch

    std::mutex lock_;
    std::condition_variable idle_;
    std::unique_ptr<OpenLine> line_;  // null while down
    std::uint64_t generation_ = 0;    // counts the lines opened
    std::optional<std::string> brokenCause_;
    int senders_ = 0;  // sends using line_'s descriptor right now
    bool closed_ = false;

    std::mutex sendTurn_;     // one send at a time: records never interleave
    std::string unfinished_;  // the rest of a record cut short, for line `unfinishedOn_`
    std::uint64_t unfinishedOn_ = 0;

    std::mutex closeTurn_;
    std::jthread keeper_;
};

}  // namespace sondrel

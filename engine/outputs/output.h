// Where a run's records go: one interface, one implementation per kind of output.
//
// The kinds: a serial device, UDP datagrams, a TCP connection Sondrel makes, and a TCP port
// Sondrel listens on. A run opens one output (OpenOutput), sends every record through it from
// its workers, and closes it on Stop. Nothing here blocks past the run's stop signal or Close:
// a send held up by flow control or a full socket ends as soon as either is raised.
//
// Line events: a line that breaks (a serial device that fails, a TCP connection that drops) is
// reported once through LineEvents::Lost and opened again in the background, about once a
// second, until Close; LineEvents::Back follows when it is open again. Records due while it is
// down are dropped, never queued, so no burst follows its return and the first bytes on the new
// line are a whole record.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stop_signal.h"

namespace sondrel {

enum class SendResult {
    kSent,      // handed whole to the line (or, for a listening port, to every client)
    kLineDown,  // the line is down: this record is dropped, not kept; the schedule goes on
    kStopped,   // `stop` is raised or the output is closed: nothing more will be sent
    kBusy,      // TrySend only: the line cannot take all of it now (see Attempt)
};

// What a send that never waits came to (Output::TrySend).
struct Attempt {
    SendResult result = SendResult::kBusy;
    // kBusy: how many bytes of the payload the line took, and whether the output keeps the rest
    // of the payload and writes it before anything else (FinishHeld). A byte stream that took
    // part of a record keeps the rest, so the far end never sees a record broken in two; an
    // output whose unit is the record (UDP) took whole records, and what it did not take is the
    // caller's to send again.
    std::size_t taken = 0;
    bool restHeld = false;
};

class Output {
  public:
    virtual ~Output() = default;

    // Sends one record, whole or not at all as the kind allows (a serial line cut mid-record
    // cannot take back what it sent; the next record still starts whole). Never blocks past
    // `stop` or Close. Safe from several threads at once; records never interleave: a send
    // waits for the one before it, which ends at its own stop (a run's workers share one) or
    // at Close.
    virtual SendResult Send(std::string_view record, const StopSignal& stop) = 0;

    // Sends several records at once, in order: `joined` holds them end to end, the record i
    // ending at ends[i]. A byte stream takes them in one write (the default: the bytes are the
    // same, only the write boundaries change); an output whose unit is the record (UDP: one
    // datagram each) keeps them apart. Whole or not at all as Send.
    virtual SendResult SendJoined(std::string_view joined, const std::vector<std::size_t>& ends,
                                  const StopSignal& stop) {
        static_cast<void>(ends);
        return Send(joined, stop);
    }

    // Sends one record (no `ends`) or several joined, as far as the line takes them without
    // waiting: a line's writer tries this first, so a line that keeps up costs its feed one
    // write and no hand-over to another thread. The default takes nothing, so every record goes
    // through the writer's own thread and Send.
    virtual Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) {
        static_cast<void>(joined);
        static_cast<void>(ends);
        return {};
    }
    // Writes the rest TrySend kept (Attempt::restHeld), waiting for the line as Send does; kSent
    // when nothing is kept.
    virtual SendResult FinishHeld(const StopSignal& stop) {
        static_cast<void>(stop);
        return SendResult::kSent;
    }

    // How long a record may wait for a reader the output serves itself (a listening port's
    // client) before that reader is dropped; set by the run before its first send. The default
    // serves no reader of its own.
    virtual void SetBacklog(std::chrono::milliseconds backlog) { static_cast<void>(backlog); }

    // Wakes every send, ends the background threads and releases the line. Idempotent; safe
    // from any thread except from inside a LineEvents call. Returns once nothing uses the line.
    virtual void Close() = 0;

    // What the output leads to, for messages: "/dev/ttyUSB0", "udp://127.0.0.1:10110".
    virtual const std::string& Where() const = 0;

    // How many bytes a second the line can carry (960 for 9600 baud 8N1); none for a network
    // output, whose pace is not the line's.
    virtual std::optional<double> CapacityBytesPerSecond() const = 0;
    // Why the output stopped taking records for good, for an output that has no line to
    // reopen (a stream whose write failed); none otherwise.
    virtual std::optional<std::string> FailureCause() const { return std::nullopt; }

  protected:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
};

// What happens to a line while it runs. Called from an output's own threads (and, for UDP,
// from the sending thread), one call at a time per output, Lost and Back alternating. Must not
// block and must not call the output's Close.
class LineEvents {
  public:
    virtual ~LineEvents() = default;
    virtual void Lost(const std::string& cause) = 0;
    virtual void Back() = 0;
    // An output with clients of its own (a listening port) turned one away for good: `who` is
    // its address ("127.0.0.1:50112"), `why` the reason. Told once per client; the line itself
    // is not down.
    virtual void ClientDropped(const std::string& who, const std::string& why) {
        static_cast<void>(who);
        static_cast<void>(why);
    }
    // Told by the line's writer (engine/line_writer.h), from a feed's thread or its own: the line
    // has taken nothing of a record of `category` for `behind` (once, until it takes records
    // again); it drops records older than its backlog (`dropped` so far, when it begins and then
    // once a minute while it lasts); it has taken every record waiting again (`dropped` in all
    // since it fell behind).
    virtual void Behind(const std::string& category, std::chrono::milliseconds behind) {
        static_cast<void>(category);
        static_cast<void>(behind);
    }
    virtual void Dropping(std::uint64_t dropped) { static_cast<void>(dropped); }
    virtual void TakingAgain(std::uint64_t dropped) { static_cast<void>(dropped); }
};

}  // namespace sondrel

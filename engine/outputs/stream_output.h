// Records to a descriptor the program was handed, such as its standard output, so a player's
// records can be piped into another tool or a file.
//
// Each record is one write loop under the output's turn, so records never interleave. The
// descriptor is written without blocking where that can be had without touching the caller's
// own file flags: a pipe, FIFO or terminal is opened afresh through /proc/self/fd with
// O_NONBLOCK, a socket is sent to with MSG_DONTWAIT; a regular file never holds a write up for
// long. While the reader takes nothing, a send waits in poll() together with the run's stop
// signal and Close, so neither is held up by a stalled reader.
//
// A record is never cut in half by a stop: one that has not begun is dropped, one that has begun
// is finished, waiting for the reader at most kFinishGrace more (a pipe never needs it: a record
// of at most PIPE_BUF bytes goes into a pipe whole or not at all).
//
// The stream has no line to reopen. A reader that has gone (EPIPE) ends it quietly, as a reader
// like `head` that has seen enough is no fault; any other write error ends it with a cause.
// Either way every later send is kStopped, so the workers end.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/outputs/output.h"
#include "platform/outcome.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel {

class StreamOutput final : public Output {
  public:
    static constexpr auto kFinishGrace = std::chrono::seconds(2);

    // Writes to `descriptor`, which stays the caller's (it is neither closed nor changed).
    // `where` names it in messages ("standard output").
    static Outcome<std::unique_ptr<StreamOutput>> Open(int descriptor, std::string where);

    enum class Medium { kPlain, kNonBlocking, kSocket };
    StreamOutput(UniqueFd descriptor, Medium medium, std::string where);

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    // What the reader takes now; a record begun keeps its rest, which the next send (or
    // FinishHeld) writes first.
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) override;
    SendResult FinishHeld(const StopSignal& stop) override { return Send({}, stop); }
    void Close() override;
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

    // The reader went away (EPIPE); nothing more is written.
    bool ReaderGone() const;
    // Why a write failed otherwise; nothing more is written.
    std::optional<std::string> FailureCause() const override;

  private:
    enum class Wait { kWritable, kFailed, kGaveUp };
    // Waits until the descriptor takes bytes again. While nothing of the record has gone out a
    // stop or Close ends the wait; once part of it has, only `deadline` does (when set).
    Wait WaitWritable(const StopSignal& stop, bool begun,
                      std::optional<std::chrono::steady_clock::time_point>& deadline);
    // Writes what the descriptor takes of `bytes` now, never waiting: how much went, and how
    // the stream ended if it did (the reader gone, a failure). turn_ held.
    struct Taken {
        std::size_t written = 0;
        std::optional<SendResult> ended;
    };
    Taken WriteNow(std::string_view bytes);
    // Writes `bytes` whole, waiting for the reader as Send says; `begun`: bytes before them (a
    // held rest) already went. turn_ held.
    SendResult WriteAll(std::string_view bytes, const StopSignal& stop, bool begun);
    // Ends the stream: the reader went (no cause) or a write failed. turn_ held.
    SendResult End(std::optional<std::string> cause);

    const Medium medium_;
    const std::string where_;
    StopSignal closing_;

    std::mutex turn_;  // guards the descriptor; Close takes it once no send is left
    UniqueFd descriptor_;
    std::string held_;  // the rest of a record TrySend began

    // How the stream ended, readable while a send waits.
    mutable std::mutex outcomeLock_;
    bool readerGone_ = false;
    std::optional<std::string> failure_;
};

}  // namespace sondrel

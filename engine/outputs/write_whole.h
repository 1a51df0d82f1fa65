// Writing bytes whole to a non-blocking descriptor without ever waiting past a stop.
//
// When the descriptor cannot take more (flow control, a full socket buffer), the write waits in
// poll() on it together with the run's stop signal and the output's closing signal, so the
// wait ends as soon as either is raised. Sockets are written with MSG_NOSIGNAL: a peer that has
// gone is an error to report, not a SIGPIPE that ends the process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/stop_signal.h"

namespace sondrel {

enum class Medium { kDevice, kSocket };

struct WriteProgress {
    enum class Status { kDone, kStopped, kFailed, kFull };  // kFull: WriteAvailable only
    Status status = Status::kDone;
    std::size_t written = 0;  // bytes taken by the descriptor, also when cut short
    std::string cause;        // kFailed: what went wrong, for a log line
};

// Writes all of `bytes` to `fd`. kStopped when `stop` or `closing` is raised before the last
// byte went (checked before the first byte too); kFailed when the descriptor fails or hangs up.
WriteProgress WriteWhole(int fd, Medium medium, std::string_view bytes, const StopSignal& stop,
                         const StopSignal& closing);

// Writes as much of `bytes` to `fd` as it takes now, never waiting: kDone when all went, kFull
// when the descriptor took no more (`written` says how much did), kFailed as WriteWhole.
WriteProgress WriteAvailable(int fd, Medium medium, std::string_view bytes);

// The reason a descriptor's poll() reported POLLERR/POLLHUP/POLLNVAL, as a cause for a log line.
std::string HangupCause(int fd, Medium medium, short revents);

}  // namespace sondrel

// The maximum-speed case of bench_pacing: the real dialog, in this process, playing as fast as
// the line takes the records.
#pragma once

#include "platform/exit_request_signals.h"

namespace sondrel::bench {

// Records per second to a drained pseudo-terminal at speed "max", and meanwhile the lateness
// of the dialog's event loop (a timer that should fire every 10 ms). Needs a QApplication.
// True when the event loop's p99 lateness met its goal and every record arrived whole.
bool RunMaxSpeedCase(const ExitRequestSignals& interruption);

}  // namespace sondrel::bench

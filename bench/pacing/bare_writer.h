// The machine's own floor for the pacing figures: a bare writer in this process, with none of
// Sondrel's work (no file, no lock, no screen), sends lines a fixed gap apart to a
// pseudo-terminal that the same kind of reader drains, at the real-time priority the player's
// threads take for records with a moment. What it misses, the machine misses: a virtual machine
// whose host holds up a write, a kernel busy elsewhere. Printed for information beside the
// cases, no goal of its own.
#pragma once

#include <optional>

#include "bench/support/schedule_figures.h"

namespace sondrel::bench {

struct BareWriterFigures {
    ScheduleFigures schedule;  // every line against the schedule fitted from the first
    int lines = 0;
    int slowWrites = 0;  // write(2) calls that took more than 1 ms
    double slowestWriteMs = 0;
    bool realTime = false;  // the writer got its real-time priority
};

// `lines` lines `gapMs` apart; nothing when the pseudo-terminal could not be opened or lines
// were lost.
std::optional<BareWriterFigures> MeasureBareWriter(int lines, int gapMs);

}  // namespace sondrel::bench

// Figures of records that arrived on many lines, against the one schedule they were played on.
//
// Every feed's record n was recorded n gaps after the same first moment, so record n of every
// feed is one moment, due at one instant: the schedule is that instant for each moment, fitted
// to the arrivals by the median (a first record that left late then moves nothing), at the speed
// played.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "bench/lines/udp_arrivals.h"

namespace sondrel::bench {

using Clock = std::chrono::steady_clock;

struct Layout {
    int feeds = 0;
    int feedsPerLine = 0;
    std::chrono::milliseconds gap{};
};

// The arrivals stamped in [from, to), with a sequence of at least `firstSequence`.
std::vector<Arrival> Between(const std::vector<Arrival>& arrivals, Clock::time_point from,
                             Clock::time_point to, int firstSequence = 0);

// Signed errors (ms) of `arrivals` from the schedule fitted to them at `speed`.
std::vector<double> PacingErrors(const std::vector<Arrival>& arrivals, const Layout& layout,
                                 double speed);

struct Spreads {
    std::vector<double> allFeedsMs;  // per complete moment: its last record less its first
    std::vector<double> linesMs;     // per complete moment: the lines' first records, likewise
    std::size_t moments = 0;         // complete moments (every feed's record arrived)
};
Spreads MomentSpreads(const std::vector<Arrival>& arrivals, const Layout& layout);

// Records missing or doubled per feed, between each feed's first and last sequence.
struct Gaps {
    std::size_t missing = 0;
    std::size_t doubled = 0;
};
Gaps CountGaps(const std::vector<Arrival>& arrivals, const Layout& layout);

struct InStep {
    int sequence = 0;    // the first moment in step
    double afterMs = 0;  // from the key to the last record of that moment
    double spreadMs = 0;
};
// After a key typed at `typed`: the first moment (sequence at least `firstSequence`) whose
// records all arrived after the key, every one within `toleranceMs` of the schedule fitted to
// the arrivals from `settled` on at `speed`. None when no moment was.
std::optional<InStep> FirstInStep(const std::vector<Arrival>& arrivals, const Layout& layout,
                                  Clock::time_point typed, Clock::time_point settled,
                                  Clock::time_point end, int firstSequence, double speed,
                                  double toleranceMs);

}  // namespace sondrel::bench

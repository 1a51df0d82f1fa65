/*
 * Turns stamped arrivals into timing figures: how far records lie from their due moments, how far
 * one moment's records lie apart, and when a new pace took hold after a key. PacingErrors and
 * FirstInStep fit the start of the schedule from the arrivals themselves, while MomentSpreads and
 * CountGaps need no schedule. Nothing is kept between calls, so the arrivals passed in decide what
 * a figure covers.
 */
#include "bench/lines/line_figures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "bench/support/schedule_figures.h"

namespace sondrel::bench {
namespace {

// At a 100 ms gap and speed 2, sequence 30 is due 30 * 100 / 2 = 1500 ms after sequence 0. The
// speed must not be zero.
double DueOffsetMs(int sequence, const Layout& layout, double speed) {
    return static_cast<double>(sequence) * static_cast<double>(layout.gap.count()) / speed;
}

// The instant (ms on the steady clock) of the moment at sequence 0, by the median.
double FittedOriginMs(const std::vector<Arrival>& arrivals, const Layout& layout, double speed) {
    std::vector<double> origins;
    origins.reserve(arrivals.size());
    for (const Arrival& a : arrivals) {
        // Each arrival gives its own estimate of the origin, so sequence 0 itself need not be
        // among them.
        origins.push_back(Milliseconds(a.stamp.time_since_epoch()) -
                          DueOffsetMs(a.sequence, layout, speed));
    }
    return Percentile(origins, 0.5);
}

}  // namespace

std::vector<Arrival> Between(const std::vector<Arrival>& arrivals, Clock::time_point from,
                             Clock::time_point to, int firstSequence) {
    std::vector<Arrival> chosen;
    for (const Arrival& a : arrivals) {
        if (a.stamp >= from && a.stamp < to && a.sequence >= firstSequence) chosen.push_back(a);
    }
    return chosen;
}

std::vector<double> PacingErrors(const std::vector<Arrival>& arrivals, const Layout& layout,
                                 double speed) {
    const double origin = FittedOriginMs(arrivals, layout, speed);
    std::vector<double> errors;
    errors.reserve(arrivals.size());
    for (const Arrival& a : arrivals) {
        // The origin comes from these same arrivals, so a delay shared by all of them does not
        // show. A negative error means early.
        errors.push_back(Milliseconds(a.stamp.time_since_epoch()) -
                         (origin + DueOffsetMs(a.sequence, layout, speed)));
    }
    return errors;
}

Spreads MomentSpreads(const std::vector<Arrival>& arrivals, const Layout& layout) {
    std::map<int, std::vector<const Arrival*>> moments;
    for (const Arrival& a : arrivals) moments[a.sequence].push_back(&a);
    Spreads spreads;
    const int lines = layout.feeds / layout.feedsPerLine;
    for (const auto& [sequence, records] : moments) {
        // A count short of or above the number of feeds leaves the moment out: a spread over part
        // of the feeds could look too small.
        if (records.size() != static_cast<std::size_t>(layout.feeds)) continue;
        ++spreads.moments;
        const auto [first, last] = std::minmax_element(
            records.begin(), records.end(),
            [](const Arrival* x, const Arrival* y) { return x->stamp < y->stamp; });
        spreads.allFeedsMs.push_back(Milliseconds((*last)->stamp - (*first)->stamp));
        std::vector<Clock::time_point> lineFirst(static_cast<std::size_t>(lines),
                                                 Clock::time_point::max());
        for (const Arrival* a : records) {
            // Feeds are numbered line by line: with 4 to a line, feeds 4 to 7 share index 1.
            auto& earliest = lineFirst[static_cast<std::size_t>(a->feed / layout.feedsPerLine)];
            earliest = std::min(earliest, a->stamp);
        }
        const auto [low, high] = std::minmax_element(lineFirst.begin(), lineFirst.end());
        spreads.linesMs.push_back(Milliseconds(*high - *low));
    }
    return spreads;
}

Gaps CountGaps(const std::vector<Arrival>& arrivals, const Layout& layout) {
    std::vector<std::vector<int>> sequences(static_cast<std::size_t>(layout.feeds));
    for (const Arrival& a : arrivals)
        sequences[static_cast<std::size_t>(a.feed)].push_back(a.sequence);
    Gaps gaps;
    for (std::vector<int>& feed : sequences) {
        // A feed with no arrivals has no first or last sequence to count between, so it adds to
        // neither figure.
        if (feed.empty()) continue;
        std::sort(feed.begin(), feed.end());
        // Sequences 3, 4, 4, 7 hold 3 unique values, so 1 is doubled; 7 - 3 + 1 = 5 places less
        // those 3 gives 2 missing. The largest is read at unique - 1 because std::unique leaves
        // the tail unspecified.
        const auto unique =
            static_cast<std::size_t>(std::unique(feed.begin(), feed.end()) - feed.begin());
        gaps.doubled += feed.size() - unique;
        gaps.missing += static_cast<std::size_t>(feed[unique - 1] - feed.front() + 1) - unique;
    }
    return gaps;
}

std::optional<InStep> FirstInStep(const std::vector<Arrival>& arrivals, const Layout& layout,
                                  Clock::time_point typed, Clock::time_point settled,
                                  Clock::time_point end, int firstSequence, double speed,
                                  double toleranceMs) {
    const std::vector<Arrival> after = Between(arrivals, typed, end, firstSequence);
    const std::vector<Arrival> steady = Between(arrivals, settled, end, firstSequence);
    if (steady.empty()) return std::nullopt;
    // Fitted to the settled stretch alone, so records sent during the change cannot pull the
    // origin, yet moments right after the key are judged against it too.
    const double origin = FittedOriginMs(steady, layout, speed);
    // Moments with a record from before the key are not counted: they are not all "after".
    std::map<int, std::vector<const Arrival*>> moments;
    for (const Arrival& a : after) moments[a.sequence].push_back(&a);
    for (const Arrival& a : arrivals) {
        if (a.stamp < typed) moments.erase(a.sequence);
    }
    // The map runs in ascending sequence, so the first moment to pass is the lowest-numbered one.
    for (const auto& [sequence, records] : moments) {
        if (records.size() != static_cast<std::size_t>(layout.feeds)) continue;
        const double due = origin + DueOffsetMs(sequence, layout, speed);
        const bool onTime = std::all_of(records.begin(), records.end(), [&](const Arrival* a) {
            return std::fabs(Milliseconds(a->stamp.time_since_epoch()) - due) <= toleranceMs;
        });
        if (!onTime) continue;
        const auto [first, last] = std::minmax_element(
            records.begin(), records.end(),
            [](const Arrival* x, const Arrival* y) { return x->stamp < y->stamp; });
        return InStep{sequence, Milliseconds((*last)->stamp - typed),
                      Milliseconds((*last)->stamp - (*first)->stamp)};
    }
    return std::nullopt;
}

}  // namespace sondrel::bench

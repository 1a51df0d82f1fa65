/*
 * Weighs a run's wanted byte rate against its line's capacity and words the warning, or returns an
 * empty string.
 */
#include "session/line_overload.h"

#include <cmath>

#include "engine/playback_clock.h"

namespace sondrel {

std::string OverloadSentence(const LineLoad::Rates& load, std::optional<double> capacity,
                             bool paused, double speed) {
    if (!capacity || paused || speed == PlaybackClock::kMaxSpeed) return {};
    // Wanting exactly the capacity still fits: 960 wanted of 960 gives no sentence.
    if (load.wantedPerSecond <= *capacity) return {};
    const auto rounded = [](double value) { return std::to_string(std::lround(value)); };
    return "The recordings need " + rounded(load.wantedPerSecond) +
           " bytes/s, more than the line carries (" + rounded(*capacity) +
           " bytes/s): the feeds fall behind.";
}

}  // namespace sondrel

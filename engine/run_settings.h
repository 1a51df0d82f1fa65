// How a run plays: decided once, by the plan (session/playback_plan.h), whichever driver asked
// (the dialog's Start, a replayed launch line, sondrel-play's options or rig file), and handed
// whole to the run that plays it. No other struct repeats these fields: a setting a run takes is
// added here, and reaches every driver and the run alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/log_form.h"
#include "engine/nmea/nmea_options.h"

namespace sondrel {

struct RunSettings {
    // The speed factor the run begins at (PlaybackClock::kSlowest..kFastest, or kMaxSpeed). The
    // run's clock carries it from then on, since the operator may change it while it plays.
    double speed = 1.0;
    // The recorded time of day (milliseconds since midnight) each feed's first pass begins at;
    // none: from the beginning.
    std::optional<std::int64_t> startAtMs;
    bool once = false;  // each feed plays its chain once, then ends
    // Whole seconds between records the run begins with, 0 for the recorded pace. The session's
    // poll interval carries it from then on (it may change under a running run).
    std::int32_t pollSeconds = 0;
    // How the logs of other tools are read beyond their lines (engine/log_form.h): the zone of
    // ISO stamps without one, UTC by default.
    LogReading logs{};
    // Re-timing of the NMEA sentences and the sentence filter (engine/nmea/record_treatment.h);
    // by default every record goes as recorded.
    nmea::NmeaOptions nmea;
    // How much a line that cannot keep up keeps waiting, measured on the records' moments,
    // before it drops its oldest (engine/line_writer.h).
    std::chrono::milliseconds lineBacklog{10'000};

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

}  // namespace sondrel

// What every worker of a playback run shares. All references must outlive the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/pacing_clock.h"
#include "engine/playback_clock.h"
#include "engine/playback_events.h"
#include "engine/raw_file_index.h"
#include "engine/run_settings.h"
#include "platform/thread_scheduling.h"
#include "platform/write_lock.h"

namespace sondrel {

struct PlaybackContext {
    const RawFileIndex& files;
    std::string dataDirectory;  // where the indexed files lie, ending with "/"
    // Whole seconds between records, 0 for pacing by the recorded times. Read before every
    // record, so a change reaches running workers.
    const std::atomic<std::int32_t>& pollInterval;
    PlaybackEvents& events;
    WriteLock& writeLock;  // shared with every copy of the program
    PacingClock& clock;
    PlaybackClock& playbackClock;  // the run's recorded time: speed and pause
    // How the run plays, as its plan decided: where each feed's first pass begins, whether the
    // chains play once, what each feed does to the NMEA sentences. Its speed and poll interval
    // are where the run began; `playbackClock` and `pollInterval` carry them from then on.
    RunSettings settings{};
    // How a worker's thread is scheduled for records that keep a moment and for overdue ones
    // (record_urgency.h); none: the threads stay as they were made.
    ThreadScheduling* scheduling = nullptr;
};

}  // namespace sondrel

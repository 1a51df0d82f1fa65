// What every worker of a playback run shares. All references must outlive the run.
#pragma once

#include <atomic>
#include <cstdint>

#include "pacing_clock.h"
#include "playback_ui.h"
#include "raw_file_index.h"
#include "write_lock.h"

namespace sondrel {

struct PlaybackContext {
    const RawFileIndex& files;                      // RawFileMap
    const std::atomic<std::int32_t>& pollInterval;  // g_nPollInterval
    PlaybackUi& ui;
    WriteLock& writeLock;  // g_hWriteMutex
    PacingClock& clock;
};

}  // namespace sondrel

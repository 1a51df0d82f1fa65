// What every worker of a playback run shares. All references must outlive the run.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/pacing_clock.h"
#include "engine/playback_ui.h"
#include "engine/raw_file_index.h"
#include "platform/write_lock.h"

namespace sondrel {

struct PlaybackContext {
    const RawFileIndex& files;                      // RawFileMap
    const std::atomic<std::int32_t>& pollInterval;  // g_nPollInterval
    PlaybackUi& ui;
    WriteLock& writeLock;  // g_hWriteMutex
    PacingClock& clock;
};

}  // namespace sondrel

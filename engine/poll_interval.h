// g_nPollInterval: whole seconds between payloads, 0 for pacing by the recorded times.
//
// Written by the user-interface thread (Start, Stop, the batch replay) and read by every worker
// before each record, so it is atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace sondrel {

extern std::atomic<std::int32_t> g_nPollInterval;

}  // namespace sondrel

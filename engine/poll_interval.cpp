/*
 * Defines the atomic interval, which starts as pacing by recorded times.
 */
#include "engine/poll_interval.h"

namespace sondrel {

std::atomic<std::int32_t> g_nPollInterval{0};

}  // namespace sondrel

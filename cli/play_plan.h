// What sondrel-play is to play and where to: its options handed to the session's plan builders
// (session/playback_plan.h), a launch argument's or the RAW file paths'.
#pragma once

#include "cli/play_options.h"
#include "session/playback_plan.h"
#include "session/site_settings.h"

namespace sondrel::play {

// Reads the files the options name (the data directory for a launch argument, each path
// otherwise) and makes the plan, or says why there is none.
PlanRead MakePlayPlan(const PlayOptions& options, const SiteSettings& settings);

}  // namespace sondrel::play

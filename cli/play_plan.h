// What sondrel-play is to play and where to: the files and the chains that begin at them, the
// output, and the poll interval, from the command line and the site settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/play_options.h"
#include "engine/raw_file_index.h"
#include "session/site_settings.h"

namespace sondrel::play {

// The output "-" stands for: the program's standard output.
inline constexpr std::string_view kStandardOutput = "-";

struct PlayPlan {
    RawFileIndex files;
    // Where the files lie: none for the data directory (the launch form), "" when their names
    // are paths of their own (the path form).
    std::optional<std::string> directory;
    std::vector<std::int32_t> keys;  // one chain, one feed, each
    std::string target;              // a port (COMn), an output address, or kStandardOutput
    std::int32_t pollSeconds = 0;
    // Lines to show before playing, each "<name>: <what>" (a feed left out, a poll interval
    // not taken).
    std::vector<std::string> notices;
};

struct PlanRead {
    std::optional<PlayPlan> plan;
    std::vector<std::string> faults;  // when there is no plan: "<file or port>: <cause>" each
};

// Reads the files the options name (the data directory for a launch argument, each path
// otherwise) and makes the plan.
PlanRead MakePlayPlan(const PlayOptions& options, const SiteSettings& settings);

}  // namespace sondrel::play

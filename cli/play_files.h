// The path form: RAW files named on the command line, each one a feed of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/raw_file_index.h"

namespace sondrel::play {

struct PathFeeds {
    // The paths as given, read after an empty directory. Their keys leave a gap after each
    // one: a worker's chain runs on through the next key while it shares the file's prefix, so
    // "a/GPS_1.raw" and "a/GPS_2.raw" given together would otherwise play as one chain.
    RawFileIndex files;
    std::vector<std::int32_t> keys;  // one per path, in the order given
};

PathFeeds IndexPaths(const std::vector<std::string>& paths);

// Why `path` cannot be played ("No such file or directory", "not a regular file", "empty
// file"), or nothing when it can.
std::optional<std::string> RawFileFault(const std::string& path);

}  // namespace sondrel::play

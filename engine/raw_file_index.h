// The catalogue's numbering of RAW files: file index -> bare file name, as the directory
// enumeration found them (extension included, no directory part).
//
// The playback session owns the one instance. It is filled once at start-up, only read while
// playback runs, and emptied at Exit after every worker has been joined, so readers need no
// lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace sondrel {

using RawFileIndex = std::map<std::int32_t, std::string>;

}  // namespace sondrel

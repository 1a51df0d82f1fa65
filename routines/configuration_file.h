// Loads the settings of any named configuration file into the process environment.
//
// Unlike the site configuration loader, the settings are handed over as written: no trimming
// and no change of case, and a setting NAME= with nothing after the "=" removes NAME.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sondrel {

// Lines are read in pieces of at most this many characters; each piece counts as a line.
inline constexpr std::size_t kConfigurationFilePiece = 131;

// Reads `path` line by line. A line without "=" is skipped; the setting is the text before the
// line's first ";" (an empty setting is skipped). NAME=VALUE sets NAME, NAME= removes it. True
// when the whole file was read and every setting accepted. False, after a stop box, when the
// file cannot be opened ("File Open Error") or a setting is refused ("File Read Error": no "="
// before the comment, an empty name, or a zero byte); the settings before it stay applied.
bool LoadConfigurationFile(const std::string& path);

}  // namespace sondrel

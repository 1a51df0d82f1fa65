// Writing a batch file so that it is either wholly the new line or left as it was.
//
// The line goes to a new file beside the target, which is then renamed over it: a reader (or a
// rig starting the batch file at that moment) never sees a half-written file, and a failed save
// leaves nothing behind. No directory is created: a missing data directory is reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sondrel::batch {

struct BatchFileError {
    int error = 0;     // the errno of the step that failed
    std::string text;  // the operator's text, naming the path and the cause
};

// Writes `line` exactly (no line end added) as the file `path`, replacing a file of that name.
// A new file gets the execute bits the umask allows, so it can be run directly; a replaced file
// keeps its mode, and its owner and group where the process may set them. nullopt on success.
std::optional<BatchFileError> WriteBatchFile(const std::string& path, std::string_view line);

// The text for a file that could not be created or written, worded as the operator knows
// these messages: "<path> contains an incorrect path.", "Access to <path> was denied.", ...
std::string BatchFileErrorText(const std::string& path, int error);

}  // namespace sondrel::batch

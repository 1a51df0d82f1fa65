// Reading a launch argument back: the command line's launch argument and its fields.
//
// The parse follows the saved format loosely, the way scripts written by hand have always been
// read: the port is whatever stands before the first "@", the one character after the "@" is
// skipped whatever it is, the poll interval runs to the next ",", and every text before a
// further "," is a file name. Text after the last "," is ignored. Numbers are read as the C
// library's atoi reads them, with values beyond the int range clamped instead of overflowing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::batch {

// atoi: leading blanks, an optional sign, then digits up to the first non-digit; 0 when no
// digit follows. A value beyond the 32-bit range reads as INT32_MAX or INT32_MIN.
std::int32_t ReadNumber(std::string_view text);

// The launch argument among the program's arguments (program name and the toolkit's own
// options already removed): the first argument that is not empty and does not begin with "-"
// or "/". Arguments beginning with either are switches; every later argument is ignored.
std::optional<std::string> FindLaunchArgument(const std::vector<std::string>& arguments);

// One file name of the argument with the parts the replay looks up.
struct LaunchFile {
    std::string name;      // the text before its ","
    std::string category;  // before the first "_"; empty when there is no "_"
    // After the first "_" up to the first "." after it; empty when either is missing. Only the
    // first file's time stamp is used.
    std::string timeStamp;
};

// The fields of a launch argument, in the order the replay applies them.
struct LaunchArgument {
    std::string portText;       // text before the first "@"
    std::int32_t pollInterval;  // the poll text read as a number
    std::int32_t portNumber;    // the port text after its first three characters, as a number
    std::vector<LaunchFile> files;
};

// Splits `argument`; nullopt when it has no "@" or begins with one (no port setting).
std::optional<LaunchArgument> ParseLaunchArgument(std::string_view argument);

}  // namespace sondrel::batch

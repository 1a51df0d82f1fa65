// The batch launch line that Save Selections writes, and the path of its batch file.
//
// A saved line is "<executable directory>Sondrel [switches] <port>@,<poll>,<cat>_<stamp>.raw,...,"
// and the whole content of Batch_<port>.bat in the data directory. The file is run by a shell, and
// the categories, the time stamp and the executable directory come from file names and site
// settings that anyone who can write those places controls, so each word of the line is
// written for the shell: bare when a shell leaves every character of it alone, otherwise
// single-quoted. Ordinary lines are thus byte for byte the classic format, and a word holding
// a blank or a shell character reaches the program whole and is never run as a command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::batch {

// What a save writes: the port item's text, the poll interval (0 or more) and the selected
// categories in list order, all with the one time stamp.
struct LaunchSelection {
    std::string port;
    std::int32_t pollInterval = 0;
    std::vector<std::string> categories;
    std::string timeStamp;
};

// `word` as one shell word: unchanged when it is not empty and holds only letters, digits and
// _ @ , . : + - /; otherwise in single quotes, each ' written as '\''.
std::string ShellWord(std::string_view word);

// The launch argument: "<port>@,<poll>," then "<category>_<time stamp>.raw," for each category.
std::string FormatLaunchArgument(const LaunchSelection& selection);

// The first file name of the selection that a launch argument cannot carry, or none. The
// argument separates its file names with ",", so a name holding one would replay as other
// files than the ones saved.
std::optional<std::string> NameTheLineCannotCarry(const LaunchSelection& selection);

// The box that refuses to save such a name.
std::string NameTheLineCannotCarryText(std::string_view fileName);

// The whole batch line: the executable path (`executableDirectory` + "Sondrel"), the
// `switches` ("--speed=2", each beginning with "-" so that no copy takes one for the launch
// argument), then the launch argument; one blank between words, each made safe with ShellWord.
// No line end.
std::string FormatBatchLine(std::string_view executableDirectory, const LaunchSelection& selection,
                            const std::vector<std::string>& switches = {});

// "<data root>SondrelData/Batch_<port>.bat". The data root ends with "/" and is used as it is.
std::string BatchFilePath(std::string_view dataRoot, std::string_view port);

// The directory the saved line starts Sondrel from: the ZYLExe setting as it is when there is
// one; otherwise the running executable's own directory with a trailing "/", so that the line
// runs the very program that saved it. Empty when neither is known.
std::string LaunchExecutableDirectory(const std::optional<std::string>& zylExe);

// The running executable's directory ending with "/"; empty when the kernel cannot tell.
std::string RunningExecutableDirectory();

// The poll interval a save writes: 0 unless the override box is ticked, then the edit's signed
// number with a negative number written as 0.
std::int32_t SavedPollInterval(bool overrideTicked, std::int32_t editNumber);

}  // namespace sondrel::batch

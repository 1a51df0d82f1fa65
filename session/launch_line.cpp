/*
 * Puts together the text of a batch file and the path it goes to. FormatBatchLine joins the
 * program path, the switches and the result of FormatLaunchArgument, passing each through
 * ShellWord. FormatLaunchArgument does not look for commas inside names, so NameTheLineCannotCarry
 * has to be asked before a line is built.
 */
#include "session/launch_line.h"

#include "engine/raw_file_name.h"
#include "platform/executable_path.h"

namespace sondrel::batch {
namespace {

// A character not listed here only causes quoting: "=" is absent, so "--speed=2" is written in
// quotes and the shell strips them again. Bytes outside ASCII are quoted too.
bool LeftAloneByShell(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '_':
        case '@':
        case ',':
        case '.':
        case ':':
        case '+':
        case '-':
        case '/':
            return true;
        default:
            return false;
    }
}

}  // namespace

// An empty word becomes a pair of quotes, since written bare it would vanish and shift the words
// after it.
std::string ShellWord(std::string_view word) {
    bool bare = !word.empty();
    for (char c : word) bare = bare && LeftAloneByShell(c);
    if (bare) return std::string(word);

    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new one opened: a'b becomes 'a'\''b'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

// Port "COM3", interval 5, category "GPS" and stamp "1200" give "COM3@,5,GPS_1200.raw,". The last
// comma is needed: ParseLaunchArgument drops a name that no comma follows.
std::string FormatLaunchArgument(const LaunchSelection& selection) {
    std::string argument = selection.port + "@";
    argument += "," + std::to_string(selection.pollInterval) + ",";
    for (const std::string& category : selection.categories) {
        argument += RawFileName(category, selection.timeStamp) + ",";
    }
    return argument;
}

std::optional<std::string> NameTheLineCannotCarry(const LaunchSelection& selection) {
    for (const std::string& category : selection.categories) {
        std::string name = RawFileName(category, selection.timeStamp);
        if (name.find(',') != std::string::npos) return name;
    }
    return std::nullopt;
}

std::string NameTheLineCannotCarryText(std::string_view fileName) {
    return "Cannot save " + std::string(fileName) +
           ": a batch line separates its file names with \",\", so a name holding one cannot "
           "be saved.\r\nRename the file to save this selection.";
}

std::string FormatBatchLine(std::string_view executableDirectory, const LaunchSelection& selection,
                            const std::vector<std::string>& switches) {
    // The name is appended directly, so the directory must bring its own trailing slash.
    std::string line = ShellWord(std::string(executableDirectory) + "Sondrel");
    for (const std::string& word : switches) line += " " + ShellWord(word);
    return line + " " + ShellWord(FormatLaunchArgument(selection));
}

std::string BatchFilePath(std::string_view dataRoot, std::string_view port) {
    return DataDirectory(dataRoot) + "Batch_" + std::string(port) + ".bat";
}

// A setting that is present but empty still wins over the running program's directory.
std::string LaunchExecutableDirectory(const std::optional<std::string>& zylExe) {
    if (zylExe) return *zylExe;
    return RunningExecutableDirectory();
}

std::string RunningExecutableDirectory() {
    // An unknown directory stays empty; adding the slash to it would point at the root directory.
    std::string directory = ExecutableDirectory().value_or("");
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

std::int32_t SavedPollInterval(bool overrideTicked, std::int32_t editNumber) {
    if (!overrideTicked || editNumber < 0) return 0;
    return editNumber;
}

}  // namespace sondrel::batch

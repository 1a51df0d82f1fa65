#include "cli/play_options.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "cli/command_line.h"
#include "session/playback_switches.h"

namespace sondrel::play {
namespace {

bool IsLaunchArgument(std::string_view argument) {
    return argument.find('@') != std::string_view::npos && !argument.starts_with('/') &&
           !argument.starts_with('.');
}

std::optional<std::int32_t> ParseSeconds(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Takes one option's value into `options`; an error sentence when the value is refused.
std::string TakeValue(std::string_view name, std::string_view value, PlayOptions& options) {
    const std::string quoted = "'" + std::string(value) + "'";
    if (name == "--to") {
        options.to = std::string(value);
    } else if (name == "--speed") {
        const auto speed = ParseSpeed(value);
        if (!speed) return "--speed: " + quoted + " is no speed (a number from 0.1 to 100, or max)";
        options.speed = *speed;
    } else if (name == "--start-at") {
        const auto start = ParseTimeOfDay(value);
        if (!start) return "--start-at: " + quoted + " is no time of day (HH:MM:SS)";
        options.startAtMs = start;
    } else if (name == "--poll") {
        const auto seconds = ParseSeconds(value);
        if (!seconds) return "--poll: " + quoted + " is no number of whole seconds";
        options.pollSeconds = seconds;
    }
    return {};
}

constexpr const char* kValued[] = {"--to", "--speed", "--start-at", "--poll"};

// The options sondrel-play knows; a later value of the same option wins.
void AddPlayOptions(cli::CommandLine& line) {
    for (const char* valued : kValued) line.AddValued(valued);
    line.AddFlag("--once");
    line.AddFlag("--quiet,-q");
    line.AddOperands();
}

}  // namespace

OptionsRead ReadPlayOptions(const std::vector<std::string>& arguments) {
    OptionsRead read;
    PlayOptions& options = read.options;
    cli::CommandLine line;
    AddPlayOptions(line);
    const cli::CommandLine::Read parsed = line.Parse(arguments);
    options.help = parsed.request == cli::CommandLine::Request::kHelp;
    options.version = parsed.request == cli::CommandLine::Request::kVersion;
    if (options.help || options.version) return read;
    if (!parsed.error.empty()) {
        read.error = parsed.error;
        return read;
    }
    for (const char* name : kValued) {
        for (const std::string& value : line.Values(name)) {
            read.error = TakeValue(name, value, options);
            if (!read.error.empty()) return read;
        }
    }
    options.once = line.Given("--once");
    options.quiet = line.Given("--quiet");

    std::vector<std::string> positional = line.Operands();
    if (positional.empty()) {
        read.error = "nothing to play: give a launch argument or RAW files (see --help)";
    } else if (positional.front() == "-") {
        read.error = "-: records are read from files, not from standard input";
    } else if (IsLaunchArgument(positional.front())) {
        if (positional.size() > 1) {
            read.error = positional[1] + ": a launch argument plays alone, without other files";
        } else {
            options.launchArgument = positional.front();
        }
    } else {
        for (const std::string& file : positional) {
            if (IsLaunchArgument(file)) {
                read.error = file + ": a launch argument plays alone, without other files";
                return read;
            }
            if (file == "-") {
                read.error = "-: records are read from files, not from standard input";
                return read;
            }
        }
        options.files = std::move(positional);
    }
    return read;
}

std::vector<std::string> PlayOptionNames() {
    cli::CommandLine line;
    AddPlayOptions(line);
    return line.OptionNames();
}

std::string PlayUsage() {
    return R"(Usage: sondrel-play [OPTION]... LAUNCH-ARGUMENT
       sondrel-play [OPTION]... FILE.raw...
Plays recorded instrument data (RAW files) at the recorded pace onto a serial port, a network
output or standard output, without a display.

What to play:
  LAUNCH-ARGUMENT    a selection exactly as Sondrel takes it, e.g. COM3@,5,GYRO_T0115.raw,
                     DEPTH_T0115.raw, -- the feeds are chosen from the recordings in
                     $ZYLSHIP/SondrelData/ by Sondrel's rules, with ZYL40.CFG read from beside
                     the executable, else from /; a saved batch line runs as written
  FILE.raw...        RAW files: each file is one feed, played and looped on its own (a file
                     whose name holds "@" is given as ./NAME)

Options:
  --to ADDRESS       where the records go: a port (COM1 .. COM60, through SONDREL_COMn),
                     a device path (/dev/ttyUSB0), udp://HOST:PORT, tcp://HOST:PORT,
                     tcp-listen://[HOST]:PORT, or - for standard output
                     (default: the launch argument's port, else -)
  --speed=X|max      play X times as fast (0.1 to 100), or max: as fast as the output takes
                     the records
  --start-at=HH:MM:SS
                     begin each feed at its first record recorded at or after that time of day
  --poll=SECONDS     send one record every SECONDS instead of at the recorded pace (0: the
                     recorded pace; overrides the launch argument's poll interval)
  --once             play each feed once, then end (status 0 once every feed has played)
  --quiet, -q        no progress lines
  --help, -h         show this text
  --version          show the version

Progress goes to standard error: on a terminal one live line per feed (file, recorded time,
records sent, lateness); otherwise a line per feed every few seconds. Every record is one write
under the write lock shared with every copy of Sondrel on the machine.

SIGINT or SIGTERM ends playback at once, never within a record. A reader of standard output
that goes away (such as head) ends playback quietly.

Exit status: 0 when playback ended as asked (--once, a signal, the reader gone); 1 when a file
or the output failed, with one line "sondrel-play: <file or port>: <cause>" for each fault;
2 for a command line that cannot be used.

Example:
  sondrel-play --speed=10 --once --to udp://127.0.0.1:10110 GYRO_T0115.raw DEPTH_T0115.raw
)";
}

}  // namespace sondrel::play

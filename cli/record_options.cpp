#include "cli/record_options.h"

#include <charconv>
#include <map>

#include "cli/command_line.h"
#include "cli/rig_file.h"
#include "engine/raw_file_name.h"
#include "platform/serial_line.h"
#include "platform/text.h"

namespace sondrel::cli {
namespace {

Failure Fault(std::string text) {
    return Failure{0, std::move(text)};
}

using text::Quoted;

Outcome<int> ParseBaud(std::string_view text) {
    int baud = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), baud);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return Fault("--baud: " + Quoted(text) + " is not a whole number");
    }
    if (!BaudSpeed(baud)) {
        return Fault("--baud: " + std::to_string(baud) +
                     " is not a supported rate (1200, 1800, 2400, 4800, 9600, 19200, 38400, "
                     "57600, 115200 or 230400)");
    }
    return baud;
}

}  // namespace

std::optional<std::string> CategoryFault(std::string_view category) {
    if (category.empty()) return "is empty";
    for (const char c : category) {
        if (c == '/') return "holds '/' (a category is a plain name, not a path)";
        if (c == '_') {
            return "holds '_', which ends the category in a file name (<category>_<date>.raw), "
                   "so the player would not find the recording under this category";
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "holds a control character";
        }
    }
    if (category == "." || category == "..") return "is not a name";
    return std::nullopt;
}

Outcome<std::string> DefaultRecordDirectory(const std::optional<std::string>& dataRoot) {
    if (!dataRoot || dataRoot->empty()) {
        return Fault("--dir is not given and ZYLSHIP (the data root) is not set");
    }
    if (dataRoot->back() != '/') {
        return Fault("ZYLSHIP " + Quoted(*dataRoot) +
                     " does not end with '/' (give the data root as the player takes it)");
    }
    return DataDirectory(*dataRoot);
}

namespace {

constexpr const char* kRig = "--rig";

// The options sondrel-record knows; none may be given twice.
void AddRecordOptions(CommandLine& line) {
    for (const char* valued : {"--from", "--category", "--dir", "--baud"}) {
        line.AddValued(valued, CommandLine::Repeats::kRefused);
    }
    line.AddValued(kRig, CommandLine::Repeats::kRefused);
    line.AddFlag("--utc");
}

// The rig file's line of each option the file gives (those the command line gives are not here).
using Origins = std::map<std::string, int, std::less<>>;

std::string Where(const std::string& path, int line) {
    return path + ":" + std::to_string(line) + ": ";
}

// The rig file's words, less the options the command line (`given`) gives itself; or why the
// file cannot be used, naming it and the line at fault.
std::string RigWords(const std::string& path, const CommandLine& given,
                     std::vector<std::string>& words, Origins& origins) {
    const play::RigRead rig = play::ReadRigFile(path);
    if (!rig.error.empty()) return rig.error;
    // Each line checked against the options' table; the words are parsed once, by the caller.
    CommandLine table;
    AddRecordOptions(table);
    for (const play::RigLine& rigLine : rig.lines) {
        const std::string where = Where(path, rigLine.number);
        const std::string& head = rigLine.words.front();
        const CommandLine::Read checked = table.CheckLine(rigLine.words);
        if (checked.request != CommandLine::Request::kRun) {
            return where + head.substr(0, head.find('=')) + ": not in a rig file";
        }
        if (!checked.error.empty()) return where + checked.error;
        const std::string name = table.OptionOf(head);
        if (name == kRig) return where + "--rig: a rig file names no other rig file";
        if (const auto earlier = origins.find(name); earlier != origins.end()) {
            return where + name + ": given twice (line " + std::to_string(earlier->second) +
                   " too)";
        }
        origins[name] = rigLine.number;
        if (given.Given(name)) continue;
        words.insert(words.end(), rigLine.words.begin(), rigLine.words.end());
    }
    // The command line's options are its own, not the file's.
    std::erase_if(origins, [&](const auto& origin) { return given.Given(origin.first); });
    return {};
}

// The options of a line already read without fault.
Outcome<RecordOptions> TakeOptions(const CommandLine& line) {
    RecordOptions options;
    const auto from = line.Value("--from");
    const auto category = line.Value("--category");
    if (!from) return Fault("--from: not given (the source to record)");
    if (!category) return Fault("--category: not given (the name of the recording)");

    auto source = recorder::ParseSourceAddress(*from);
    if (!source) return Fault("--from: " + Quoted(*from) + ": " + source.Fault().reason);
    options.source = std::move(source).Value();

    if (auto fault = CategoryFault(*category)) {
        return Fault("--category: " + Quoted(*category) + " " + *fault);
    }
    options.category = *category;

    options.directory = line.Value("--dir");
    if (const auto baud = line.Value("--baud")) {
        if (options.source.kind != recorder::SourceAddress::Kind::kSerial) {
            return Fault("--baud: applies to a serial device only, not to " + Quoted(*from));
        }
        auto rate = ParseBaud(*baud);
        if (!rate) return rate.Fault();
        options.baud = rate.Value();
    }
    if (line.Given("--utc")) options.zone = recorder::TimeZone::kUtc;
    return options;
}

}  // namespace

Outcome<RecordOptions> ParseRecordOptions(const std::vector<std::string_view>& arguments) {
    const std::vector<std::string> given(arguments.begin(), arguments.end());
    CommandLine first;
    AddRecordOptions(first);
    const auto firstRead = first.Parse(given);
    RecordOptions options;
    // Asking for help or the version is answered whatever else the line holds.
    options.help = firstRead.request == CommandLine::Request::kHelp;
    options.version = firstRead.request == CommandLine::Request::kVersion;
    if (options.help || options.version) return options;
    if (!firstRead.error.empty()) return Fault(firstRead.error);

    // A rig file's lines stand before the command line's, less the options it gives itself.
    std::vector<std::string> words;
    Origins origins;
    const auto rig = first.Value(kRig);
    if (rig) {
        if (auto fault = RigWords(*rig, first, words, origins); !fault.empty()) {
            return Fault(std::move(fault));
        }
    }
    words.insert(words.end(), given.begin(), given.end());
    CommandLine line;
    AddRecordOptions(line);
    if (const auto read = line.Parse(words); !read.error.empty()) return Fault(read.error);
    auto taken = TakeOptions(line);
    if (taken) return taken;
    // A fault in a value the rig file gave names its line.
    const std::string& reason = taken.Fault().reason;
    const auto origin = origins.find(reason.substr(0, reason.find(':')));
    if (origin == origins.end()) return taken;
    return Fault(Where(*rig, origin->second) + reason);
}

std::vector<std::string> RecordOptionNames() {
    CommandLine line;
    AddRecordOptions(line);
    return line.OptionNames();
}

std::string RecordHelp() {
    return R"(Usage: sondrel-record --from ADDRESS --category NAME [--dir DIR] [--utc] [--baud N]
       sondrel-record --rig FILE [OPTION]...
       sondrel-record --help | --version

Records the lines an instrument sends as RAW records that Sondrel plays back: each line is
written as "MM/DD/YYYY HH:MM:SS.mmm " (the time its first byte arrived) followed by the line
exactly as received, line end included. The file is DIR/NAME_YYYYMMDD.raw, dated like its
records, so a new one begins at midnight; an existing file is added to, never overwritten.

Options:
  --from ADDRESS    where the lines come from:
                      /dev/ttyUSB0      a serial device (held exclusively; 9600 8N1 unless
                                        --baud says otherwise)
                      udp://[HOST]:PORT datagrams arriving on PORT (no HOST: every local
                                        address; a multicast group is joined)
                      tcp://HOST:PORT   a TCP server to connect to
  --category NAME   the recording's category, the first part of its file name; a plain name
                    without '/' or '_'
  --dir DIR         the directory to write in (default: $ZYLSHIP/SondrelData/)
  --utc             stamp records in UTC (default: local time)
  --baud N          the serial line's rate: 1200, 1800, 2400, 4800, 9600, 19200, 38400,
                    57600, 115200 or 230400 (default 9600)
  --rig FILE        read the options from FILE, one a line (# begins a comment), as
                    sondrel-play reads a rig file; an option given on the command line
                    replaces the file's
  -h, --help        show this text
  --version         show the version

A line ends with LF, CR LF or a CR alone (a record whose line ends with a CR alone gets an LF
after it). Each UDP datagram ends the line it holds: a datagram without a line end is a record
of its own, given an LF as a line cut short by SIGTERM is. A line longer than 1048576 bytes is
recorded as several records, and standard error says so once. The day file is taken when the
recording starts, so a second recorder of the same category and day is refused at once.

Every record is written whole with one write and the file is synced at least once a second.
Lines are stamped as they are read, by a thread that never waits for the disk; should the disk
fall 16 MiB of lines behind, reading pauses until it catches up, and standard error says so.
SIGINT, SIGTERM or SIGHUP ends the recording: what has arrived is written (a line cut short
gets a line end of its own), and the exit status is 0. A lost source (a device hang-up, a
closed connection) is reported on standard error and opened again about once a second; so is
a tcp:// source that is not there at the start (reported once, then "back").

Exit status: 0 when ended by a signal, 1 on a runtime error (a device or port cannot be opened, a
record cannot be written: the file then still ends with a whole record), 2 on an option error
(one in a rig file names the file and line).
)";
}

}  // namespace sondrel::cli

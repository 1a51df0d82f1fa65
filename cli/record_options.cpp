#include "cli/record_options.h"

#include <charconv>

#include "cli/command_line.h"
#include "engine/raw_file_name.h"
#include "platform/serial_line.h"

namespace sondrel::cli {
namespace {

Failure Fault(std::string text) {
    return Failure{0, std::move(text)};
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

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

// The options sondrel-record knows; none may be given twice.
void AddRecordOptions(CommandLine& line) {
    for (const char* valued : {"--from", "--category", "--dir", "--baud"}) {
        line.AddValued(valued, CommandLine::Repeats::kRefused);
    }
    line.AddFlag("--utc");
}

}  // namespace

Outcome<RecordOptions> ParseRecordOptions(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    AddRecordOptions(line);
    const auto parsed = line.Parse(std::vector<std::string>(arguments.begin(), arguments.end()));
    RecordOptions options;
    // Asking for help or the version is answered whatever else the line holds.
    options.help = parsed.request == CommandLine::Request::kHelp;
    options.version = parsed.request == CommandLine::Request::kVersion;
    if (options.help || options.version) return options;
    if (!parsed.error.empty()) return Fault(parsed.error);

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

std::vector<std::string> RecordOptionNames() {
    CommandLine line;
    AddRecordOptions(line);
    return line.OptionNames();
}

std::string RecordHelp() {
    return R"(Usage: sondrel-record --from ADDRESS --category NAME [--dir DIR] [--utc] [--baud N]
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
SIGINT or SIGTERM ends the recording: what has arrived is written (a line cut short gets a line
end of its own), and the exit status is 0. A lost source (a device hang-up, a closed
connection) is reported on standard error and opened again about once a second.

Exit status: 0 when ended by a signal, 1 on a runtime error (the source cannot be opened, a
record cannot be written: the file then still ends with a whole record), 2 on an option error.
)";
}

}  // namespace sondrel::cli

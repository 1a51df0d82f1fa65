#include "cli/record_options.h"

#include <charconv>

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

// The options that take a value, and where it goes.
enum class Valued { kFrom, kCategory, kDir, kBaud };

struct ValuedOption {
    std::string_view name;
    Valued which;
};

constexpr ValuedOption kValued[] = {
    {"--from", Valued::kFrom},
    {"--category", Valued::kCategory},
    {"--dir", Valued::kDir},
    {"--baud", Valued::kBaud},
};

struct Given {
    std::optional<std::string> from;
    std::optional<std::string> category;
    std::optional<std::string> dir;
    std::optional<std::string> baud;
    bool utc = false;

    std::optional<std::string>& Slot(Valued which) {
        switch (which) {
            case Valued::kFrom:
                return from;
            case Valued::kCategory:
                return category;
            case Valued::kDir:
                return dir;
            case Valued::kBaud:
                break;
        }
        return baud;
    }
};

Outcome<int> ParseBaud(std::string_view text) {
    int baud = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), baud);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return Fault("--baud " + Quoted(text) + " is not a whole number");
    }
    if (!BaudSpeed(baud)) {
        return Fault("--baud " + std::to_string(baud) +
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

Outcome<RecordOptions> ParseRecordOptions(const std::vector<std::string_view>& arguments) {
    // Asking for help is answered whatever else the line holds, wrong options included.
    for (const auto argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            RecordOptions options;
            options.help = true;
            return options;
        }
    }
    Given given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--utc") {
            given.utc = true;
            continue;
        }
        const auto equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const ValuedOption* option = nullptr;
        for (const auto& candidate : kValued) {
            if (candidate.name == name) option = &candidate;
        }
        if (option == nullptr) {
            if (argument.starts_with("-")) return Fault("unknown option " + Quoted(argument));
            return Fault("unexpected argument " + Quoted(argument));
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return Fault(std::string(name) + " needs a value");
        }
        auto& slot = given.Slot(option->which);
        if (slot) return Fault(std::string(name) + " is given twice");
        slot = std::string(value);
    }
    if (!given.from) return Fault("--from is required (the source to record)");
    if (!given.category) return Fault("--category is required (the name of the recording)");

    RecordOptions options;
    auto source = recorder::ParseSourceAddress(*given.from);
    if (!source) return Fault("--from " + Quoted(*given.from) + ": " + source.Fault().reason);
    options.source = std::move(source).Value();

    if (auto fault = CategoryFault(*given.category)) {
        return Fault("--category " + Quoted(*given.category) + " " + *fault);
    }
    options.category = *given.category;

    if (given.dir) {
        if (given.dir->empty()) return Fault("--dir is empty");
        options.directory = *given.dir;
    }
    if (given.baud) {
        if (options.source.kind != recorder::SourceAddress::Kind::kSerial) {
            return Fault("--baud applies to a serial device only, not to " + Quoted(*given.from));
        }
        auto baud = ParseBaud(*given.baud);
        if (!baud) return baud.Fault();
        options.baud = baud.Value();
    }
    if (given.utc) options.zone = recorder::TimeZone::kUtc;
    return options;
}

std::string RecordHelp() {
    return R"(Usage: sondrel-record --from ADDRESS --category NAME [--dir DIR] [--utc] [--baud N]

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

Every record is written whole with one write and the file is synced at least once a second.
SIGINT or SIGTERM ends the recording: what has arrived is written (a line cut short gets a line
end of its own), and the exit status is 0. A lost source (a device hang-up, a closed
connection) is reported on standard error and opened again about once a second.

Exit status: 0 when ended by a signal, 1 on a runtime error (the source cannot be opened, a
record cannot be written: the file then still ends with a whole record), 2 on an option error.
)";
}

}  // namespace sondrel::cli

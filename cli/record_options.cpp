/*
 * Turns the arguments of sondrel-record, and the rig file they may name, into RecordOptions or a
 * single fault. One static table drives the parser, the check of the rig file, the reading of
 * values, the help text and the completion. The arguments are first parsed alone, to answer help
 * or version and to find the rig file; the file's words are then put before them and the joined
 * line is parsed again. Values are read from that second parse in table order, and a fault in one
 * that came from the file is given its file and line.
 */
#include "cli/record_options.h"

#include <charconv>
#include <map>

#include "cli/command_line.h"
#include "cli/option_table.h"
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

// The whole text must be the number: for "9600x" from_chars stops at the x, so `end` falls short
// of the text's end and the value is refused. A leading blank or '+' is refused too, since
// from_chars takes neither.
Outcome<int> ParseBaud(std::string_view text) {
    int baud = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), baud);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return Fault(Quoted(text) + " is not a whole number");
    }
    // BaudSpeed decides which rates pass. The list in the message is written out by hand, as are
    // those in --baud's help and completion words, so a change to the rates has to be made in all
    // of them.
    if (!BaudSpeed(baud)) {
        return Fault(std::to_string(baud) +
                     " is not a supported rate (1200, 1800, 2400, 4800, 9600, 19200, 38400, "
                     "57600, 115200 or 230400)");
    }
    return baud;
}

}  // namespace

// The text returned is the end of a sentence: the caller puts the quoted category before it, so
// each fault here starts with a verb.
std::optional<std::string> CategoryFault(std::string_view category) {
    if (category.empty()) return "is empty";
    for (const char c : category) {
        if (c == '/') return "holds '/' (a category is a plain name, not a path)";
        if (c == '_') {
            return "holds '_', which ends the category in a file name (<category>_<date>.raw), "
                   "so the player would not find the recording under this category";
        }
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
        // cast lets the bytes of a UTF-8 name through.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return "holds a control character";
        }
    }
    if (category == "." || category == "..") return "is not a name";
    return std::nullopt;
}

Outcome<std::string> DefaultRecordDirectory(const std::optional<std::string>& dataRoot) {
    // An empty value counts as unset, which also keeps back() below from being called on an empty
    // string, where it is undefined.
    if (!dataRoot || dataRoot->empty()) {
        return Fault("--dir is not given and ZYLSHIP (the data root) is not set");
    }
    // The directory's name is joined straight onto the root, so "/srv/ship" without its slash
    // would lead to "/srv/shipSondrelData/".
    if (dataRoot->back() != '/') {
        return Fault("ZYLSHIP " + Quoted(*dataRoot) +
                     " does not end with '/' (give the data root as the player takes it)");
    }
    return DataDirectory(*dataRoot);
}

namespace {

// What the options read their values into: the options, and the source as written (a later
// option's fault names it).
struct Taking {
    RecordOptions options;
    std::string from;
};

// One option of sondrel-record: its declaration (cli/option_table.h) and what it does.
struct RecordOption {
    OptionDeclaration declared;
    // Said after the option's name when it is not given; empty: it need not be.
    std::string_view missing = {};
    // Reads the option's value into the options: empty, or the fault, said after its name.
    std::string (*take)(std::string_view value, Taking& taking) = nullptr;
    // What a flag sets.
    void (*set)(RecordOptions& options) = nullptr;
};

// Each option once, in the order their values are read (so the first fault of a line is the
// same every time) and --help shows them; none may be given twice.
const std::vector<RecordOption>& RecordTable() {
    using Kind = OptionDeclaration::Kind;
    constexpr CommandLine::Repeats kOnce = CommandLine::Repeats::kRefused;
    // Built on the first call and not changed afterwards, so pointers into it, such as the one
    // Entry returns, stay good until the process exits.
    static const std::vector<RecordOption> table = {
        {.declared =
             {.names = "--from",
              .repeats = kOnce,
              .help = {{"--from ADDRESS",
                        {"where the lines come from:",
                         "  /dev/ttyUSB0      a serial device (held exclusively; 9600 8N1 unless",
                         "                    --baud says otherwise)",
                         "  udp://[HOST]:PORT datagrams arriving on PORT (no HOST: every local",
                         "                    address; a multicast group is joined)",
                         "  tcp://HOST:PORT   a TCP server to connect to"}}},
              .completion = Completion::kFile},
         .missing = "not given (the source to record)",
         .take = [](std::string_view value, Taking& taking) -> std::string {
             auto source = recorder::ParseSourceAddress(value);
             if (!source) return Quoted(value) + ": " + source.Fault().reason;
             taking.options.source = std::move(source).Value();
             taking.from = std::string(value);
             return {};
         }},
        {.declared =
             {.names = "--category",
              .repeats = kOnce,
              .help = {{"--category NAME",
                        {"the recording's category, the first part of its file name; a plain name",
                         "without '/' or '_'"}}}},
         .missing = "not given (the name of the recording)",
         .take = [](std::string_view value, Taking& taking) -> std::string {
             if (auto fault = CategoryFault(value)) return Quoted(value) + " " + *fault;
             taking.options.category = std::string(value);
             return {};
         }},
        {.declared = {.names = "--dir",
                      .repeats = kOnce,
                      .help = {{"--dir DIR",
                                {"the directory to write in (default: $ZYLSHIP/SondrelData/)"}}},
                      .completion = Completion::kDirectory},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             taking.options.directory = std::string(value);
             return {};
         }},
        {.declared = {.names = "--utc",
                      .kind = Kind::kFlag,
                      .help = {{"--utc", {"stamp records in UTC (default: local time)"}}}},
         .set = [](RecordOptions& options) { options.zone = recorder::TimeZone::kUtc; }},
        {.declared =
             {.names = "--baud",
              .repeats = kOnce,
              .help = {{"--baud N",
                        {"the serial line's rate: 1200, 1800, 2400, 4800, 9600, 19200, 38400,",
                         "57600, 115200 or 230400 (default 9600)"}}},
              .completion = Completion::kWords,
              .words = "1200 1800 2400 4800 9600 19200 38400 57600 115200 230400"},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             // Needs --from to have been read already, since both the kind and taking.from are set
             // there: --baud has to stay after --from in the table. That a source was given at all
             // is certain here, because TakeOptions refuses a line without one before it reads a
             // value.
             if (taking.options.source.kind != recorder::SourceAddress::Kind::kSerial) {
                 return "applies to a serial device only, not to " + Quoted(taking.from);
             }
             auto rate = ParseBaud(value);
             if (!rate) return rate.Fault().reason;
             taking.options.baud = rate.Value();
             return {};
         }},
        {.declared =
             {.names = "--rig",
              .repeats = kOnce,
              .notInRig = "a rig file names no other rig file",
              .rigFile = true,
              .help = {{"--rig FILE",
                        {"read the options from FILE, one a line (# begins a comment), as",
                         "sondrel-play reads a rig file; an option given on the command line",
                         "replaces the file's"}}},
              .completion = Completion::kFile}},
        {.declared = {.names = "--help,-h",
                      .kind = Kind::kHelp,
                      .notInRig = "not in a rig file",
                      .help = {{"-h, --help", {"show this text"}}}}},
        {.declared = {.names = "--version",
                      .kind = Kind::kVersion,
                      .notInRig = "not in a rig file",
                      .help = {{"--version", {"show the version"}}}}},
    };
    return table;
}

// The entry of the option named `name` (its first name), or none.
const RecordOption* Entry(std::string_view name) {
    // Only the first name is compared, so "-h" finds nothing here; the caller has to turn another
    // spelling into the first name beforehand. An unknown name gives a null pointer.
    for (const RecordOption& option : RecordTable()) {
        if (option.declared.Name() == name) return &option;
    }
    return nullptr;
}

// Finds the option by its rigFile mark, so that its name is spelled in the table alone.
std::string RigOptionName() {
    for (const RecordOption& option : RecordTable()) {
        if (option.declared.rigFile) return option.declared.Name();
    }
    return {};
}

// The options sondrel-record knows.
void AddRecordOptions(CommandLine& line) {
    for (const RecordOption& option : RecordTable()) AddOption(line, option.declared);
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
    // Such a fault already begins with the path, and with the line where there is one, so nothing
    // is put before it.
    if (!rig.error.empty()) return rig.error;
    // Each line checked against the options' table; the words are parsed once, by the caller.
    CommandLine table;
    AddRecordOptions(table);
    for (const play::RigLine& rigLine : rig.lines) {
        const std::string where = Where(path, rigLine.number);
        // ReadRigText keeps no line without words, so there is a first word to take.
        const std::string& head = rigLine.words.front();
        const CommandLine::Read checked = table.CheckLine(rigLine.words);
        const std::string name = table.OptionOf(head);
        const RecordOption* option = Entry(name);
        const bool refused = option != nullptr && !option->declared.notInRig.empty();
        // Refuses the options that make no sense inside a file. A request other than kRun is
        // refused whatever else the check found, while a malformed --rig falls through to the next
        // test and gets its own error. This counts on each option that yields a request having a
        // table entry with a notInRig text, as --help and --version do.
        if (checked.request != CommandLine::Request::kRun || (refused && checked.error.empty())) {
            // The option is shown as the file spells it: "--rig=other.rig" is cut to "--rig", and
            // "-h" stays "-h".
            return where + head.substr(0, head.find('=')) + ": " + option->declared.notInRig;
        }
        if (!checked.error.empty()) return where + checked.error;
        if (const auto earlier = origins.find(name); earlier != origins.end()) {
            return where + name + ": given twice (line " + std::to_string(earlier->second) +
                   " too)";
        }
        // Noted even when the command line replaces the option, so that a second line for it in
        // the file is still refused; the entries that do not count are erased after the loop.
        origins[name] = rigLine.number;
        // The file's value has to be left out, not merely outranked: repeats are refused in the
        // joined line, so a second --dir there would be a fault.
        if (given.Given(name)) continue;
        words.insert(words.end(), rigLine.words.begin(), rigLine.words.end());
    }
    // The command line's options are its own, not the file's.
    std::erase_if(origins, [&](const auto& origin) { return given.Given(origin.first); });
    return {};
}

// The options of a line already read without fault.
Outcome<RecordOptions> TakeOptions(const CommandLine& line) {
    // Missing options are looked for before any value is read, so a line without --category gets
    // that fault even if its --from is bad as well.
    for (const RecordOption& option : RecordTable()) {
        const std::string name = option.declared.Name();
        if (!option.missing.empty() && !line.Given(name)) {
            return Fault(name + ": " + std::string(option.missing));
        }
    }
    Taking taking;
    for (const RecordOption& option : RecordTable()) {
        const std::string name = option.declared.Name();
        // --rig, --help and --version have neither `take` nor `set` and pass through this loop
        // without effect; ParseRecordOptions acts on them itself.
        if (const auto value = line.Value(name); value && option.take != nullptr) {
            if (std::string fault = option.take(*value, taking); !fault.empty()) {
                // The name and the colon after it also serve as a key: ParseRecordOptions cuts the
                // reason at its first ':' to find the option's line in the rig file.
                return Fault(name + ": " + fault);
            }
        }
        if (option.set != nullptr && line.Given(name)) option.set(taking.options);
    }
    // A plain return would copy, since a member of a local object is not moved implicitly.
    return std::move(taking.options);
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
    // The options returned here carry no source or category, so a caller has to look at help and
    // version before it uses the rest.
    if (options.help || options.version) return options;
    // Faults of the command line itself end the work before the rig file is opened.
    if (!firstRead.error.empty()) return Fault(firstRead.error);

    // A rig file's lines stand before the command line's, less the options it gives itself.
    std::vector<std::string> words;
    Origins origins;
    // Only the command line can name a rig file, as RigWords refuses --rig inside one; files
    // therefore cannot nest or form a loop.
    const auto rig = first.Value(RigOptionName());
    if (rig) {
        if (auto fault = RigWords(*rig, first, words, origins); !fault.empty()) {
            return Fault(std::move(fault));
        }
    }
    // With --category=GYRO and --dir=/a in gyro.rig, and the arguments --rig gyro.rig --dir /b,
    // the words become --category=GYRO --rig gyro.rig --dir /b. The --rig that remains is parsed
    // again but has no further effect.
    words.insert(words.end(), given.begin(), given.end());
    CommandLine line;
    AddRecordOptions(line);
    // Only the error matters this time: a request for help or the version was answered after the
    // first parse, and RigWords lets none in from the file.
    if (const auto read = line.Parse(words); !read.error.empty()) return Fault(read.error);
    auto taken = TakeOptions(line);
    if (taken) return taken;
    // A fault in a value the rig file gave names its line.
    const std::string& reason = taken.Fault().reason;
    const auto origin = origins.find(reason.substr(0, reason.find(':')));
    if (origin == origins.end()) return taken;
    // `rig` holds a value here, because origins has entries only after a rig file was read.
    return Fault(Where(*rig, origin->second) + reason);
}

// The table keeps an option's spellings in one string, as in "--help,-h", so the separate names
// are asked of a CommandLine filled from it.
std::vector<std::string> RecordOptionNames() {
    CommandLine line;
    AddRecordOptions(line);
    return line.OptionNames();
}

// The pointers lead into the static table; the caller does not own what they point to.
std::vector<const OptionDeclaration*> RecordOptionTable() {
    return Declarations(RecordTable());
}

std::string RecordCompletion() {
    return BashCompletion(Declarations(RecordTable()), {"sondrel-record", ""});
}

std::string RecordHelp() {
    // The options' synopses stand in a column this wide.
    constexpr int kHelpColumn = 18;
    // Only the option lines come from the table. The usage lines and the figures in the prose,
    // such as 1048576 bytes, 16 MiB and the exit statuses, are plain text and have to be changed
    // by hand together with the behaviour they describe.
    return R"(Usage: sondrel-record --from ADDRESS --category NAME [--dir DIR] [--utc] [--baud N]
       sondrel-record --rig FILE [OPTION]...
       sondrel-record --help | --version

Records the lines an instrument sends as RAW records that Sondrel plays back: each line is
written as "MM/DD/YYYY HH:MM:SS.mmm " (the time its first byte arrived) followed by the line
exactly as received, line end included. The file is DIR/NAME_YYYYMMDD.raw, dated like its
records, so a new one begins at midnight; an existing file is added to, never overwritten.

Options:
)" + HelpLines(Declarations(RecordTable()), 0, kHelpColumn) +
           R"(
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

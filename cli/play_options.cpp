#include "cli/play_options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "cli/command_line.h"
#include "cli/rig_file.h"
#include "engine/outputs/output_address.h"
#include "platform/text.h"
#include "session/launch_argument.h"
#include "session/message_texts.h"
#include "session/playback_switches.h"
#include "session/sentence_list.h"
#include "session/site_settings.h"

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

// "GPS=udp://..." -> the category; none for an address or path as it stands.
std::optional<std::string_view> RouteCategory(std::string_view value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    const std::string_view category = value.substr(0, equals);
    if (category.find_first_of("/:@") != std::string_view::npos) return std::nullopt;
    return category;
}

// The routes taken so far, so that one given again is kept once (a rig may repeat a line many
// thousand times; each is looked up, not searched for).
using RouteSet = std::set<std::pair<std::string, std::string>>;

// Why `value` names no line --to can lead to, or nothing: "-" (standard output), a port
// (COMn), a device path or a network address (engine/outputs/output_address.h).
std::string LineFault(std::string_view value) {
    if (value == kStandardOutputAddress || PortNumber(value)) return {};
    auto address = ParseOutputAddress(value);
    if (address) return {};
    return address.Fault().reason;
}

// Takes one option's value into `options`; an error sentence when the value is refused.
std::string TakeValue(std::string_view name, std::string_view value, PlayOptions& options,
                      RouteSet& routes) {
    const auto quoted = [&value] { return "'" + std::string(value) + "'"; };
    if (name == "--to") {
        if (const auto category = RouteCategory(value)) {
            const std::string address(value.substr(category->size() + 1));
            if (address.empty()) return "--to: " + quoted() + " names no address after \"=\"";
            if (const std::string fault = LineFault(address); !fault.empty()) {
                return "--to: " + quoted() + ": " + fault;
            }
            LineRoute route{std::string(*category), address};
            if (routes.emplace(route.category, route.output).second) {
                options.routes.push_back(std::move(route));
            }
        } else {
            if (const std::string fault = LineFault(value); !fault.empty()) {
                return "--to: " + quoted() + ": " + fault;
            }
            options.to = std::string(value);
        }
    } else if (name == "--speed") {
        const auto speed = ParseSpeed(value);
        if (!speed)
            return "--speed: " + quoted() + " is no speed (a number from 0.1 to 100, or max)";
        options.settings.speed = *speed;
    } else if (name == "--start-at") {
        const auto start = ParseTimeOfDay(value);
        if (!start) return "--start-at: " + quoted() + " is no time of day (HH:MM:SS)";
        options.settings.startAtMs = start;
    } else if (name == "--poll") {
        const auto seconds = ParseSeconds(value);
        if (!seconds) return "--poll: " + quoted() + " is no number of whole seconds";
        options.settings.pollSeconds = *seconds;
        options.pollGiven = true;
    } else if (name == "--only" || name == "--drop") {
        std::string fault;
        const auto filter =
            nmea::SentenceFilter::FromList(name == "--only" ? nmea::SentenceFilter::Mode::kOnly
                                                            : nmea::SentenceFilter::Mode::kDrop,
                                           value, fault);
        if (!filter) return std::string(name) + ": " + fault;
        options.settings.nmea.filter = *filter;
    } else if (name == "--format") {
        if (value == "auto") {
            options.format.reset();
        } else if (const auto form = LogFormNamed(value)) {
            options.format = form;
        } else {
            return "--format: " + quoted() + " is no form (auto, raw, stamped, tagged or nmea)";
        }
    } else if (name == "--category") {
        if (value.empty() || value.find_first_of("=/:@ ") != std::string_view::npos) {
            return "--category: " + quoted() + " is no category name (no blank, =, /, : or @)";
        }
        options.category = std::string(value);
    } else if (name == "--stamp-zone") {
        const auto zone = ZoneOffsetUs(value);
        if (!zone) return "--stamp-zone: " + quoted() + " is no UTC offset (Z, +HH:MM or -HH:MM)";
        options.settings.logs.stampZoneUs = *zone;
    }
    return {};
}

constexpr const char* kValued[] = {"--to",   "--speed",  "--start-at", "--poll",      "--only",
                                   "--drop", "--format", "--category", "--stamp-zone"};
constexpr const char* kRig = "--rig";
constexpr const char* kOperandsKey = "operands";

// The options sondrel-play knows; a later value of the same option wins.
void AddPlayOptions(cli::CommandLine& line) {
    for (const char* valued : kValued) line.AddValued(valued);
    line.AddValued(kRig, cli::CommandLine::Repeats::kRefused);
    line.AddFlag("--once");
    line.AddFlag("--retime");
    line.AddFlag("--strip-tags");
    line.AddFlag("--quiet,-q");
    line.AddOperands();
}

// What one value of a valued option sets, a key that a later line's same key replaces:
// "--speed", "--to" (the plain line), "--to gps" (a category's routes); --drop and --only are
// one sentence filter, so either replaces the other.
std::string ValueKey(std::string_view name, std::string_view value) {
    if (name == "--drop") return "--only";
    if (name == "--to") {
        if (const auto category = RouteCategory(value)) return "--to " + text::Lower(*category);
    }
    return std::string(name);
}

// What a parsed line sets, each a key as ValueKey and "operands". Flags only ever add.
std::set<std::string> GivenKeys(const cli::CommandLine& line) {
    std::set<std::string> keys;
    for (const char* name : kValued) {
        for (const std::string& value : line.Values(name)) keys.insert(ValueKey(name, value));
    }
    if (!line.Operands().empty()) keys.insert(kOperandsKey);
    return keys;
}

// "--to GPS=/dev/ttyUSB0", as a refusal of the route begins.
std::string RouteText(const LineRoute& route) {
    return "--to " + route.category + "=" + route.output;
}

// Where in the rig file the words it gives stand ("FILE:LINE: "), for faults found later.
struct RigOrigins {
    std::map<std::string, std::string> routes;  // by RouteText
    std::vector<std::string> operands;          // in order
};

// The rig file's words, less those the command line (`given`) replaces; or why the file cannot
// be used, naming it and the line at fault. The lines are checked one by one against the
// options' table and their values read as the command line's are; the words are parsed once,
// with the command line's, by the caller.
std::string RigWords(const std::string& path, const std::set<std::string>& given,
                     std::vector<std::string>& words, RigOrigins& origins) {
    RigRead rig = ReadRigFile(path);
    if (!rig.error.empty()) return rig.error;
    cli::CommandLine table;
    AddPlayOptions(table);
    words.reserve(rig.lines.size());
    PlayOptions scratch;
    RouteSet routes;
    std::set<std::string> filters;  // --only, --drop: which the file has given so far
    for (RigLine& rigLine : rig.lines) {
        const auto where = [&path, &rigLine] {
            return path + ":" + std::to_string(rigLine.number) + ": ";
        };
        const std::string& head = rigLine.words.front();
        const cli::CommandLine::Read checked = table.CheckLine(rigLine.words);
        if (checked.request != cli::CommandLine::Request::kRun) {
            return where() + head.substr(0, head.find('=')) + ": not in a rig file";
        }
        if (!checked.error.empty()) return where() + checked.error;
        const std::string option = table.OptionOf(head);
        if (option == kRig) return where() + "--rig: a rig file names no other rig file";
        std::string key;
        std::string value;
        if (option.empty()) {
            key = kOperandsKey;
        } else if (const std::size_t equals = head.find('='); equals != std::string::npos) {
            value = head.substr(equals + 1);
        } else if (rigLine.words.size() > 1) {
            value = rigLine.words[1];
        }
        if (!option.empty() && (rigLine.words.size() > 1 || !value.empty())) {
            if (std::string fault = TakeValue(option, value, scratch, routes); !fault.empty()) {
                return where() + fault;
            }
            key = ValueKey(option, value);
            if (option == "--only" || option == "--drop") filters.insert(option);
            if (filters.size() > 1) return where() + std::string(kOnlyAndDropText);
        }
        if (!key.empty() && given.contains(key)) continue;
        if (const auto category = RouteCategory(value); option == "--to" && category) {
            const LineRoute route{std::string(*category), value.substr(category->size() + 1)};
            // The first line that gives a route is the one named.
            if (std::string text = RouteText(route); !origins.routes.contains(text)) {
                origins.routes.emplace(std::move(text), where());
            }
        }
        if (option.empty()) origins.operands.push_back(where());
        std::ranges::move(rigLine.words, std::back_inserter(words));
    }
    return {};
}

// The operands' fault, if any, as the reader of what to play sees it, with the operand at fault.
struct OperandFault {
    std::size_t index = 0;
    std::string text;  // empty: none
};

OperandFault FindOperandFault(const std::vector<std::string>& positional) {
    if (positional.empty()) {
        return {0, "nothing to play: give a launch argument or RAW files (see --help)"};
    }
    if (IsLaunchArgument(positional.front())) {
        if (positional.size() > 1) {
            return {1, positional[1] + ": a launch argument plays alone, without other files"};
        }
        if (!batch::ParseLaunchArgument(positional.front())) {
            return {0, positional.front() + ": " + kNoSerialPortSettingText};
        }
        return {};
    }
    for (std::size_t i = 0; i < positional.size(); ++i) {
        const std::string& file = positional[i];
        if (IsLaunchArgument(file)) {
            return {i, file + ": a launch argument plays alone, without other files"};
        }
        if (file == "-") return {i, "-: records are read from files, not from standard input"};
    }
    return {};
}

}  // namespace

OptionsRead ReadPlayOptions(const std::vector<std::string>& arguments) {
    OptionsRead read;
    PlayOptions& options = read.options;
    cli::CommandLine first;
    AddPlayOptions(first);
    const cli::CommandLine::Read firstRead = first.Parse(arguments);
    options.help = firstRead.request == cli::CommandLine::Request::kHelp;
    options.version = firstRead.request == cli::CommandLine::Request::kVersion;
    if (options.help || options.version) return read;
    if (!firstRead.error.empty()) {
        read.error = firstRead.error;
        return read;
    }
    // A rig file's lines stand before the command line's, less what the command line replaces.
    std::vector<std::string> words;
    RigOrigins origins;
    if (const auto rig = first.Value(kRig)) {
        read.error = RigWords(*rig, GivenKeys(first), words, origins);
        if (!read.error.empty()) return read;
    }
    words.insert(words.end(), arguments.begin(), arguments.end());

    cli::CommandLine line;
    AddPlayOptions(line);
    const cli::CommandLine::Read parsed = line.Parse(words);
    if (!parsed.error.empty()) {
        read.error = parsed.error;
        return read;
    }
    RouteSet routes;
    for (const char* name : kValued) {
        for (const std::string& value : line.Values(name)) {
            read.error = TakeValue(name, value, options, routes);
            if (!read.error.empty()) return read;
        }
    }
    if (line.Given("--only") && line.Given("--drop")) {
        read.error = kOnlyAndDropText;
        return read;
    }
    options.settings.once = line.Given("--once");
    options.settings.nmea.retime = line.Given("--retime");
    options.settings.nmea.stripTags = line.Given("--strip-tags");
    options.quiet = line.Given("--quiet");
    for (const LineRoute& route : options.routes) {
        if (const auto origin = origins.routes.find(RouteText(route));
            origin != origins.routes.end()) {
            options.rigLines.emplace(RouteText(route), origin->second);
        }
    }

    std::vector<std::string> positional = line.Operands();
    if (const OperandFault fault = FindOperandFault(positional); !fault.text.empty()) {
        // Operands all come from the command line or all from the rig file; a fault in the
        // file's names the line of the operand at fault.
        const bool fromRig = first.Operands().empty() && fault.index < origins.operands.size();
        read.error = (fromRig ? origins.operands[fault.index] : std::string()) + fault.text;
        return read;
    }
    if (IsLaunchArgument(positional.front())) {
        options.launchArgument = positional.front();
    } else {
        options.files = std::move(positional);
    }
    return read;
}

std::string WithRigLine(const PlayOptions& options, const std::string& refusal) {
    for (const auto& [text, where] : options.rigLines) {
        if (refusal.starts_with(text + ":")) return where + refusal;
    }
    return refusal;
}

std::vector<std::string> PlayOptionNames() {
    cli::CommandLine line;
    AddPlayOptions(line);
    return line.OptionNames();
}

std::string PlayUsage() {
    return R"(Usage: sondrel-play [OPTION]... LAUNCH-ARGUMENT
       sondrel-play [OPTION]... FILE...
Plays recorded instrument data (RAW files, and NMEA logs of other tools) at the recorded pace
onto a serial port, a network output or standard output, without a display.

What to play:
  LAUNCH-ARGUMENT    a selection exactly as Sondrel takes it, e.g. COM3@,5,GYRO_T0115.raw,
                     DEPTH_T0115.raw, -- the feeds are chosen from the recordings in
                     $ZYLSHIP/SondrelData/ by Sondrel's rules, with ZYL40.CFG read from
                     /etc/sondrel/, else from beside the executable, else from /; a saved
                     batch line runs as written
  FILE...            RAW files or logs: each file is one feed, played and looped on its own (a
                     file whose name holds "@" is given as ./NAME)
  --format=FORM      auto (each file's first lines tell), raw, stamped (an ISO 8601 or Unix
                     time, a blank, the line), tagged (NMEA 4.10 tag blocks with c:) or nmea
                     (plain NMEA 0183, timed by its RMC, GGA, GLL, GNS, ZDA, GBS and GST); a
                     file whose first lines are of another form is refused
  --category=NAME    the category of every log feed, as --to CATEGORY= names it (default: the
                     talkers of its sentences, e.g. GP, or GP+AIS; AIS for AIVDM/AIVDO)
  --strip-tags       send tagged lines without their tag block
  --stamp-zone=ZONE  the UTC offset (+HH:MM, -HH:MM or Z) of the clock that wrote ISO 8601
                     stamps without one: --stamp-zone=+02:00 reads 10:00:00 as 08:00:00 UTC
                     (default: UTC; stamps with a zone, Unix times, c: and NMEA times are UTC)

Options:
  --to ADDRESS       where the records go: a port (COM1, COM2, ..., through SONDREL_COMn),
                     a device path (/dev/ttyUSB0), udp://HOST:PORT, tcp://HOST:PORT,
                     tcp-listen://[HOST]:PORT, or - for standard output
                     (default: the launch argument's port, else -)
  --to CATEGORY=ADDRESS
                     send that category's feed (GPS for GPS_T0115.raw) to a line of its own;
                     repeat it for more lines; a category named twice goes to both; feeds not
                     named go to the plain --to
  --rig FILE         read options from FILE, one a line (# begins a comment); the launch
                     argument or RAW files may stand there too, one a line; options given on
                     the command line replace the file's
  --speed=X|max      play X times as fast (0.1 to 100), or max: as fast as the output takes
                     the records
  --start-at=HH:MM:SS
                     begin each feed at its first record recorded at or after that time of day,
                     which leaves at its recorded distance from it (the feeds start aligned);
                     a feed with no such record plays from its beginning, and says so
  --poll=SECONDS     send one record every SECONDS instead of at the recorded pace (0: the
                     recorded pace; overrides the launch argument's poll interval)
  --once             play each feed once, then end (status 0 once every feed has played)
  --retime           NMEA 0183 sentences read as now: the UTC time of RMC, GGA, GLL, GNS,
                     ZDA, GBS, GST and GRS and the date of RMC and ZDA are moved so that the
                     first timed sentence reads as the moment it leaves and later ones keep
                     to the wall clock, each field in its recorded form; the checksum is
                     written afresh; a sentence whose checksum does not match and anything
                     that is not NMEA go as recorded
  --only=LIST        send only these NMEA sentences: formatters (GGA) or whole addresses
                     (GPGGA, AIVDM), separated by commas, in any case; records that are not
                     NMEA are left out too
  --drop=LIST        send every record but these sentences (not with --only); a record left
                     out keeps its moment, so the others keep theirs
  --quiet, -q        no progress lines
  --help, -h         show this text
  --version          show the version

Keys, when standard input is the terminal in front and --quiet is not given:
  space              pause / resume
  Left, Right        seek 10 s back / forth (recorded time, every feed together)
  Down, Up           seek 1 min back / forth
  [  ]               halve / double the speed (0.1 to 100; [ at max goes back to 100)
  q                  quit, as SIGTERM does (status 0)
The terminal's mode is put back on every way out. Seeking needs the recorded pace: not at max
speed, not with a poll interval.

Progress goes to standard error: on a terminal a live status line (the recorded time of day the
run stands at, the speed, "paused") and one live line per feed (file, recorded time, records
sent, lateness, NMEA sentences whose checksum did not match and records filtered out, when
there are any), one per line and feed when there are several lines; otherwise the same lines
every few seconds. A feed's first sentence whose checksum does not match is named in a line of
its own (it is sent as recorded; later ones are only counted). Each write (one record; at max
speed up to 64 KiB of one feed's whole records) is made under its line's lock, shared with
every copy of Sondrel on the machine; with one line, under the machine-wide lock as well.

SIGINT, SIGTERM or SIGHUP ends playback at once, never within a record (a service re-reads
its rig file when restarted, not on SIGHUP). A reader of standard output that goes away (such
as head) ends playback quietly.

Exit status: 0 when playback ended as asked (--once, a signal, q, the reader gone); 1 when a
file or the output failed, with one line "sondrel-play: <file or port>: <cause>" for each fault;
2 for a command line or rig file that cannot be used (an address that does not parse and a
line for a category not played too; a rig file must be a regular file of at most 1 MiB).

Examples:
  sondrel-play --speed=10 --once --to udp://127.0.0.1:10110 GYRO_T0115.raw DEPTH_T0115.raw
  sondrel-play --to GPS=/dev/ttyUSB0 --to GYRO=/dev/ttyUSB1 --to udp://127.0.0.1:10110 \
      'COM1@,0,GPS_T0115.raw,GYRO_T0115.raw,DEPTH_T0115.raw,'
  sondrel-play --rig /etc/sondrel/bridge.rig
  sondrel-play --retime --drop=GSV,AIVDM --to /dev/ttyUSB0 GPS_T0115.raw
)";
}

}  // namespace sondrel::play

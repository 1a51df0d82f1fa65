/*
 * Reads a command line, and the rig file it may name, into PlayOptions, and makes the help and
 * completion texts. One table holds each option's declaration and the function that applies it, so
 * parsing, rig file checks, help and completion draw on the same entries. The command line is
 * parsed alone first, to learn what it gives; the rig file's words are then filtered against that
 * and put in front of it, and both are parsed together. Values are applied in table order, and
 * last the operands are taken as a launch argument or as files. The first fault ends the reading.
 */
#include "cli/play_options.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "cli/command_line.h"
#include "cli/option_table.h"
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

// Whole seconds from 0 up. from_chars would take a leading "-" for this signed type, so the text
// is checked for digits first. A number over 2147483647 is reported as out of range and gives none
// rather than a wrapped value.
std::optional<std::int32_t> ParseSeconds(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A line's backlog: seconds with at most three decimals (0.1 to 3600), as milliseconds.
std::optional<std::chrono::milliseconds> ParseBacklog(std::string_view text) {
    // Without a point find gives npos, and substr then takes all of the text as whole seconds.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // A point needs digits on both sides, so ".5" and "10." are refused. At most four digits
    // before it and three after it keep the sum below at 9999999 or less, far from overflow, and
    // let whole milliseconds hold the value exactly.
    if (whole.empty() || whole.size() > 4 || !digitsOnly(whole) || fraction.size() > 3 ||
        !digitsOnly(fraction) || (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    std::int64_t ms = 0;
    for (const char digit : whole) ms = ms * 10 + (digit - '0');
    ms *= 1000;
    // The first decimal counts 100 ms, the second 10 and the third 1: "2.25" gives 2000 + 200 + 50
    // = 2250. With at most three decimals, scale falls to 0 only after its last use.
    std::int64_t scale = 100;
    for (const char digit : fraction) {
        ms += (digit - '0') * scale;
        scale /= 10;
    }
    // The range is tested on the finished sum, so "0.05" (50 ms) and "3600.001" are both refused.
    if (ms < 100 || ms > 3'600'000) return std::nullopt;
    return std::chrono::milliseconds(ms);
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
    // Standard output and ports are accepted before the address parser sees the value, so its
    // reasons are given for the other forms only. An empty result means no fault.
    if (value == kStandardOutputAddress || PortNumber(value)) return {};
    auto address = ParseOutputAddress(value);
    if (address) return {};
    return address.Fault().reason;
}

// What the options read their values into: the options, and the routes taken so far.
struct Taking {
    // A reference, so what a take function sets lands straight in the caller's options. RigWords
    // puts a scratch object here to check values without keeping them.
    PlayOptions& options;
    RouteSet routes;
};

// The words offered for a sentence list.
constexpr const char* kSentenceWords = "GGA RMC ZDA GSV GSA VTG HDT AIVDM";

// One option of sondrel-play: its declaration (cli/option_table.h) and what it does.
struct PlayOption {
    // In the table an entry has take for a value, set for a flag, or neither: --rig, --help and
    // --version are acted on by ReadPlayOptions itself. Code that walks the table must therefore
    // test both pointers for null.
    cli::OptionDeclaration declared;
    // Reads one value into the options: empty, or the fault, said after the option's name.
    std::string (*take)(std::string_view value, Taking& taking) = nullptr;
    // What a flag sets.
    void (*set)(PlayOptions& options) = nullptr;
    // What one value sets beyond the option itself, so that a later line's same key replaces
    // it: " gps" for a --to route of the GPS feed (its key "--to gps").
    std::string (*keyOf)(std::string_view value) = nullptr;
};

using text::Quoted;

// "--speed" of the launch line's "--speed=" (session/playback_switches.h): the options the dialog
// reads from a launch line too are named once, there.
std::string SwitchName(std::string_view launchSwitch) {
    // A switch without "=" comes back whole, since find then gives npos.
    return std::string(launchSwitch.substr(0, launchSwitch.find('=')));
}

std::string TakeTo(std::string_view value, Taking& taking) {
    // A value with a category adds a route, any other sets the plain line. Routes pile up, whereas
    // a later plain address overwrites the one before.
    if (const auto category = RouteCategory(value)) {
        // The + 1 steps over the "=" that ends the category; a further "=" stays part of the
        // address.
        const std::string address(value.substr(category->size() + 1));
        if (address.empty()) return Quoted(value) + " names no address after \"=\"";
        if (const std::string fault = LineFault(address); !fault.empty()) {
            return Quoted(value) + ": " + fault;
        }
        LineRoute route{std::string(*category), address};
        // emplace copies the two strings and tells whether the pair was new. The same category and
        // output given twice make one route, while one category with two outputs makes two.
        if (taking.routes.emplace(route.category, route.output).second) {
            taking.options.routes.push_back(std::move(route));
        }
        return {};
    }
    if (const std::string fault = LineFault(value); !fault.empty()) {
        return Quoted(value) + ": " + fault;
    }
    taking.options.to = std::string(value);
    return {};
}

std::string TakeFilter(nmea::SentenceFilter::Mode mode, std::string_view value, Taking& taking) {
    std::string fault;
    const auto filter = nmea::SentenceFilter::FromList(mode, value, fault);
    if (!filter) return fault;
    // Mode and list are replaced together, so lists do not add up: of --only=GGA --only=RMC the
    // second alone counts. A list with a fault leaves the former filter as it was.
    taking.options.settings.nmea.filter = *filter;
    return {};
}

// Each option once, in the order their values are read (so the first fault of a line is the
// same every time); --help shows section 0 under "What to play:" and section 1 under "Options:".
constexpr int kWhatToPlay = 0;
constexpr int kOptions = 1;

// Built on the first call and kept until the program ends, so the pointers that Entry, RigOption
// and PlayOptionTable give out stay valid.
const std::vector<PlayOption>& PlayTable() {
    using Kind = cli::OptionDeclaration::Kind;
    using cli::Completion;
    static const std::vector<PlayOption> table = {
        {.declared =
             {.names = "--to",
              .section = kOptions,
              .help = {{"--to ADDRESS",
                        {"where the records go: a port (COM1, COM2, ..., through SONDREL_COMn),",
                         "a device path (/dev/ttyUSB0), udp://HOST:PORT, tcp://HOST:PORT,",
                         "tcp-listen://[HOST]:PORT, or - for standard output",
                         "(default: the launch argument's port, else -)"}},
                       {"--to CATEGORY=ADDRESS",
                        {"send that category's feed (GPS for GPS_T0115.raw) to a line of its own;",
                         "repeat it for more lines; a category named twice goes to both; feeds not",
                         "named go to the plain --to"}}}},
         .take = TakeTo,
         .keyOf =
             [](std::string_view value) {
                 // Lower case, so GPS= and gps= count as one category when the command line
                 // replaces a rig file's route. The empty string stands for a plain address, and
                 // RigWords relies on that to tell it from a route.
                 const auto category = RouteCategory(value);
                 return category ? " " + text::Lower(*category) : std::string();
             }},
        {.declared =
             {.names = "--rig",
              .repeats = cli::CommandLine::Repeats::kRefused,
              .notInRig = "a rig file names no other rig file",
              .rigFile = true,
              .section = kOptions,
              .help = {{"--rig FILE",
                        {"read options from FILE, one a line (# begins a comment); the launch",
                         "argument or RAW files may stand there too, one a line; options given on",
                         "the command line replace the file's"}}},
              .completion = Completion::kFile}},
        {.declared =
             {.names = SwitchName(kSpeedSwitch),
              .section = kOptions,
              .help = {{"--speed=X|max",
                        {"play X times as fast (0.1 to 100), or max: as fast as the output takes",
                         "the records"}}},
              .completion = Completion::kWords,
              .words = "max 0.5 1 2 5 10"},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             const auto speed = ParseSpeed(value);
             if (!speed) return Quoted(value) + " is no speed (a number from 0.1 to 100, or max)";
             taking.options.settings.speed = *speed;
             return {};
         }},
        {.declared =
             {.names = SwitchName(kStartAtSwitch),
              .section = kOptions,
              .help =
                  {{"--start-at=HH:MM:SS",
                    {"begin each feed at its first record recorded at or after that time of day,",
                     "which leaves at its recorded distance from it (the feeds start aligned);",
                     "a feed with no such record plays from its beginning, and says so"}}}},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             const auto start = ParseTimeOfDay(value);
             if (!start) return Quoted(value) + " is no time of day (HH:MM:SS)";
             taking.options.settings.startAtMs = start;
             return {};
         }},
        {.declared =
             {.names = "--poll",
              .section = kOptions,
              .help = {{"--poll=SECONDS",
                        {"send one record every SECONDS instead of at the recorded pace (0: the",
                         "recorded pace; overrides the launch argument's poll interval)"}}}},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             const auto seconds = ParseSeconds(value);
             if (!seconds) return Quoted(value) + " is no number of whole seconds";
             taking.options.settings.pollSeconds = *seconds;
             // Zero is a value of its own (the recorded pace), so a separate flag tells --poll=0
             // from no --poll at all; otherwise 0 could not override the launch argument's
             // interval.
             taking.options.pollGiven = true;
             return {};
         }},
        {.declared =
             {.names = "--line-backlog",
              .section = kOptions,
              .help = {{"--line-backlog=SECONDS",
                        {"how far behind the run's clock a line that cannot keep up (a full or",
                         "stalled reader, a slow serial port) may fall before it drops its oldest",
                         "records, for that line only (default 10; 0.1 to 3600); the feeds and the",
                         "other lines never wait for it"}}}},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             const auto backlog = ParseBacklog(value);
             if (!backlog) return Quoted(value) + " is no number of seconds (0.1 to 3600)";
             taking.options.settings.lineBacklog = *backlog;
             return {};
         }},
        {.declared =
             {.names = "--once",
              .kind = Kind::kFlag,
              .section = kOptions,
              .help = {{"--once",
                        {"play each feed once, then end (status 0 once every feed has played)"}}}},
         .set = [](PlayOptions& options) { options.settings.once = true; }},
        {.declared =
             {.names = SwitchName(kRetimeSwitch),
              .kind = Kind::kFlag,
              .section = kOptions,
              .help = {{"--retime",
                        {"NMEA 0183 sentences read as now: the UTC time of RMC, GGA, GLL, GNS,",
                         "ZDA, GBS, GST and GRS and the date of RMC and ZDA are moved so that the",
                         "first timed sentence reads as the moment it leaves and later ones keep",
                         "to the wall clock, each field in its recorded form; the checksum is",
                         "written afresh; a sentence whose checksum does not match and anything",
                         "that is not NMEA go as recorded"}}}},
         .set = [](PlayOptions& options) { options.settings.nmea.retime = true; }},
        {.declared =
             {.names = SwitchName(kOnlySwitch),
              .oneOf = "sentence filter",
              .section = kOptions,
              .help = {{"--only=LIST",
                        {"send only these NMEA sentences: formatters (GGA) or whole addresses",
                         "(GPGGA, AIVDM), separated by commas, in any case; records that are not",
                         "NMEA are left out too"}}},
              .completion = Completion::kWords,
              .words = kSentenceWords},
         .take =
             [](std::string_view value, Taking& taking) {
                 // Writes the same settings field as --drop, which is why both entries carry the
                 // same oneOf text.
                 return TakeFilter(nmea::SentenceFilter::Mode::kOnly, value, taking);
             }},
        {.declared =
             {.names = SwitchName(kDropSwitch),
              .oneOf = "sentence filter",
              .section = kOptions,
              .help = {{"--drop=LIST",
                        {"send every record but these sentences (not with --only); a record left",
                         "out keeps its moment, so the others keep theirs"}}},
              .completion = Completion::kWords,
              .words = kSentenceWords},
         .take =
             [](std::string_view value, Taking& taking) {
                 return TakeFilter(nmea::SentenceFilter::Mode::kDrop, value, taking);
             }},
        {.declared =
             {.names = "--format",
              .section = kWhatToPlay,
              .help = {{"--format=FORM",
                        {"auto (each file's first lines tell), raw, stamped (an ISO 8601 or Unix",
                         "time, a blank, the line), tagged (NMEA 4.10 tag blocks with c:) or nmea",
                         "(plain NMEA 0183, timed by its RMC, GGA, GLL, GNS, ZDA, GBS and GST); a",
                         "file whose first lines are of another form is refused"}}},
              .completion = Completion::kWords,
              .words = "auto raw stamped tagged nmea"},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             if (value == "auto") {
                 // auto is held as no form at all, so it also undoes a form given earlier on the
                 // line.
                 taking.options.format.reset();
             } else if (const auto form = LogFormNamed(value)) {
                 taking.options.format = form;
             } else {
                 return Quoted(value) + " is no form (auto, raw, stamped, tagged or nmea)";
             }
             return {};
         }},
        {.declared =
             {.names = "--category",
              .section = kWhatToPlay,
              .help = {{"--category=NAME",
                        {"the category of every log feed, as --to CATEGORY= names it (default: the",
                         "talkers of its sentences, e.g. GP, or GP+AIS; AIS for AIVDM/AIVDO)"}}}},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             // Apart from the blank, the signs refused are those at which RouteCategory splits or
             // which it takes for an address. A category "A=B" could not be routed: --to A=B=-
             // would mean category A and the address "B=-".
             if (value.empty() || value.find_first_of("=/:@ ") != std::string_view::npos) {
                 return Quoted(value) + " is no category name (no blank, =, /, : or @)";
             }
             taking.options.category = std::string(value);
             return {};
         }},
        {.declared =
             {.names = "--stamp-zone",
              .section = kWhatToPlay,
              .help =
                  {{"--stamp-zone=ZONE",
                    {"the UTC offset (+HH:MM, -HH:MM or Z) of the clock that wrote ISO 8601",
                     "stamps without one: --stamp-zone=+02:00 reads 10:00:00 as 08:00:00 UTC",
                     "(default: UTC; stamps with a zone, Unix times, c: and NMEA times are UTC)"}}},
              .completion = Completion::kWords,
              .words = "Z +01:00 +02:00 -05:00"},
         .take = [](std::string_view value, Taking& taking) -> std::string {
             const auto zone = ZoneOffsetUs(value);
             // Only a missing result is a fault; an offset of zero is a value like the others.
             if (!zone) return Quoted(value) + " is no UTC offset (Z, +HH:MM or -HH:MM)";
             taking.options.settings.logs.stampZoneUs = *zone;
             return {};
         }},
        {.declared = {.names = "--strip-tags",
                      .kind = Kind::kFlag,
                      .section = kWhatToPlay,
                      .help = {{"--strip-tags", {"send tagged lines without their tag block"}}}},
         .set = [](PlayOptions& options) { options.settings.nmea.stripTags = true; }},
        {.declared = {.names = "--quiet,-q",
                      .kind = Kind::kFlag,
                      .section = kOptions,
                      .help = {{"--quiet, -q", {"no progress lines"}}}},
         .set = [](PlayOptions& options) { options.quiet = true; }},
        {.declared = {.names = "--help,-h",
                      .kind = Kind::kHelp,
                      .notInRig = "not in a rig file",
                      .section = kOptions,
                      .help = {{"--help, -h", {"show this text"}}}}},
        {.declared = {.names = "--version",
                      .kind = Kind::kVersion,
                      .notInRig = "not in a rig file",
                      .section = kOptions,
                      .help = {{"--version", {"show the version"}}}}},
    };
    return table;
}

// The entry of the option named `name` (its first name), or none.
const PlayOption* Entry(std::string_view name) {
    // An operand names no option and so gets a null result. RigWords reads null as "this is an
    // operand", which holds there because it asks for the entry's meaning only once CheckLine has
    // found no fault in the line.
    for (const PlayOption& option : PlayTable()) {
        if (option.declared.Name() == name) return &option;
    }
    return nullptr;
}

// Finds the entry by its rigFile mark rather than by its name. ReadPlayOptions uses the result
// without a test for null, so one entry of the table must keep that mark.
const PlayOption* RigOption() {
    for (const PlayOption& option : PlayTable()) {
        if (option.declared.rigFile) return &option;
    }
    return nullptr;
}

// Neither an option's name nor a oneOf text of the table, so it cannot clash with a key from
// ValueKey.
constexpr const char* kOperandsKey = "operands";

// The options sondrel-play knows; a later value of the same option wins.
void AddPlayOptions(cli::CommandLine& line) {
    // The parsers for the command line, for the rig file's lines and for both joined are all set
    // up here, so the same words mean the same thing in each.
    for (const PlayOption& option : PlayTable()) cli::AddOption(line, option.declared);
    line.AddOperands();
}

// What one value of a valued option sets, a key that a later line's same key replaces:
// "--speed", "--to" (the plain line), "--to gps" (a category's routes); options that are one
// choice (--only, --drop: one sentence filter) share one key, so either replaces the other.
std::string ValueKey(const PlayOption& option, std::string_view value) {
    std::string key =
        option.declared.oneOf.empty() ? option.declared.Name() : option.declared.oneOf;
    if (option.keyOf != nullptr) key += option.keyOf(value);
    return key;
}

// What a parsed line sets, each a key as ValueKey and "operands". Flags only ever add.
std::set<std::string> GivenKeys(const cli::CommandLine& line) {
    // Entries without take are passed over: a flag has no value to replace, so one in the rig file
    // holds whatever the command line gives. All operands share one key, so a single file on the
    // command line sets aside every operand of the rig file.
    std::set<std::string> keys;
    for (const PlayOption& option : PlayTable()) {
        if (option.take == nullptr) continue;
        for (const std::string& value : line.Values(option.declared.Name())) {
            keys.insert(ValueKey(option, value));
        }
    }
    if (!line.Operands().empty()) keys.insert(kOperandsKey);
    return keys;
}

// "--to GPS=/dev/ttyUSB0": a value as a refusal of it begins.
std::string ValueText(const PlayOption& option, std::string_view value) {
    // WithRigLine looks for this text at the start of a refusal, so its form must stay in step
    // with the way refusals of routes begin.
    return option.declared.Name() + " " + std::string(value);
}

// Where in the rig file the words it gives stand ("FILE:LINE: "), for faults found later.
struct RigOrigins {
    // The values that set a part of an option (a --to route) by ValueText, the first line of
    // each: the plan refuses a route by its text.
    std::map<std::string, std::string> values;
    // One entry for each operand line that is kept, so that the index in OperandFault leads to the
    // line at fault.
    std::vector<std::string> operands;  // in order
};

// The rig file's words, less those the command line (`given`) replaces; or why the file cannot
// be used, naming it and the line at fault. The lines are checked one by one against the
// options' table and their values read as the command line's are; the words are parsed once,
// with the command line's, by the caller.
std::string RigWords(const std::string& path, const std::set<std::string>& given,
                     std::vector<std::string>& words, RigOrigins& origins) {
    // Each line goes through the same steps: its form is checked, its value is read, its choice is
    // compared with the file's earlier ones, and only then is it kept or dropped. A line that the
    // command line replaces must therefore still be valid.
    RigRead rig = ReadRigFile(path);
    if (!rig.error.empty()) return rig.error;
    cli::CommandLine table;
    AddPlayOptions(table);
    words.reserve(rig.lines.size());
    // Receives the values read for checking and is thrown away; ReadPlayOptions reads the kept
    // ones again into the real options.
    PlayOptions scratch;
    Taking taking{scratch, {}};
    std::map<std::string, std::string> choices;  // the option the file chose of each group
    for (RigLine& rigLine : rig.lines) {
        const auto where = [&path, &rigLine] {
            return path + ":" + std::to_string(rigLine.number) + ": ";
        };
        // front() needs at least one word in each line that ReadRigFile hands over.
        const std::string& head = rigLine.words.front();
        const cli::CommandLine::Read checked = table.CheckLine(rigLine.words);
        const PlayOption* option = Entry(table.OptionOf(head));
        const bool refused = option != nullptr && !option->declared.notInRig.empty();
        // --help and --version come back as a request, --rig as a well-formed line that its
        // notInRig forbids. An option that makes a request must carry a notInRig text and be found
        // by Entry, since option is used here without a test for null. The message names the
        // option alone: --rig=b.rig is cut to --rig.
        if (checked.request != cli::CommandLine::Request::kRun ||
            (refused && checked.error.empty())) {
            return where() + head.substr(0, head.find('=')) + ": " + option->declared.notInRig;
        }
        if (!checked.error.empty()) return where() + checked.error;
        std::string key;
        std::string value;
        if (option == nullptr) {
            key = kOperandsKey;
        } else if (const std::size_t equals = head.find('='); equals != std::string::npos) {
            // Only the first "=" parts name from value: --to=GPS=/dev/ttyUSB0 leaves
            // GPS=/dev/ttyUSB0. Written as two words the route has --to alone as its head, and the
            // value is the second word.
            value = head.substr(equals + 1);
        } else if (rigLine.words.size() > 1) {
            value = rigLine.words[1];
        }
        // A flag alone on its line has neither a second word nor a value, so take, which is null
        // for it, is not called. Its key stays empty, and the test against given below lets it
        // through.
        if (option != nullptr && (rigLine.words.size() > 1 || !value.empty())) {
            if (std::string fault = option->take(value, taking); !fault.empty()) {
                return where() + option->declared.Name() + ": " + fault;
            }
            key = ValueKey(*option, value);
            if (const std::string& group = option->declared.oneOf; !group.empty()) {
                // emplace leaves an earlier choice in place, so a second --only passes and a
                // --drop after an --only does not. This comes before the test against given, so a
                // file that holds both is refused even when the command line has a filter of its
                // own.
                const auto [chosen, first] = choices.emplace(group, option->declared.Name());
                if (!first && chosen->second != option->declared.Name()) {
                    return where() + std::string(kOnlyAndDropText);
                }
            }
        }
        // With --to GPS=- on the command line, given holds "--to gps": the file's GPS routes fall
        // away, while its plain --to and its routes for other categories stay.
        if (!key.empty() && given.contains(key)) continue;
        // Only a route gives a keyOf that is not empty, so other values get no entry. Lines
        // dropped just above are not recorded either, and a refusal is thus not blamed on a line
        // that had no effect.
        if (option != nullptr && option->keyOf != nullptr && !option->keyOf(value).empty()) {
            // The first line that gives a value is the one named.
            origins.values.emplace(ValueText(*option, value), where());
        }
        if (option == nullptr) origins.operands.push_back(where());
        // This empties the strings that head refers to, so nothing may read head after it; where()
        // uses only the path and the line number.
        std::ranges::move(rigLine.words, std::back_inserter(words));
    }
    return {};
}

// The operands' fault, if any, as the reader of what to play sees it, with the operand at fault.
struct OperandFault {
    // Counts from 0 over all operands, in the order given.
    std::size_t index = 0;
    std::string text;  // empty: none
};

// The first operand decides the kind: a launch argument must stand alone and parse, otherwise each
// operand must be a file. For "a.raw" followed by "COM1@,0,b.raw," the result has index 1, the
// operand that does not fit.
OperandFault FindOperandFault(const std::vector<std::string>& positional) {
    if (positional.empty()) {
        return {0, "nothing to play: give a launch argument or RAW files (see --help)"};
    }
    if (IsLaunchArgument(positional.front())) {
        if (positional.size() > 1) {
            return {1, positional[1] + ": a launch argument plays alone, without other files"};
        }
        // Parsed only to see whether it can be; the result is dropped, and ReadPlayOptions keeps
        // the text itself.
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
    // Holds the command line without the rig file's words. GivenKeys needs it so to tell what
    // replaces the file's lines, and at the end it shows whether the operands came from the file.
    cli::CommandLine first;
    AddPlayOptions(first);
    const cli::CommandLine::Read firstRead = first.Parse(arguments);
    options.help = firstRead.request == cli::CommandLine::Request::kHelp;
    options.version = firstRead.request == cli::CommandLine::Request::kVersion;
    // Returns before the rig file is read, so help and version work even when that file cannot be
    // used.
    if (options.help || options.version) return read;
    if (!firstRead.error.empty()) {
        read.error = firstRead.error;
        return read;
    }
    // A rig file's lines stand before the command line's, less what the command line replaces.
    std::vector<std::string> words;
    RigOrigins origins;
    if (const auto rig = first.Value(RigOption()->declared.Name())) {
        read.error = RigWords(*rig, GivenKeys(first), words, origins);
        if (!read.error.empty()) return read;
    }
    // The arguments are added whole, --rig included. RigWords lets no --rig through from the file,
    // so the option, whose repeats are refused, still stands only once among the words.
    words.insert(words.end(), arguments.begin(), arguments.end());

    cli::CommandLine line;
    AddPlayOptions(line);
    // The request need not be looked at again: the arguments made neither a help nor a version
    // request in the first parse, and RigWords refuses lines that make one.
    const cli::CommandLine::Read parsed = line.Parse(words);
    if (!parsed.error.empty()) {
        read.error = parsed.error;
        return read;
    }
    // Starts with no routes taken. Were the set from RigWords used here, each route of the file
    // would count as a repeat and be left out of the options.
    Taking taking{options, {}};
    std::map<std::string, std::string> choices;  // the option chosen of each group
    // The table's order rules, not the line's: with --speed=x --to GPS= the fault of --to is
    // reported, as its entry stands first. Within one option the values are read one after
    // another, so routes add up and a single setting keeps the last.
    for (const PlayOption& option : PlayTable()) {
        const std::string name = option.declared.Name();
        if (option.take != nullptr) {
            for (const std::string& value : line.Values(name)) {
                if (std::string fault = option.take(value, taking); !fault.empty()) {
                    read.error = name + ": " + fault;
                    return read;
                }
            }
        }
        if (option.set != nullptr && line.Given(name)) option.set(options);
    }
    for (const PlayOption& option : PlayTable()) {
        const std::string name = option.declared.Name();
        if (option.declared.oneOf.empty() || !line.Given(name)) continue;
        // Counts options, not values: --only given twice is met once here, while --only with
        // --drop finds the group taken. A file's --only beside the command line's --drop does not
        // come this far, since RigWords has left it out.
        if (!choices.emplace(option.declared.oneOf, name).second) {
            read.error = kOnlyAndDropText;
            return read;
        }
    }
    // Only values is moved from; the operands' origins are still needed below.
    options.rigLines = std::move(origins.values);

    std::vector<std::string> positional = line.Operands();
    // An empty list is a fault too, so past this test positional has a first element.
    if (const OperandFault fault = FindOperandFault(positional); !fault.text.empty()) {
        // Operands all come from the command line or all from the rig file; a fault in the
        // file's names the line of the operand at fault.
        const bool fromRig = first.Operands().empty() && fault.index < origins.operands.size();
        read.error = (fromRig ? origins.operands[fault.index] : std::string()) + fault.text;
        return read;
    }
    // A launch argument is the sole operand by now, so its first element is all there is. Either
    // launchArgument or files is filled, not both.
    if (IsLaunchArgument(positional.front())) {
        options.launchArgument = positional.front();
    } else {
        options.files = std::move(positional);
    }
    return read;
}

std::string WithRigLine(const PlayOptions& options, const std::string& refusal) {
    // The colon belongs to the match: without it the entry "--to GPS=/dev/ttyUSB1" would also
    // claim a refusal of "--to GPS=/dev/ttyUSB10". A refusal that matches no entry, such as that
    // of a route from the command line, comes back unchanged.
    for (const auto& [text, where] : options.rigLines) {
        if (refusal.starts_with(text + ":")) return where + refusal;
    }
    return refusal;
}

std::vector<std::string> PlayOptionNames() {
    // A parser is set up just to be asked for its names, so the list follows the same declarations
    // that ReadPlayOptions parses by.
    cli::CommandLine line;
    AddPlayOptions(line);
    return line.OptionNames();
}

std::string PlayCompletion() {
    // Made from the table's declarations, so a new option and its words need no change here.
    return cli::BashCompletion(cli::Declarations(PlayTable()), {"sondrel-play", "_filedir raw"});
}

std::vector<const cli::OptionDeclaration*> PlayOptionTable() {
    // The pointers lead into the static table; the caller does not own what they point to.
    return cli::Declarations(PlayTable());
}

std::string PlayUsage() {
    // The options' synopses stand in a column this wide.
    constexpr int kHelpColumn = 19;
    // The option lists come from the table, so a new option shows up in its section by itself,
    // while the rows for LAUNCH-ARGUMENT, FILE and the keys and all the prose are kept by hand.
    // Those rows begin their explanations after two blanks and 19 columns, in line with
    // kHelpColumn, so change both together. In these raw strings a closing parenthesis directly
    // followed by a double quote would end the text.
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
)" + cli::HelpLines(cli::Declarations(PlayTable()), kWhatToPlay, kHelpColumn) +
           "\nOptions:\n" + cli::HelpLines(cli::Declarations(PlayTable()), kOptions, kHelpColumn) +
           R"(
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
every copy of Sondrel on the machine; with one line, under the machine-wide lock as well. A
line that takes no records for a second is named ("GPS \u2192 /dev/ttyUSB0: the line takes no
records, 1.0 s behind"), records it drops are counted in its feeds' lines and told when dropping
begins and once a minute while it lasts, and "taking records again" follows when it has caught up.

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

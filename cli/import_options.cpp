/*
 * Turns the importer's arguments into ImportOptions. The shared CommandLine parses them and words
 * the general faults; the code here then checks what the values mean and stops at the first fault.
 * Parsing and the list of option names register their options through the same function, so the
 * two agree. The usage text is written out by hand, so a change to an option has to be made there
 * as well.
 */
#include "cli/import_options.h"

#include "cli/command_line.h"
#include "engine/raw_file_name.h"

namespace sondrel::import {
namespace {

// No repeat rule is given, so the last value wins: "--into a --into b" writes to b.
void AddImportOptions(cli::CommandLine& line) {
    line.AddValued("--into");
    line.AddValued("--format");
    line.AddValued("--stamp-zone");
    line.AddFlag("--quiet,-q");
    line.AddOperands();
}

}  // namespace

ImportOptionsRead ReadImportOptions(const std::vector<std::string>& arguments) {
    ImportOptionsRead read;
    cli::CommandLine line;
    AddImportOptions(line);
    const cli::CommandLine::Read parsed = line.Parse(arguments);
    ImportOptions& options = read.options;
    options.help = parsed.request == cli::CommandLine::Request::kHelp;
    options.version = parsed.request == cli::CommandLine::Request::kVersion;
    // The files are not filled in on this path, so a caller has to look at help and version before
    // it uses them.
    if (options.help || options.version) return read;
    if (!parsed.error.empty()) {
        read.error = parsed.error;
        return read;
    }
    if (const auto into = line.Value("--into")) {
        if (into->empty()) {
            read.error = "--into: names no directory";
            return read;
        }
        // Gives the directory a closing '/' so that a file name can be appended directly: "out"
        // becomes "out/", and "out/" stays as it is.
        options.into = into->back() == '/' ? *into : *into + "/";
    }
    // "auto" leaves the format empty, exactly as when the option is not given.
    if (const auto format = line.Value("--format"); format && *format != "auto") {
        options.format = LogFormNamed(*format);
        // The empty result is tested first, since comparing reads through it. After an error
        // options.format may still hold kRaw, so the options count only when the error is empty.
        if (!options.format || *options.format == LogForm::kRaw) {
            read.error =
                "--format: '" + *format + "' is no log form (auto, stamped, tagged or nmea)";
            return read;
        }
    }
    if (const auto zone = line.Value("--stamp-zone")) {
        const auto offset = ZoneOffsetUs(*zone);
        if (!offset) {
            read.error = "--stamp-zone: '" + *zone + "' is no UTC offset (Z, +HH:MM or -HH:MM)";
            return read;
        }
        options.reading.stampZoneUs = *offset;
    }
    // Covers "-q" too, as both spellings belong to one option.
    options.quiet = line.Given("--quiet");
    options.files = line.Operands();
    // Checked last, so a bad option is reported ahead of missing files: "--format=foo" alone
    // complains about the format.
    if (options.files.empty())
        read.error = "nothing to import: give one or more log files (see --help)";
    return read;
}

std::vector<std::string> ImportOptionNames() {
    cli::CommandLine line;
    AddImportOptions(line);
    return line.OptionNames();
}

Outcome<std::string> DefaultImportDirectory(const std::optional<std::string>& dataRoot) {
    // An empty value is treated like an unset one, and has to be caught here because back() below
    // needs at least one character.
    if (!dataRoot || dataRoot->empty()) {
        return Failure{0, "--into is not given and ZYLSHIP (the data root) is not set"};
    }
    // Unlike --into, where a missing '/' is added, the data root is refused without it.
    if (dataRoot->back() != '/') {
        return Failure{0,
                       "ZYLSHIP '" + *dataRoot +
                           "' does not end with '/' (give the data root as the player takes it)"};
    }
    return DataDirectory(*dataRoot);
}

std::string ImportUsage() {
    // A raw string, printed with its line breaks and spacing as they stand. A closing parenthesis
    // directly followed by a double quote would end it, so the text must not contain that pair.
    return R"(Usage: sondrel-import [OPTION]... FILE...
Writes NMEA logs of other tools as RAW recordings, one file per category (the talker, or AIS for
AIVDM/AIVDO), named <category>_<YYYYMMDD>.raw by the log's first date, into the data directory
the dialog reads. A file that exists is never overwritten: the log is refused, naming it.

Each line goes to one RAW file with the time the log gives it (UTC, to the millisecond) and the
line as recorded (a CR before the LF is dropped, as when it plays). Lines not of the log's form,
lines without a time of their own and logs without a date are counted and reported, the first
one named FILE:LINE.

Options:
  --into DIR         the data directory to write to (default: $ZYLSHIP/SondrelData/; made when
                     missing)
  --format=FORM      auto (each file's first lines tell), stamped, tagged or nmea; a file whose
                     first lines are of another form is refused (see sondrel-play(1), LOG FORMS)
  --stamp-zone=ZONE  the UTC offset (+HH:MM, -HH:MM or Z) of the clock that wrote ISO 8601
                     stamps without one: --stamp-zone=+02:00 reads 10:00:00 as 08:00:00 UTC
                     (default: UTC; stamps with a zone, Unix times, c: and NMEA times are UTC)
  --quiet, -q        no progress bar and no summary, only faults and notes
  --help, -h         show this text
  --version          show the version

Exit status: 0 when every log was imported; 1 when a log was refused or could not be written
(the others are still imported); 2 for a command line that cannot be used.

Example:
  sondrel-import --into ~/ship/SondrelData/ voyage.nmea ais.log
)";
}

}  // namespace sondrel::import

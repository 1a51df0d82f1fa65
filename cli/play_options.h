// sondrel-play's command line: what to play, where to, and how.
//
// What to play is either one launch argument exactly as Sondrel takes it
// (`COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,`), or RAW file paths. An argument holding "@" that
// does not begin with "/" or "." is a launch argument; anything else is a path (so a file whose
// name holds "@" is given as "./name"). Options may stand anywhere; "--" ends them. A valued
// option takes its value after "=" or as the next argument.
//
// `--to CATEGORY=ADDRESS` (repeatable) sends that category's feed to a line of its own; a
// category named twice goes to both lines. A plain `--to ADDRESS` is the line of every feed not
// named (the last one given counts). A value is a route when the text before its first "="
// holds no "/", ":" or "@" (so no address or path is ever taken for one).
//
// `--only=LIST` and `--drop=LIST` (engine/nmea/sentence_filter.h) are one choice: a command line
// or rig file that gives both is refused, and either on the command line replaces either in the
// rig file.
//
// `--rig FILE` reads options from a file (cli/rig_file.h): one option or operand a line, each
// given on the command line too replacing the file's (a route replaces the file's routes of its
// category; operands replace the file's operands).
//
// Apart from a rig file, parsing does no I/O: a value is checked for its form only (a file or
// port is looked at when the player starts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "engine/nmea/nmea_options.h"
#include "session/playback_plan.h"

namespace sondrel::play {

struct PlayOptions {
    std::optional<std::string> launchArgument;  // the launch form
    std::vector<std::string> files;             // the path form
    std::optional<std::string> to;              // --to; none: the launch argument's port, else "-"
    std::vector<LineRoute> routes;              // --to CATEGORY=ADDRESS, in the order given
    double speed = 1.0;                         // PlaybackClock::kMaxSpeed for "max"
    std::optional<std::int64_t> startAtMs;      // --start-at, ms since midnight
    std::optional<std::int32_t> pollSeconds;    // --poll; 0: the recorded times
    bool once = false;
    nmea::NmeaOptions nmea;               // --retime, --only, --drop, --strip-tags
    std::optional<LogForm> format;        // --format; none: auto, each file's own form
    std::optional<std::string> category;  // --category: the name of every log feed
    bool quiet = false;
    bool help = false;
    bool version = false;
};

struct OptionsRead {
    PlayOptions options;
    std::string error;  // empty, or one sentence naming the option or argument at fault
};

// Reads the program's arguments (without the program name). With --help or --version nothing
// else is required.
OptionsRead ReadPlayOptions(const std::vector<std::string>& arguments);

// Every spelling of every option the command line knows.
std::vector<std::string> PlayOptionNames();

// The text --help prints.
std::string PlayUsage();

}  // namespace sondrel::play

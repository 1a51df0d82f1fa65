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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "session/playback_plan.h"

namespace sondrel::cli {
struct OptionDeclaration;
}  // namespace sondrel::cli

namespace sondrel::play {

// What the options ask of the plan (session/playback_plan.h), handed to its builder as they are:
// --to (plain and routes), and the run settings (--speed, --start-at, --poll with pollGiven,
// --once, --retime, --only, --drop, --strip-tags, --stamp-zone) and the log options (--format,
// --category); beside them, what to play and the player's own switches.
struct PlayOptions : PlayRequest {
    std::optional<std::string> launchArgument;  // the launch form
    std::vector<std::string> files;             // the path form
    bool quiet = false;
    bool help = false;
    bool version = false;
    // The rig file's line ("FILE:LINE: ") of each route it gave, by "--to CATEGORY=ADDRESS", so
    // that a route the plan refuses (a category not played) names its line.
    std::map<std::string, std::string> rigLines;
};

struct OptionsRead {
    PlayOptions options;
    std::string error;  // empty, or one sentence naming the option or argument at fault
};

// Reads the program's arguments (without the program name). With --help or --version nothing
// else is required.
OptionsRead ReadPlayOptions(const std::vector<std::string>& arguments);

// `refusal` led by the rig file's line when it refuses what that line gave.
std::string WithRigLine(const PlayOptions& options, const std::string& refusal);

// Every spelling of every option the command line knows.
std::vector<std::string> PlayOptionNames();

// The text --help prints.
std::string PlayUsage();

// The options' table (cli/option_table.h), and the bash completion made from it.
std::vector<const cli::OptionDeclaration*> PlayOptionTable();
std::string PlayCompletion();

}  // namespace sondrel::play

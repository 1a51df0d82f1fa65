// The playback switches a command line may carry before the launch argument: --speed=X,
// --start-at=HH:MM:SS, --retime and one sentence filter, --only=LIST or --drop=LIST
// (session/sentence_list.h). They begin with "-", so a copy of the program that does not know
// them still finds the same launch argument and replays the same selection; a line without them
// plays every record as recorded. sondrel-play reads the same switches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run_settings.h"

namespace sondrel {

inline constexpr std::string_view kSpeedSwitch = "--speed=";
inline constexpr std::string_view kStartAtSwitch = "--start-at=";
inline constexpr std::string_view kRetimeSwitch = "--retime";
inline constexpr std::string_view kOnlySwitch = "--only=";
inline constexpr std::string_view kDropSwitch = "--drop=";

// A speed: a decimal number from 0.1 to 100 (digits, at most one ".", nothing else), or "max"
// (PlaybackClock::kMaxSpeed). Nothing for anything else.
std::optional<double> ParseSpeed(std::string_view text);
// The text a speed is written as: "max", or the shortest decimal that reads back the same.
std::string FormatSpeed(double speed);

// A recorded time of day "HH:MM:SS" (two digits each, 00-23, 00-59, 00-59) as milliseconds since
// midnight. Nothing for anything else.
std::optional<std::int64_t> ParseTimeOfDay(std::string_view text);
// The time of day `milliseconds` since a midnight falls at, as "HH:MM:SS": a moment before it or
// a day or more after it is of the day before or after (the recorded clock of a run that began
// before midnight runs on past it).
std::string FormatTimeOfDay(std::int64_t milliseconds);

// The sentences that refuse a value, naming it: for a switch, and for the same entry typed into
// the dialog.
std::string InvalidSpeedText(std::string_view value);
std::string InvalidStartTimeText(std::string_view value);

struct SwitchesRead {
    // What the switches set: the speed, the start time and the NMEA options (--retime, --only,
    // --drop); the other settings as by default.
    RunSettings switches;
    std::string error;  // empty, or a sentence naming the switch and its value
};

// Reads the switches among `arguments` (the program's arguments, toolkit options removed); a
// later one of the same kind wins (a later --only its earlier list), but --only and --drop
// together are refused (kOnlyAndDropText). Other arguments are left alone.
SwitchesRead ReadPlaybackSwitches(const std::vector<std::string>& arguments);

// The switches for the settings that differ from the defaults, as arguments to write before a
// launch argument (the poll interval is the launch argument's own; playing once is no switch).
std::vector<std::string> FormatPlaybackSwitches(const RunSettings& settings);

}  // namespace sondrel

/*
 * Reads playback switches from an argument list into run settings and writes such settings back as
 * switches. The reader hands each value to a parser that returns nothing for bad text, and turns
 * that into an error sentence. The writer uses formatters whose text the same parsers accept, and
 * leaves out a speed of 1, an unset start time, and retiming or a filter that is off.
 */
#include "session/playback_switches.h"

#include <charconv>
#include <cstdio>

#include "engine/playback_clock.h"
#include "engine/start_point.h"
#include "session/sentence_list.h"

namespace sondrel {
namespace {

// Empty text is refused, which is why ParseSpeed takes neither "5." nor ".5".
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The caller must already have checked that both characters exist and are digits: "07" gives 0 *
// 10 + 7 = 7.
int TwoDigits(std::string_view text) {
    return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

std::optional<double> ParseSpeed(std::string_view text) {
    if (text == "max") return PlaybackClock::kMaxSpeed;
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view("0") : text.substr(dot + 1);
    // Plain decimals only: no sign, exponent, blank, hexadecimal or locale's decimal comma. Any
    // number of digits on either side ("0100", "1.23456789"), so every text FormatSpeed writes
    // reads back; the range check below bounds the value.
    if (!AllDigits(whole) || !AllDigits(fraction)) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for a double comes back as an error here, before the range check.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < PlaybackClock::kSlowest || value > PlaybackClock::kFastest) return std::nullopt;
    return value;
}

std::string FormatSpeed(double speed) {
    if (speed == PlaybackClock::kMaxSpeed) return "max";
    // The shortest plain decimal that reads back as the same double (no exponent, which
    // ParseSpeed refuses): a speed set to any value in range replays as that value.
    std::string written(64, '\0');
    const auto [end, error] = std::to_chars(written.data(), written.data() + written.size(), speed,
                                            std::chars_format::fixed);
    if (error != std::errc()) return std::to_string(speed);
    // to_chars writes no terminator and reports where it stopped, so the unused rest of the buffer
    // is cut off.
    written.resize(static_cast<std::size_t>(end - written.data()));
    return written;
}

std::optional<std::int64_t> ParseTimeOfDay(std::string_view text) {
    // The exact length keeps the fixed positions below within the text; "7:05:00" is refused for
    // want of a leading zero.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const std::string_view hh = text.substr(0, 2), mm = text.substr(3, 2), ss = text.substr(6, 2);
    if (!AllDigits(hh) || !AllDigits(mm) || !AllDigits(ss)) return std::nullopt;
    const int hours = TwoDigits(hh), minutes = TwoDigits(mm), seconds = TwoDigits(ss);
    if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    // For example, "01:02:03" is 3600 + 120 + 3 = 3723 seconds, returned as 3723000.
    return (std::int64_t{hours} * 3600 + minutes * 60 + seconds) * 1000;
}

std::string FormatTimeOfDay(std::int64_t milliseconds) {
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again, which brings times before midnight or past a day's end into one day. Parts of a
    // second are cut, not rounded: 3723999 gives 01:02:03.
    const std::int64_t seconds = (milliseconds % kDayMs + kDayMs) % kDayMs / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string InvalidSpeedText(std::string_view value) {
    return "Invalid speed \"" + std::string(value) + "\": give a number from 0.1 to 100, or max.";
}

std::string InvalidStartTimeText(std::string_view value) {
    return "Invalid start time \"" + std::string(value) + "\": give a time of day as HH:MM:SS.";
}

// Stops at the first bad switch. The settings read before it stay in the result, so `error` has to
// be looked at first. Arguments that match no switch are passed over without an error.
SwitchesRead ReadPlaybackSwitches(const std::vector<std::string>& arguments) {
    SwitchesRead read;
    bool only = false, drop = false;  // which filters the line has given
    for (const std::string& argument : arguments) {
        const std::string_view text = argument;
        if (text == kRetimeSwitch) {
            read.switches.nmea.retime = true;
        } else if (text.starts_with(kOnlySwitch) || text.starts_with(kDropSwitch)) {
            const bool isOnly = text.starts_with(kOnlySwitch);
            (isOnly ? only : drop) = true;
            // The two filters exclude each other in either order, and this is settled before the
            // second list is parsed. Giving the same one twice is allowed, and the later list
            // replaces the earlier.
            if (only && drop) {
                read.error = std::string(kOnlyAndDropText) + ".";
                return read;
            }
            // An empty list is refused as sondrel-play refuses it, not taken for no filter.
            std::string fault;
            const auto filter = nmea::SentenceFilter::FromList(
                isOnly ? nmea::SentenceFilter::Mode::kOnly : nmea::SentenceFilter::Mode::kDrop,
                text.substr((isOnly ? kOnlySwitch : kDropSwitch).size()), fault);
            if (!filter) {
                read.error = InvalidSentenceListText(fault);
                return read;
            }
            read.switches.nmea.filter = *filter;
        } else if (text.starts_with(kSpeedSwitch)) {
            const auto speed = ParseSpeed(text.substr(kSpeedSwitch.size()));
            if (!speed) {
                read.error = InvalidSpeedText(text.substr(kSpeedSwitch.size()));
                return read;
            }
            read.switches.speed = *speed;
        } else if (text.starts_with(kStartAtSwitch)) {
            const auto start = ParseTimeOfDay(text.substr(kStartAtSwitch.size()));
            if (!start) {
                read.error = InvalidStartTimeText(text.substr(kStartAtSwitch.size()));
                return read;
            }
            read.switches.startAtMs = start;
        }
    }
    return read;
}

// Settings outside speed, start time and the NMEA options, such as `once`, are not carried by
// these words.
std::vector<std::string> FormatPlaybackSwitches(const RunSettings& switches) {
    std::vector<std::string> words;
    if (switches.speed != 1.0)
        words.push_back(std::string(kSpeedSwitch) + FormatSpeed(switches.speed));
    if (switches.startAtMs) {
        words.push_back(std::string(kStartAtSwitch) + FormatTimeOfDay(*switches.startAtMs));
    }
    if (switches.nmea.retime) words.emplace_back(kRetimeSwitch);
    const nmea::SentenceFilter& filter = switches.nmea.filter;
    // A filter has one mode, so at most one of the two filter switches is written and the reader
    // never meets both.
    if (filter.Filters() != nmea::SentenceFilter::Mode::kAll) {
        const std::string_view key =
            filter.Filters() == nmea::SentenceFilter::Mode::kOnly ? kOnlySwitch : kDropSwitch;
        words.push_back(std::string(key) + FormatSentenceList(filter));
    }
    return words;
}

}  // namespace sondrel

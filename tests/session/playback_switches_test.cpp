/*
 * Pins the text forms of the playback options: single speeds, times of day, and whole lists of
 * command-line arguments. The single-value parsers answer with an optional, so refused text is
 * nullopt, while ReadPlaybackSwitches returns the switches together with an error sentence that is
 * empty on success. The Format functions go the other way, and several tests feed their output
 * back to the parser to prove that nothing is lost. Each test builds its own inputs, so their
 * order does not matter.
 */
#include "session/playback_switches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/playback_clock.h"

namespace sondrel {
namespace {

TEST(PlaybackSwitches, Speeds) {
    // Leading zeros are allowed, so "0100" is 100, but a point needs a digit on both sides. The
    // value 0.0 stands for max speed and is reached only through the lower-case word: "0" itself
    // is refused.
    const struct {
        const char* text;
        std::optional<double> speed;
    } cases[] = {
        {"1", 1.0},
        {"0.1", 0.1},
        {"100", 100.0},
        {"2.5", 2.5},
        {"0100", 100.0},
        {"000.1", 0.1},
        {"1.2345678", 1.2345678},
        {"1.23456789", 1.23456789},
        {"33.333333333333336", 100.0 / 3},
        {"max", 0.0},
        {".5", std::nullopt},
        {"1..5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0100.01", std::nullopt},
        {"10.", std::nullopt},
        {"0.09", std::nullopt},
        {"100.5", std::nullopt},
        {"0", std::nullopt},
        {"-2", std::nullopt},
        {"+2", std::nullopt},
        {"1e1", std::nullopt},
        {"2,5", std::nullopt},
        {" 2", std::nullopt},
        {"", std::nullopt},
        {"MAX", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSpeed(c.text), c.speed) << c.text;
    // The closing 0.0 checks max speed in both directions. It must be written as the word, because
    // "0" would read back as nullopt.
    for (const double speed : {0.1, 0.3, 1.0, 2.5, 10.0, 33.33, 100.0, 0.0}) {
        EXPECT_EQ(ParseSpeed(FormatSpeed(speed)), speed) << FormatSpeed(speed);
    }
    EXPECT_EQ(FormatSpeed(1.23456789), "1.23456789");
    EXPECT_EQ(FormatSpeed(2.5), "2.5");
    EXPECT_EQ(FormatSpeed(100.0), "100");
    EXPECT_EQ(FormatSpeed(0.1), "0.1");
}

// Any speed in range, however it was set (the remote control's Rate is any double), is written as
// text that reads back to the same value, and that text is no longer than it need be: one digit
// fewer reads back as another speed.
TEST(PlaybackSwitches, EverySpeedReadsBackAsWritten) {
    // The fixed seed repeats the same sequence on every run with the same library, so a failing
    // speed can be reproduced.
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> inRange(PlaybackClock::kSlowest,
                                                   PlaybackClock::kFastest);
    // The distribution leaves out its upper bound, so both ends are listed by hand, with the
    // nearest double inside each. The thirds have no finite binary or decimal form and need many
    // digits.
    std::vector<double> speeds = {PlaybackClock::kSlowest,
                                  PlaybackClock::kFastest,
                                  std::nextafter(PlaybackClock::kSlowest, 1.0),
                                  std::nextafter(PlaybackClock::kFastest, 1.0),
                                  1.0 / 3,
                                  2.0 / 3};
    for (int i = 0; i < 20000; ++i) speeds.push_back(inRange(random));
    for (const double speed : speeds) {
        const std::string text = FormatSpeed(speed);
        ASSERT_EQ(ParseSpeed(text), speed) << text;
        // Digits and a point only: an exponent, as in "1e1", is text that ParseSpeed refuses.
        ASSERT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
        const std::size_t dot = text.find('.');
        // Needs at least two digits after the point. "2.55" has size 4 and its point at 1, so 3 >
        // 2 and "2.5" is tried; "2.5" itself is skipped, since cutting it would leave "2.", which
        // is refused anyway.
        if (dot != std::string::npos && text.size() - dot > 2) {
            const std::string shorter = text.substr(0, text.size() - 1);
            EXPECT_NE(ParseSpeed(shorter), speed) << text;
        }
    }
}

TEST(PlaybackSwitches, TimesOfDay) {
    // Values are milliseconds since midnight: 01:15:30 is (1 * 3600 + 15 * 60 + 30) * 1000 =
    // 4530000. Each field takes exactly two digits, and nothing may follow the seconds.
    const struct {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"00:00:00", 0},
        {"23:59:59", 86399000},
        {"01:15:30", 4530000},
        {"24:00:00", std::nullopt},
        {"12:60:00", std::nullopt},
        {"12:00:60", std::nullopt},
        {"1:15:30", std::nullopt},
        {"01:15", std::nullopt},
        {"01-15-30", std::nullopt},
        {"01:15:30 ", std::nullopt},
        {"+1:15:30", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.ms) << c.text;
    EXPECT_EQ(FormatTimeOfDay(4530000), "01:15:30");
    // A recorded clock that runs past midnight, or stands before it, reads as the time of day.
    EXPECT_EQ(FormatTimeOfDay(86400000 + 5000), "00:00:05");
    // A plain remainder keeps the minus sign in C++, so times before midnight have to be wrapped:
    // -1000 + 86400000 = 86399000, which is 23:59:59.
    EXPECT_EQ(FormatTimeOfDay(-1000), "23:59:59");
    // Milliseconds are cut off, not rounded; rounding up here would show the next midnight.
    EXPECT_EQ(FormatTimeOfDay(86399999), "23:59:59");
}

TEST(PlaybackSwitches, ReadAndWrittenBeforeTheLaunchArgument) {
    // An argument that is no playback switch, such as "-platform" or the launch argument, is
    // passed over without an error.
    const auto read = ReadPlaybackSwitches(
        {"--speed=2.5", "-platform", "--start-at=01:15:30", "COM3@,5,GPS_T1.raw,"});
    EXPECT_TRUE(read.error.empty());
    EXPECT_EQ(read.switches.speed, 2.5);
    EXPECT_EQ(read.switches.startAtMs, 4530000);
    EXPECT_EQ(FormatPlaybackSwitches(read.switches),
              (std::vector<std::string>{"--speed=2.5", "--start-at=01:15:30"}));
    EXPECT_TRUE(FormatPlaybackSwitches({}).empty());  // defaults are not written

    // A switch written after the launch argument (by hand) is read all the same.
    const auto after = ReadPlaybackSwitches({"COM3@,5,GPS_T1.raw,", "--speed=max", "-x"});
    EXPECT_TRUE(after.error.empty());
    EXPECT_EQ(after.switches.speed, PlaybackClock::kMaxSpeed);

    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } bad[] = {
        {{"--speed=fast"}, "Invalid speed \"fast\": give a number from 0.1 to 100, or max."},
        {{"--start-at=25:00:00"},
         "Invalid start time \"25:00:00\": give a time of day as HH:MM:SS."},
        {{"--speed="}, "Invalid speed \"\": give a number from 0.1 to 100, or max."},
    };
    // The sentence quotes the value as it was given, even when nothing follows the equals sign: an
    // empty value is an error, not a request for the default.
    for (const auto& c : bad) EXPECT_EQ(ReadPlaybackSwitches(c.arguments).error, c.error);
}

// --retime and one sentence filter are read and written like the speed: a line without them
// gives every record as recorded, and what is written reads back as the same options.
TEST(PlaybackSwitches, RetimeAndTheSentenceFilter) {
    using Mode = nmea::SentenceFilter::Mode;
    const std::string launch = "COM3@,0,GPS_T1.raw,";
    // Names are trimmed and put in upper case but keep their given order, so "gga, GPRMC" is
    // written as "GGA,GPRMC". The written list has its own fixed order: --retime comes before
    // --drop even when it was given after it.
    const struct {
        std::vector<std::string> arguments;
        bool retime;
        Mode filters;
        std::vector<std::string> names;
        std::vector<std::string> written;
    } cases[] = {
        {{launch}, false, Mode::kAll, {}, {}},
        {{"--speed=2", launch}, false, Mode::kAll, {}, {"--speed=2"}},
        {{"--retime", launch}, true, Mode::kAll, {}, {"--retime"}},
        {{"--only=gga, GPRMC", launch}, false, Mode::kOnly, {"GGA", "GPRMC"}, {"--only=GGA,GPRMC"}},
        {{launch, "--drop=GSV,AIVDM", "--retime"},
         true,
         Mode::kDrop,
         {"GSV", "AIVDM"},
         {"--retime", "--drop=GSV,AIVDM"}},
        // A later list of the same kind wins.
        {{"--only=GGA", "--only=RMC", launch}, false, Mode::kOnly, {"RMC"}, {"--only=RMC"}},
        // Only the switch itself re-times; anything else beginning with it is someone else's.
        {{"--retime=no", "--retimes", launch}, false, Mode::kAll, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const SwitchesRead read = ReadPlaybackSwitches(c.arguments);
        // Stops at a failed read, since comparing its switches would only add noise.
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.switches.nmea.retime, c.retime);
        EXPECT_EQ(read.switches.nmea.filter.Filters(), c.filters);
        EXPECT_EQ(read.switches.nmea.filter.Names(), c.names);
        EXPECT_EQ(FormatPlaybackSwitches(read.switches), c.written);
        // Rows with nothing written are covered too: an empty argument list must read back as the
        // defaults.
        EXPECT_EQ(ReadPlaybackSwitches(c.written).switches.nmea, read.switches.nmea);
    }

    // The two lists exclude each other whichever comes first and whatever stands between them, and
    // both orders give the same sentence.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } bad[] = {
        {{"--only=GGA", "--drop=GSV", launch},
         "--only and --drop cannot be given together (--only names what is sent, --drop what is "
         "not)."},
        {{"--drop=GSV", "--retime", "--only=GGA"},
         "--only and --drop cannot be given together (--only names what is sent, --drop what is "
         "not)."},
        {{"--drop=G$V"},
         "Invalid sentence list: 'G$V' is no sentence formatter or address (letters and digits, "
         "as GGA or GPGGA)."},
        {{"--only="},
         "Invalid sentence list: '' names no sentence between two commas or at an end."},
    };
    for (const auto& c : bad) EXPECT_EQ(ReadPlaybackSwitches(c.arguments).error, c.error);
}

}  // namespace
}  // namespace sondrel

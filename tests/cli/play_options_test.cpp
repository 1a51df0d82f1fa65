// sondrel-play's command line: the two forms, the options in either spelling, every refusal
// naming what it refuses, and a help text that lists exactly the options the parser knows.
#include "cli/play_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/playback_clock.h"
#include "tests/cli/help_options.h"

namespace sondrel::play {
namespace {

using Args = std::vector<std::string>;

TEST(PlayOptionsTest, ReadsBothFormsAndEveryOption) {
    const OptionsRead launch = ReadPlayOptions(
        {"--speed=2.5", "--start-at", "10:15:00", "COM3@,5,GYRO_T0115.raw,", "--once", "-q"});
    ASSERT_EQ(launch.error, "");
    EXPECT_EQ(launch.options.launchArgument, "COM3@,5,GYRO_T0115.raw,");
    EXPECT_TRUE(launch.options.files.empty());
    EXPECT_EQ(launch.options.speed, 2.5);
    EXPECT_EQ(launch.options.startAtMs, (10 * 3600 + 15 * 60) * 1000);
    EXPECT_TRUE(launch.options.once);
    EXPECT_TRUE(launch.options.quiet);
    EXPECT_FALSE(launch.options.to);
    EXPECT_FALSE(launch.options.pollSeconds);

    // "-" is a value of --to; "--" lets a file begin with "-"; "./" lets a name hold "@".
    const OptionsRead paths = ReadPlayOptions(
        {"a/GPS_1.raw", "--to", "-", "--poll=0", "--speed", "max", "./x@y.raw", "--", "-b.raw"});
    ASSERT_EQ(paths.error, "");
    EXPECT_FALSE(paths.options.launchArgument);
    EXPECT_EQ(paths.options.files, (Args{"a/GPS_1.raw", "./x@y.raw", "-b.raw"}));
    EXPECT_EQ(paths.options.to, "-");
    EXPECT_EQ(paths.options.pollSeconds, 0);
    EXPECT_EQ(paths.options.speed, PlaybackClock::kMaxSpeed);

    const OptionsRead address = ReadPlayOptions({"--to=udp://127.0.0.1:10110", "/d/GPS_1.raw"});
    ASSERT_EQ(address.error, "");
    EXPECT_EQ(address.options.to, "udp://127.0.0.1:10110");
    EXPECT_EQ(address.options.files, (Args{"/d/GPS_1.raw"}));

    // A later value of an option wins.
    const OptionsRead later = ReadPlayOptions({"--speed=2", "--to=-", "--speed", "4", "a.raw"});
    ASSERT_EQ(later.error, "");
    EXPECT_EQ(later.options.speed, 4.0);
}

TEST(PlayOptionsTest, HelpAndVersionAreAnsweredWhateverElseStandsThere) {
    for (const Args& arguments : {Args{"--help", "--bogus"}, Args{"-h"}, Args{"--once=yes", "-h"},
                                  Args{"--to", "--help"}}) {
        const OptionsRead read = ReadPlayOptions(arguments);
        EXPECT_TRUE(read.options.help) << arguments.front();
        EXPECT_FALSE(read.options.version) << arguments.front();
    }
    for (const Args& arguments : {Args{"--version"}, Args{"--speed=fast", "--version", "x.raw"}}) {
        const OptionsRead read = ReadPlayOptions(arguments);
        EXPECT_TRUE(read.options.version) << arguments.front();
        EXPECT_FALSE(read.options.help) << arguments.front();
    }
    EXPECT_FALSE(ReadPlayOptions({"a.raw"}).options.version);
}

TEST(PlayOptionsTest, RefusesWhatCannotBeUsedNamingIt) {
    const struct {
        Args arguments;
        const char* named;  // the error begins with this
    } cases[] = {
        {{}, "nothing to play"},
        {{"--once"}, "nothing to play"},
        {{"--speed=0.05", "a.raw"}, "--speed: '0.05'"},
        {{"--speed=fast", "a.raw"}, "--speed: 'fast'"},
        {{"--start-at=25:00:00", "a.raw"}, "--start-at: '25:00:00'"},
        {{"--start-at=10:15", "a.raw"}, "--start-at: '10:15'"},
        {{"--poll=-1", "a.raw"}, "--poll: '-1'"},
        {{"--poll=1.5", "a.raw"}, "--poll: '1.5'"},
        {{"--poll=99999999999", "a.raw"}, "--poll: '99999999999'"},
        {{"--speed=fast", "--speed=2", "a.raw"}, "--speed: 'fast'"},
        {{"--to=", "a.raw"}, "--to: a value is missing"},
        {{"--to", "", "a.raw"}, "--to: a value is missing"},
        {{"a.raw", "--to"}, "--to: a value is missing"},
        {{"--to", "--once", "a.raw"}, "--to: a value is missing"},
        {{"--once=yes", "a.raw"}, "--once: takes no value"},
        {{"--quiet=1", "a.raw"}, "--quiet: takes no value"},
        {{"--loop", "a.raw"}, "--loop: no such option"},
        {{"--loop=3", "a.raw"}, "--loop: no such option"},
        {{"-x", "a.raw"}, "-x: no such option"},
        {{"-qx", "a.raw"}, "-x: no such option"},
        {{"-"}, "-: records are read from files"},
        {{"a.raw", "-"}, "-: records are read from files"},
        {{"COM3@,5,A_1.raw,", "b.raw"}, "b.raw: a launch argument plays alone"},
        {{"a.raw", "COM3@,5,A_1.raw,"}, "COM3@,5,A_1.raw,: a launch argument plays alone"},
    };
    for (const auto& c : cases) {
        const OptionsRead read = ReadPlayOptions(c.arguments);
        EXPECT_TRUE(read.error.starts_with(c.named))
            << "arguments starting " << (c.arguments.empty() ? "" : c.arguments.front())
            << " gave \"" << read.error << "\"";
    }
}

TEST(PlayOptionsTest, HelpListsExactlyWhatTheParserKnows) {
    const std::vector<std::string> known = PlayOptionNames();
    // The parser knows every option sondrel-play has had, and the two every tool answers.
    for (const char* option : {"--to", "--speed", "--start-at", "--poll", "--once", "--quiet", "-q",
                               "--help", "-h", "--version"}) {
        EXPECT_NE(std::ranges::find(known, option), known.end()) << option;
    }
    const std::set<std::string> named = test::OptionsNamedIn(PlayUsage());
    for (const std::string& option : known) {
        EXPECT_TRUE(named.contains(option)) << option << " is missing from the help";
    }
    for (const std::string& option : named) {
        EXPECT_NE(std::ranges::find(known, option), known.end())
            << "the help names " << option << ", which the parser does not know";
    }
}

}  // namespace
}  // namespace sondrel::play

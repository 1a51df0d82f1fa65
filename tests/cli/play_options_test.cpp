// sondrel-play's command line: the two forms, the options in either spelling, and every refusal
// naming what it refuses.
#include "cli/play_options.h"

#include <gtest/gtest.h>

#include "engine/playback_control.h"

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
    EXPECT_EQ(paths.options.speed, PlaybackControl::kMaxSpeed);

    const OptionsRead address = ReadPlayOptions({"--to=udp://127.0.0.1:10110", "/d/GPS_1.raw"});
    ASSERT_EQ(address.error, "");
    EXPECT_EQ(address.options.to, "udp://127.0.0.1:10110");
    EXPECT_EQ(address.options.files, (Args{"/d/GPS_1.raw"}));

    // Help needs nothing else, whatever else stands there.
    const OptionsRead help = ReadPlayOptions({"--help", "--bogus-later-ignored"});
    EXPECT_TRUE(help.options.help);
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
        {{"--to=", "a.raw"}, "--to:"},
        {{"a.raw", "--to"}, "--to: a value is missing"},
        {{"--to", "--once", "a.raw"}, "--to: a value is missing"},
        {{"--once=yes", "a.raw"}, "--once: takes no value"},
        {{"--loop", "a.raw"}, "--loop: no such option"},
        {{"-x", "a.raw"}, "-x: no such option"},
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

TEST(PlayOptionsTest, UsageNamesEveryOption) {
    const std::string usage = PlayUsage();
    for (const char* option : {"--to", "--speed", "--start-at", "--poll", "--once", "--quiet",
                               "--help", "tcp-listen://", "Exit status"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace sondrel::play

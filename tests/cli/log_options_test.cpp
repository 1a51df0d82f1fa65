// sondrel-play's options for logs (--format, --category, --strip-tags, --stamp-zone) and the plan
// of log files: each file's form checked, a log feed's category its talkers or the name given, so
// that routes find it.
#include <gtest/gtest.h>

#include "cli/play_options.h"
#include "cli/play_plan.h"
#include "tests/support/temp_dir.h"

namespace sondrel::play {
namespace {

using Names = std::vector<std::string>;

// Each row goes through ReadPlayOptions on its own. The third row gives --format twice: the later
// auto replaces stamped, and auto reads back as no form at all, the same as when the option is
// absent.
TEST(LogOptionsTest, FormCategoryAndStrippingAreRead) {
    const struct {
        Names arguments;
        std::optional<LogForm> format;
        std::optional<std::string> category;
        bool strip;
        std::string error;
    } cases[] = {
        {{"a.log"}, std::nullopt, std::nullopt, false, ""},
        {{"--format=nmea", "a.log"}, LogForm::kNmea, std::nullopt, false, ""},
        {{"--format", "stamped", "--format=auto", "a.log"}, std::nullopt, std::nullopt, false, ""},
        {{"--format=raw", "--category", "GPS", "--strip-tags", "a.log"},
         LogForm::kRaw,
         "GPS",
         true,
         ""},
        {{"--format=csv", "a.log"},
         std::nullopt,
         std::nullopt,
         false,
         "--format: 'csv' is no form (auto, raw, stamped, tagged or nmea)"},
        {{"--category=a/b", "a.log"},
         std::nullopt,
         std::nullopt,
         false,
         "--category: 'a/b' is no category name (no blank, =, /, : or @)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const OptionsRead read = ReadPlayOptions(c.arguments);
        EXPECT_EQ(read.error, c.error);
        // A refused row ends here: its nullopt and false only fill the struct, and what the
        // options hold beside an error is not pinned down.
        if (!c.error.empty()) continue;
        EXPECT_EQ(read.options.format, c.format);
        EXPECT_EQ(read.options.category, c.category);
        EXPECT_EQ(read.options.settings.nmea.stripTags, c.strip);
    }
}

TEST(LogOptionsTest, TheZoneOfStampsWithoutOneIsReadAndABadOneRefusedNamingIt) {
    // The 64-bit operand comes first because an hour is 3,600,000,000 us, more than a 32-bit int
    // holds. For -05:30 the table multiplies before it halves, giving exactly -19,800,000,000; -11
    // / 2 on its own would be cut to -5 hours.
    constexpr std::int64_t kHourUs = std::int64_t{3600} * 1000000;
    const struct {
        Names arguments;
        std::int64_t zoneUs;
        std::string error;
    } cases[] = {
        {{"a.log"}, 0, ""},
        {{"--stamp-zone=+02:00", "a.log"}, 2 * kHourUs, ""},
        {{"--stamp-zone", "-05:30", "a.log"}, -11 * kHourUs / 2, ""},
        {{"--stamp-zone=+01", "--stamp-zone=Z", "a.log"}, 0, ""},  // the last one counts
        {{"--stamp-zone=Europe/Oslo", "a.log"},
         0,
         "--stamp-zone: 'Europe/Oslo' is no UTC offset (Z, +HH:MM or -HH:MM)"},
        {{"--stamp-zone=+2", "a.log"},
         0,
         "--stamp-zone: '+2' is no UTC offset (Z, +HH:MM or -HH:MM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const OptionsRead read = ReadPlayOptions(c.arguments);
        EXPECT_EQ(read.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(read.options.settings.logs.stampZoneUs, c.zoneUs);
    }

    // In a rig file as on the command line, which replaces it; a bad one names its line.
    test::TempDir dir;
    // The rig file writes the option with blanks around its equals sign, and they must not become
    // part of the value.
    const std::string rig = dir.Write("logs.rig", "a.log\n--stamp-zone = +01:00\n").string();
    EXPECT_EQ(ReadPlayOptions({"--rig", rig}).options.settings.logs.stampZoneUs, kHourUs);
    EXPECT_EQ(
        ReadPlayOptions({"--rig", rig, "--stamp-zone=-01:00"}).options.settings.logs.stampZoneUs,
        -kHourUs);
    // The option stands on the second line, so the expected error is the file's path and ":2: "
    // before the same text the command line gives.
    const std::string bad = dir.Write("bad.rig", "a.log\n--stamp-zone=CET\n").string();
    EXPECT_EQ(ReadPlayOptions({"--rig", bad}).error,
              bad + ":2: --stamp-zone: 'CET' is no UTC offset (Z, +HH:MM or -HH:MM)");
}

TEST(LogOptionsTest, ALogsCategoryIsItsTalkersOrTheNameGivenAndItsFormIsChecked) {
    test::TempDir dir;
    // Two GP sentences and one AIS sentence make a single feed, found by the joined name; the
    // route below spells it in lower case, so case must not matter.
    const std::string plain =
        dir.Write("voyage.nmea", "$GPRMC,080000,A\r\n!AIVDM,1,1,,A,x,0\r\n$GPGGA,080000\r\n")
            .string();
    // The sentence's talker is HE, so the GYRO route can find this feed only by the file's name.
    const std::string raw =
        dir.Write("GYRO_1.raw", "01/15/2026 08:00:00.000 $HEHDT,1,T\n").string();
    const std::string text = dir.Write("notes.txt", "hello\n").string();

    PlayOptions options;
    options.files = {plain, raw};
    options.routes = {{"gp+ais", "udp://127.0.0.1:10110"}, {"GYRO", "-"}};
    const PlanRead read = MakePlayPlan(options, {});
    // Stops the test before the plan is dereferenced; the refusals may be empty even then, hence
    // the check before front().
    ASSERT_TRUE(read.plan) << (read.refusals.empty() ? "" : read.refusals.front());
    // Feeds stand in the order of options.files: 0 is the NMEA log, 1 the RAW file.
    EXPECT_EQ(read.plan->feeds[0].lines, Names{"udp://127.0.0.1:10110"});
    EXPECT_EQ(read.plan->feeds[1].lines, Names{"-"});

    options.files = {plain};
    options.category = "GPS";
    options.routes = {{"GPS", "-"}};
    const PlanRead named = MakePlayPlan(options, {});
    ASSERT_TRUE(named.plan);
    EXPECT_EQ(named.plan->feeds[0].lines, Names{"-"});
    // The category is still GPS, which replaces the talkers' name instead of adding to it, so this
    // route matches no feed and the request itself is refused.
    options.routes = {{"GP+AIS", "-"}};
    EXPECT_TRUE(MakePlayPlan(options, {}).requestRefused);

    // A form asked for that the first lines do not have is refused, naming the file.
    options = {};
    // The NMEA log does have the form asked for, yet the two others are enough to withhold the
    // whole plan; both are reported, in file order.
    options.files = {plain, raw, text};
    options.format = LogForm::kNmea;
    const PlanRead refused = MakePlayPlan(options, {});
    EXPECT_FALSE(refused.plan);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(refused.refusals, (Names{raw + ": its first lines are raw, not nmea",
                                       text + ": its first lines are raw, not nmea"}));
}

}  // namespace
}  // namespace sondrel::play

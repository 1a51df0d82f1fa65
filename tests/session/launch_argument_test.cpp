/*
 * Checks how a launch argument is found among the program's arguments and split into a port, a
 * poll interval and RAW file names. The number reader is tested first, then the choice of the
 * argument, its fields, the refusals, and last a round trip through FormatLaunchArgument. The
 * splitting is lenient: in the cases here only a missing or empty port text refuses an argument,
 * while other odd parts become zero or empty fields.
 */
#include "session/launch_argument.h"

#include <gtest/gtest.h>

#include "session/launch_line.h"

namespace sondrel::batch {
namespace {

// Leading blanks and one sign are taken, then digits up to the first other character: "12s" gives
// 12, "s12" gives 0, and " - 3" gives 0 because a blank follows the sign. Beyond the range the
// result stops at the nearest limit, so 2147483648 gives 2147483647.
TEST(ReadNumberTest, ReadsAsAtoiWithoutOverflow) {
    const struct {
        const char* text;
        // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
        // int before the minus is applied.
        std::int32_t number;
    } cases[] = {
        {"5", 5},
        {"  \t12", 12},
        {"+7", 7},
        {"-4", -4},
        {"12s", 12},
        {"s12", 0},
        {"", 0},
        {"-", 0},
        {" - 3", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999999999999", 2147483647},
        {"-99999999999999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumber(c.text), c.number) << '"' << c.text << '"';
    }
}

// A word beginning with "-" or "/" counts as a switch, and an empty word is passed over. The form
// of the argument is not checked here: "GPS" is returned, and it is left to ParseLaunchArgument to
// refuse a text without a port.
TEST(FindLaunchArgumentTest, TakesTheFirstArgumentThatIsNotASwitch) {
    using Args = std::vector<std::string>;
    const struct {
        Args arguments;
        std::optional<std::string> launch;
    } cases[] = {
        {{}, std::nullopt},
        {{"COM3@,5,A_1.raw,"}, "COM3@,5,A_1.raw,"},
        {{"-x", "/y", "COM3@,5,A_1.raw,", "COM4@,0,"}, "COM3@,5,A_1.raw,"},
        {{"-nologo", "/e"}, std::nullopt},
        {{"", "COM5@,0,"}, "COM5@,0,"},
        {{"GPS"}, "GPS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindLaunchArgument(c.arguments), c.launch);
    }
}

struct ParsedFile {
    std::string category;
    std::string timeStamp;
};

TEST(ParseLaunchArgumentTest, SplitsEveryField) {
    const struct {
        const char* argument;
        const char* port;
        // Negative values are kept as read, so whoever uses the interval has to deal with -4.
        std::int32_t poll;
        // 0 stands both for COM0 and for a port text without digits after its third character,
        // such as COM or C.
        std::int32_t portNumber;
        // One entry for each name ended by a ",", even an empty name, so two commas in a row give
        // an entry with both parts empty.
        std::vector<ParsedFile> files;
    } cases[] = {
        {"COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,",
         "COM3",
         5,
         3,
         {{"GYRO", "T0115"}, {"DEPTH", "T0115"}}},
        // The one character after "@" goes whatever it is.
        {"COM3@15,GYRO_T0115.raw,", "COM3", 5, 3, {{"GYRO", "T0115"}}},
        {"COM3@,0,", "COM3", 0, 3, {}},
        // The last file name without its "," is not read.
        {"COM3@,0,A_1.raw,B_1.raw", "COM3", 0, 3, {{"A", "1"}}},
        // A second "@" belongs to a file name.
        {"COM3@,0,A@B_1.raw,", "COM3", 0, 3, {{"A@B", "1"}}},
        // No "," after the poll text: it is empty and the rest stays.
        {"COM3@,5", "COM3", 0, 3, {}},
        {"COM3@", "COM3", 0, 3, {}},
        {"COM3@x", "COM3", 0, 3, {}},
        // The time stamp runs from the first "_" to the first "." after it.
        {"COM3@,0,A_B_1.x.raw,", "COM3", 0, 3, {{"A", "B_1"}}},
        {"COM3@,0,A.1_T2.raw,", "COM3", 0, 3, {{"A.1", "T2"}}},
        // No "_": no category and no time stamp; no "." after it: no time stamp.
        {"COM3@,0,GYRO,", "COM3", 0, 3, {{"", ""}}},
        {"COM3@,0,GYRO_T1,", "COM3", 0, 3, {{"GYRO", ""}}},
        // The port number is read after the first three characters of the port text.
        {"COM61@,0,", "COM61", 0, 61, {}},
        {"COM0@,0,", "COM0", 0, 0, {}},
        {"C@,0,", "C", 0, 0, {}},
        {"COM@,0,", "COM", 0, 0, {}},
        {"TTY4@,0,", "TTY4", 0, 4, {}},
        {"COM3@,-4,", "COM3", -4, 3, {}},
        {"COM3@, 12s,", "COM3", 12, 3, {}},
        {"COM3@,99999999999,", "COM3", 2147483647, 3, {}},
        {"COM3@,0,A B_1.raw,", "COM3", 0, 3, {{"A B", "1"}}},
        {"COM3@,0,,A_1.raw,", "COM3", 0, 3, {{"", ""}, {"A", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const auto parsed = ParseLaunchArgument(c.argument);
        // Fatal, since the optional is dereferenced from here on.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->portText, c.port);
        EXPECT_EQ(parsed->pollInterval, c.poll);
        EXPECT_EQ(parsed->portNumber, c.portNumber);
        // The loop indexes both lists, so their sizes must agree first.
        ASSERT_EQ(parsed->files.size(), c.files.size());
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(parsed->files[i].category, c.files[i].category) << i;
            EXPECT_EQ(parsed->files[i].timeStamp, c.files[i].timeStamp) << i;
        }
    }
}

// The port text ends at the first "@" and must not be empty: "@COM3@,0," is refused although a
// port follows later.
TEST(ParseLaunchArgumentTest, RefusesAnArgumentWithoutAPortSetting) {
    for (const char* argument : {"", "GPS_1.raw,", "@,5,GPS_1.raw,", "@COM3@,0,"}) {
        EXPECT_FALSE(ParseLaunchArgument(argument).has_value()) << argument;
    }
}

TEST(ParseLaunchArgumentTest, ReadsBackWhatASaveWrites) {
    // A selection survives the trip only if its categories hold no "_" and its time stamp no ".",
    // as the split falls there; "20240101_1200" is fine because only the first "_" divides. Shell
    // characters pass unchanged, since the argument itself carries no quoting.
    const LaunchSelection selections[] = {
        {"COM3", 5, {"GYRO", "DEPTH"}, "T0115"},
        {"COM1", 0, {"GPS"}, "20240101_1200"},
        {"COM60", 2147483647, {"A", "B", "C", "D", "E"}, "x"},
        {"COM7", 3, {"GPS A", "$(x)", "GPS;reboot"}, "T 1"},
    };
    for (const auto& selection : selections) {
        const std::string argument = FormatLaunchArgument(selection);
        SCOPED_TRACE(argument);
        const auto parsed = ParseLaunchArgument(argument);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->portText, selection.port);
        EXPECT_EQ(parsed->pollInterval, selection.pollInterval);
        ASSERT_EQ(parsed->files.size(), selection.categories.size());
        for (std::size_t i = 0; i < parsed->files.size(); ++i) {
            EXPECT_EQ(parsed->files[i].category, selection.categories[i]);
        }
        // The selection has one time stamp for its files, so the first is compared; front() relies
        // on each selection naming at least one category.
        EXPECT_EQ(parsed->files.front().timeStamp, selection.timeStamp);
    }
}

}  // namespace
}  // namespace sondrel::batch

/*
 * Passes argument lists to ParseRecordOptions and compares the exact fault text or the options
 * that come back. Table rows are parsed one by one, each call standing alone. Rig files are
 * written to a temporary directory by a fixture and named through --rig, so their options go
 * through the same call as the command line's. The help is checked against the parser's own list
 * of names, and DefaultRecordDirectory gets the data root as an argument, so no environment
 * variable has to be set.
 */
#include "cli/record_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/help_options.h"
#include "tests/support/temp_dir.h"

namespace sondrel::cli {
namespace {

using Args = std::vector<std::string_view>;

TEST(RecordOptions, EachFaultNamesTheOption) {
    // Faults are compared as whole strings, so an address form or a rate added to the parser's
    // message has to be added here too.
    const std::string forms = "(a device path, udp://[HOST]:PORT or tcp://HOST:PORT)";
    const std::string rates =
        "(1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200 or 230400)";
    struct Case {
        Args args;
        std::string fault;
    };
    // Several rows hold a second fault on purpose: "--form /dev/a" also lacks --from and
    // --category, yet the unknown option is what must be reported. Options found missing therefore
    // come after faults in the arguments themselves. In "--from --category G" the next option must
    // not be swallowed as the value of --from.
    const Case cases[] = {
        {{}, "--from: not given (the source to record)"},
        {{"--from", "udp://:10110"}, "--category: not given (the name of the recording)"},
        {{"--category", "G", "--from"}, "--from: a value is missing"},
        {{"--from", "--category", "G"}, "--from: a value is missing"},
        {{"--from", "/dev/a", "--from=/dev/b", "--category", "G"}, "--from: given twice"},
        {{"--form", "/dev/a"}, "--form: no such option (see --help)"},
        {{"-v"}, "-v: no such option (see --help)"},
        {{"--utc=yes"}, "--utc: takes no value"},
        {{"/dev/ttyUSB0"}, "/dev/ttyUSB0: unexpected argument"},
        {{"--from", "udp://:0", "--category", "G"},
         "--from: 'udp://:0': port 0 is outside 1-65535"},
        {{"--from", "http://h:1", "--category", "G"},
         "--from: 'http://h:1': unknown scheme 'http://' " + forms},
        {{"--from", "tcp://:2000", "--category", "G"},
         "--from: 'tcp://:2000': missing host in ':2000'"},
        {{"--from", "ttyUSB0", "--category", "G"},
         "--from: 'ttyUSB0': not a device path, "
         "udp://[HOST]:PORT or tcp://HOST:PORT"},
        {{"--from", "", "--category", "G"}, "--from: a value is missing"},
        {{"--from", "/dev/a", "--category", ""}, "--category: a value is missing"},
        {{"--from", "/dev/a", "--category", "a/b"},
         "--category: 'a/b' holds '/' (a category is a plain name, not a path)"},
        {{"--from", "/dev/a", "--category", "GYRO_2"},
         "--category: 'GYRO_2' holds '_', which ends the category in a file name "
         "(<category>_<date>.raw), so the player would not find the recording under this "
         "category"},
        {{"--from", "/dev/a", "--category", "a\nb"},
         "--category: 'a\nb' holds a control character"},
        {{"--from", "/dev/a", "--category", ".."}, "--category: '..' is not a name"},
        {{"--from", "/dev/a", "--category", "G", "--dir="}, "--dir: a value is missing"},
        {{"--from", "/dev/a", "--category", "G", "--baud", "fast"},
         "--baud: 'fast' is not a whole number"},
        {{"--from", "/dev/a", "--category", "G", "--baud=9600x"},
         "--baud: '9600x' is not a whole number"},
        {{"--from", "/dev/a", "--category", "G", "--baud", "9601"},
         "--baud: 9601 is not a supported rate " + rates},
        {{"--from", "udp://:10110", "--category", "G", "--baud", "4800"},
         "--baud: applies to a serial device only, not to 'udp://:10110'"},
    };
    for (const auto& c : cases) {
        // The rows share the same check lines, so a failure is told apart by the arguments printed
        // here.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = ParseRecordOptions(c.args);
        // Stops the test at a row that parses, because the next line asks for a fault that such a
        // result does not have.
        ASSERT_FALSE(parsed.Ok());
        EXPECT_EQ(parsed.Fault().reason, c.fault);
    }
}

TEST(RecordOptions, WhatEachSourceAndOptionGives) {
    using Kind = recorder::SourceAddress::Kind;
    struct Case {
        Args args;
        Kind kind;
        std::string where;
        std::string category;
        // Stays nullopt without --dir: the parser leaves the choice open instead of filling in the
        // default directory itself.
        std::optional<std::string> directory;
        recorder::TimeZone zone;
        // Expected for network sources too: they keep the default 9600, although giving --baud
        // with one is a fault.
        int baud;
    };
    const Case cases[] = {
        {{"--from", "/dev/ttyUSB0", "--category", "GYRO"},
         Kind::kSerial,
         "/dev/ttyUSB0",
         "GYRO",
         std::nullopt,
         recorder::TimeZone::kLocal,
         9600},
        {{"--from=/dev/ttyS0", "--category=DEPTH", "--baud=4800", "--utc"},
         Kind::kSerial,
         "/dev/ttyS0",
         "DEPTH",
         std::nullopt,
         recorder::TimeZone::kUtc,
         4800},
        {{"--utc", "--from", "udp://:10110", "--dir", "/srv/rec", "--category", "GPS"},
         Kind::kUdp,
         "udp://:10110",
         "GPS",
         "/srv/rec",
         recorder::TimeZone::kUtc,
         9600},
        {{"--from", "udp://[::1]:10110", "--category", "AIS"},
         Kind::kUdp,
         "udp://[::1]:10110",
         "AIS",
         std::nullopt,
         recorder::TimeZone::kLocal,
         9600},
        {{"--from", "tcp://gps.local:2000", "--category", "GPS"},
         Kind::kTcp,
         "tcp://gps.local:2000",
         "GPS",
         std::nullopt,
         recorder::TimeZone::kLocal,
         9600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = ParseRecordOptions(c.args);
        ASSERT_TRUE(parsed.Ok()) << parsed.Fault().reason;
        const RecordOptions& options = parsed.Value();
        EXPECT_FALSE(options.help);
        EXPECT_EQ(options.source.kind, c.kind);
        // Text() must give the address back as it was typed, the brackets of "[::1]" included.
        EXPECT_EQ(options.source.Text(), c.where);
        EXPECT_EQ(options.category, c.category);
        EXPECT_EQ(options.directory, c.directory);
        EXPECT_EQ(options.zone, c.zone);
        EXPECT_EQ(options.baud, c.baud);
    }
}

// Help and version win over faults on either side, so the parser cannot return at the first fault
// it meets. With "--bogus --help" it has to get past the unknown option first. The --version row
// has a source that is no address, a value on --utc and no category, and still succeeds.
TEST(RecordOptions, HelpAndVersionAreAnsweredWhateverElseIsWrong) {
    for (const Args& args :
         {Args{"--help"}, Args{"-h"}, Args{"--bogus", "--help"}, Args{"--category", "A_B", "-h"}}) {
        const auto parsed = ParseRecordOptions(args);
        ASSERT_TRUE(parsed.Ok());
        EXPECT_TRUE(parsed.Value().help);
        EXPECT_FALSE(parsed.Value().version);
    }
    for (const Args& args : {Args{"--version"}, Args{"--from", "x", "--utc=1", "--version"}}) {
        const auto parsed = ParseRecordOptions(args);
        ASSERT_TRUE(parsed.Ok());
        EXPECT_TRUE(parsed.Value().version);
        EXPECT_FALSE(parsed.Value().help);
    }
}

// Compares the two lists in both directions, so an option cannot be added to the parser or to the
// help alone.
TEST(RecordOptions, HelpListsExactlyWhatTheParserKnows) {
    const std::vector<std::string> known = RecordOptionNames();
    // A list written by hand, because the two loops below would also pass if the parser's names
    // and the help were both empty.
    for (const char* option : {"--from", "--category", "--dir", "--utc", "--baud", "--rig",
                               "--help", "-h", "--version"}) {
        EXPECT_NE(std::ranges::find(known, option), known.end()) << option;
    }
    const std::string help = RecordHelp();
    const std::set<std::string> named = test::OptionsNamedIn(help);
    for (const std::string& option : known) {
        EXPECT_TRUE(named.contains(option)) << option << " is missing from the help";
    }
    for (const std::string& option : named) {
        EXPECT_NE(std::ranges::find(known, option), known.end())
            << "the help names " << option << ", which the parser does not know";
    }
    // Subjects that are not options, which the comparison of names above cannot miss.
    for (const char* topic : {"udp://", "tcp://", "SIGTERM", "Exit status"}) {
        EXPECT_NE(help.find(topic), std::string::npos) << topic;
    }
}

class RecordRigFileTest : public ::testing::Test {
  protected:
    // Uses one file name for every call, so a new text replaces the last one and a test has one
    // rig file at a time. A path returned earlier then leads to the newer text.
    std::string Rig(const std::string& text) { return dir_.Write("gyro.record", text).string(); }
    test::TempDir dir_;
};

TEST_F(RecordRigFileTest, OptionsComeFromTheFileAndTheCommandLineReplacesThem) {
    // Blanks around an option and its value are dropped, as is the CR before the line end, but the
    // blank inside "/srv/my recordings" belongs to the value. Blank lines and indented "#" lines
    // give no option.
    const std::string rig =
        Rig("# the gyro\n"
            "--from /dev/ttyUSB2\n"
            "\n"
            "   --baud   4800  \n"
            "--category=GYRO\n"
            "  # recordings kept apart\n"
            "--dir /srv/my recordings\r\n"
            "--utc\n");
    const auto alone = ParseRecordOptions({"--rig", rig});
    ASSERT_TRUE(alone.Ok()) << alone.Fault().reason;
    EXPECT_EQ(alone.Value().source.Text(), "/dev/ttyUSB2");
    EXPECT_EQ(alone.Value().baud, 4800);
    EXPECT_EQ(alone.Value().category, "GYRO");
    EXPECT_EQ(alone.Value().directory, "/srv/my recordings");
    EXPECT_EQ(alone.Value().zone, recorder::TimeZone::kUtc);

    // Given on the command line, an option replaces the file's rather than being given twice.
    const auto over =
        ParseRecordOptions({"--baud=9600", "--rig=" + rig, "--category", "HDG", "--dir", "/tmp"});
    ASSERT_TRUE(over.Ok()) << over.Fault().reason;
    // The command line gave no --from, so the file's source must survive while its other values
    // are replaced one by one.
    EXPECT_EQ(over.Value().source.Text(), "/dev/ttyUSB2");
    EXPECT_EQ(over.Value().baud, 9600);
    EXPECT_EQ(over.Value().category, "HDG");
    EXPECT_EQ(over.Value().directory, "/tmp");
}

// The same reader as the player's: a byte order mark, CR LF, a value holding blanks in the "="
// form; only a regular file of at most 1 MiB.
TEST_F(RecordRigFileTest, ReadAsThePlayersRigFileIs) {
    // If the byte order mark were kept, the first line would not start with "--from" and would be
    // refused. The last hex escape ends at the '-'; a hex digit placed there would be read as part
    // of it.
    const std::string rig =
        Rig("\xEF\xBB\xBF--from=udp://[fe80::1%eth0]:10110\r\n--category = GYRO\r\n"
            "--dir=/srv/ship data\r\n");
    const auto read = ParseRecordOptions({"--rig", rig});
    ASSERT_TRUE(read.Ok()) << read.Fault().reason;
    EXPECT_EQ(read.Value().source.Text(), "udp://[fe80::1%eth0]:10110");
    EXPECT_EQ(read.Value().category, "GYRO");
    EXPECT_EQ(read.Value().directory, "/srv/ship data");
    // One byte over the limit: 1 << 20 is 1048576, and one more makes the 1048577 in the message.
    // Filled with '#', the text is a mere comment, so its content gives no fault of its own.
    const std::string big = Rig(std::string((std::size_t{1} << 20) + 1, '#'));
    EXPECT_EQ(ParseRecordOptions({"--rig", big}).Fault().reason,
              big + ": is 1048577 bytes, more than a rig file may hold (1048576 bytes)");
    EXPECT_EQ(ParseRecordOptions({"--rig", dir_.Root()}).Fault().reason,
              dir_.Root() + ": is a directory, not a rig file");
}

TEST_F(RecordRigFileTest, AFaultInTheFileNamesTheFileAndLine) {
    const struct {
        std::string text;
        std::string fault;  // after "<file>:"
    } cases[] = {
        {"--utc\n# fine\n--form /dev/a\n", "3: --form: no such option (see --help)"},
        {"--from /dev/a\n\n--from /dev/b\n", "3: --from: given twice (line 1 too)"},
        {"--from /dev/a\n--category G\n--baud fast\n", "3: --baud: 'fast' is not a whole number"},
        {"--from udp://:0\n--category G\n", "1: --from: 'udp://:0': port 0 is outside 1-65535"},
        {"--category a/b\n--from /dev/a\n",
         "1: --category: 'a/b' holds '/' (a category is a plain name, not a path)"},
        {"--utc yes\n", "1: --utc: takes no value"},
        {"/dev/ttyUSB0\n", "1: /dev/ttyUSB0: unexpected argument"},
        {"--baud\n", "1: --baud: a value is missing"},
        {"--rig other.record\n", "1: --rig: a rig file names no other rig file"},
        {"--help\n", "1: --help: not in a rig file"},
    };
    for (const auto& c : cases) {
        const std::string rig = Rig(c.text);
        const auto parsed = ParseRecordOptions({"--rig", rig});
        ASSERT_FALSE(parsed.Ok()) << c.text;
        // The prefix is the path as given to --rig, then the line number that begins the expected
        // text.
        EXPECT_EQ(parsed.Fault().reason, rig + ":" + c.fault) << c.text;
    }
    // A fault of the command line's own value is the command line's, as without a file.
    const std::string rig = Rig("--from /dev/a\n--category G\n");
    EXPECT_EQ(ParseRecordOptions({"--rig", rig, "--baud", "fast"}).Fault().reason,
              "--baud: 'fast' is not a whole number");
    // A missing option belongs to no line, so the message carries neither file nor line.
    EXPECT_EQ(ParseRecordOptions({"--rig", Rig("--utc\n")}).Fault().reason,
              "--from: not given (the source to record)");
    const std::string missing = dir_.Root() + "none.record";
    EXPECT_EQ(ParseRecordOptions({"--rig", missing}).Fault().reason,
              missing + ": No such file or directory");
    // Even the same path twice is a fault; replacing works between file and command line, not
    // within the command line. The file holds just "--utc" by now, which does not matter here.
    EXPECT_EQ(ParseRecordOptions({"--rig", rig, "--rig", rig}).Fault().reason,
              "--rig: given twice");
}

TEST(RecordOptions, TheDefaultDirectoryIsTheDataRootsSondrelData) {
    // The directory name is appended straight to the root, which is why a root without its final
    // '/' is refused below and not mended.
    EXPECT_EQ(DefaultRecordDirectory("/srv/ship/").Value(), "/srv/ship/SondrelData/");
    EXPECT_EQ(DefaultRecordDirectory(std::nullopt).Fault().reason,
              "--dir is not given and ZYLSHIP (the data root) is not set");
    // An empty root counts as not set and gives the same message as nullopt.
    EXPECT_EQ(DefaultRecordDirectory("").Fault().reason,
              "--dir is not given and ZYLSHIP (the data root) is not set");
    EXPECT_EQ(DefaultRecordDirectory("/srv/ship").Fault().reason,
              "ZYLSHIP '/srv/ship' does not end with '/' (give the data root as the player "
              "takes it)");
}

}  // namespace
}  // namespace sondrel::cli

// sondrel-play's command line: the two forms, the options in either spelling, every refusal
// naming what it refuses, and a help text that lists exactly the options the parser knows.
#include "cli/play_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/rig_file.h"
#include "engine/playback_clock.h"
#include "tests/cli/help_options.h"
#include "tests/support/temp_dir.h"

namespace sondrel::play {
namespace {

using Args = std::vector<std::string>;

// Each command line here mixes options with what is to be played, in changing order and in both
// spellings ("--speed=2.5" and "--speed max"), so no option may depend on its position. The error
// is asserted empty before the options are looked at, because they mean little after a refusal.
TEST(PlayOptionsTest, ReadsBothFormsAndEveryOption) {
    const OptionsRead launch = ReadPlayOptions(
        {"--speed=2.5", "--start-at", "10:15:00", "COM3@,5,GYRO_T0115.raw,", "--once", "-q"});
    ASSERT_EQ(launch.error, "");
    EXPECT_EQ(launch.options.launchArgument, "COM3@,5,GYRO_T0115.raw,");
    EXPECT_TRUE(launch.options.files.empty());
    EXPECT_EQ(launch.options.settings.speed, 2.5);
    // The start is held in milliseconds since midnight: 10:15:00 is 36900 s, so 36900000.
    EXPECT_EQ(launch.options.settings.startAtMs, (10 * 3600 + 15 * 60) * 1000);
    EXPECT_TRUE(launch.options.settings.once);
    EXPECT_TRUE(launch.options.quiet);
    EXPECT_FALSE(launch.options.to);
    // The 5 inside the launch argument is not a --poll. The flag stays false, so a caller can tell
    // an interval given as an option from the one the launch argument carries.
    EXPECT_FALSE(launch.options.pollGiven);

    // "-" is a value of --to; "--" lets a file begin with "-"; "./" lets a name hold "@".
    const OptionsRead paths = ReadPlayOptions(
        {"a/GPS_1.raw", "--to", "-", "--poll=0", "--speed", "max", "./x@y.raw", "--", "-b.raw"});
    ASSERT_EQ(paths.error, "");
    EXPECT_FALSE(paths.options.launchArgument);
    // The "./" stays part of the name and only keeps "@" from marking a launch argument. The "--"
    // itself is consumed and does not appear among the files.
    EXPECT_EQ(paths.options.files, (Args{"a/GPS_1.raw", "./x@y.raw", "-b.raw"}));
    EXPECT_EQ(paths.options.to, "-");
    // An interval of 0 is a real value, so the number alone could not show that --poll was given;
    // the flag does.
    EXPECT_TRUE(paths.options.pollGiven);
    EXPECT_EQ(paths.options.settings.pollSeconds, 0);
    EXPECT_EQ(paths.options.settings.speed, PlaybackClock::kMaxSpeed);

    // A line's backlog: 10 s unless given, seconds to the millisecond.
    EXPECT_EQ(paths.options.settings.lineBacklog, std::chrono::seconds(10));
    // 0.1 and 3600 are the ends of the accepted range; the refusal table has their neighbours 0.09
    // and 3600.001. A fraction must survive the conversion: 2.5 s is 2500 ms. Only the first pair
    // names its type, which fixes the type of the others.
    for (const auto& [given, backlog] : {std::pair{"0.1", 100}, {"2.5", 2500}, {"3600", 3600000}}) {
        const OptionsRead read = ReadPlayOptions({std::string("--line-backlog=") + given, "a.raw"});
        ASSERT_EQ(read.error, "") << given;
        EXPECT_EQ(read.options.settings.lineBacklog, std::chrono::milliseconds(backlog)) << given;
    }

    const OptionsRead address = ReadPlayOptions({"--to=udp://127.0.0.1:10110", "/d/GPS_1.raw"});
    ASSERT_EQ(address.error, "");
    EXPECT_EQ(address.options.to, "udp://127.0.0.1:10110");
    EXPECT_EQ(address.options.files, (Args{"/d/GPS_1.raw"}));

    // The NMEA options: none by default; a filter's names upper-case.
    EXPECT_EQ(address.options.settings.nmea, nmea::NmeaOptions{});
    const OptionsRead nmeaRead = ReadPlayOptions({"--retime", "--drop", "gsv,AIVDM", "a.raw"});
    ASSERT_EQ(nmeaRead.error, "");
    EXPECT_TRUE(nmeaRead.options.settings.nmea.retime);
    EXPECT_EQ(nmeaRead.options.settings.nmea.filter.Filters(), nmea::SentenceFilter::Mode::kDrop);
    EXPECT_EQ(nmeaRead.options.settings.nmea.filter.Names(), (Args{"GSV", "AIVDM"}));
    const OptionsRead only = ReadPlayOptions({"--only=GGA", "--only=rmc", "a.raw"});
    ASSERT_EQ(only.error, "");
    EXPECT_EQ(only.options.settings.nmea.filter.Filters(), nmea::SentenceFilter::Mode::kOnly);
    // A repeated --only replaces the earlier list and does not add to it, so GGA is gone. Several
    // names go into one value, separated by commas.
    EXPECT_EQ(only.options.settings.nmea.filter.Names(), (Args{"RMC"}));

    // A later value of an option wins.
    const OptionsRead later = ReadPlayOptions({"--speed=2", "--to=-", "--speed", "4", "a.raw"});
    ASSERT_EQ(later.error, "");
    EXPECT_EQ(later.options.settings.speed, 4.0);
}

TEST(PlayOptionsTest, HelpAndVersionAreAnsweredWhateverElseStandsThere) {
    // Help has to win over a fault on either side of it: an unknown option after it, or a refused
    // "--once=yes" before it. In "--to --help" the second word must not be taken as the value of
    // --to.
    for (const Args& arguments : {Args{"--help", "--bogus"}, Args{"-h"}, Args{"--once=yes", "-h"},
                                  Args{"--to", "--help"}}) {
        const OptionsRead read = ReadPlayOptions(arguments);
        EXPECT_TRUE(read.options.help) << arguments.front();
        EXPECT_FALSE(read.options.version) << arguments.front();
    }
    // The bad speed stands before --version, so a parser that returned at the first fault without
    // looking further would fail here.
    for (const Args& arguments : {Args{"--version"}, Args{"--speed=fast", "--version", "x.raw"}}) {
        const OptionsRead read = ReadPlayOptions(arguments);
        EXPECT_TRUE(read.options.version) << arguments.front();
        EXPECT_FALSE(read.options.help) << arguments.front();
    }
    EXPECT_FALSE(ReadPlayOptions({"a.raw"}).options.version);
}

TEST(PlayOptionsTest, RefusesWhatCannotBeUsedNamingIt) {
    // The rows fix edges as well as plain errors. A bad value is refused even when a good one
    // follows, so "--speed=fast --speed=2" fails although later values win. Short options can be
    // joined: in "-qx" the q is known and only -x is named. 99999999999 does not fit a 32-bit
    // integer, and 1.2345 is finer than the millisecond a backlog is held in.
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
        {{"--line-backlog=0", "a.raw"}, "--line-backlog: '0' is no number of seconds"},
        {{"--line-backlog=0.09", "a.raw"}, "--line-backlog: '0.09'"},
        {{"--line-backlog=3600.001", "a.raw"}, "--line-backlog: '3600.001'"},
        {{"--line-backlog=1.2345", "a.raw"}, "--line-backlog: '1.2345'"},
        {{"--line-backlog=.5", "a.raw"}, "--line-backlog: '.5'"},
        {{"--line-backlog=5.", "a.raw"}, "--line-backlog: '5.'"},
        {{"--line-backlog=-1", "a.raw"}, "--line-backlog: '-1'"},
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
        {{"--only=GGA", "--drop=GSV", "a.raw"}, "--only and --drop cannot be given together"},
        {{"--only=", "a.raw"}, "--only: a value is missing"},
        {{"--only=GGA,,RMC", "a.raw"}, "--only: 'GGA,,RMC' names no sentence"},
        {{"--drop=$GPGSV", "a.raw"}, "--drop: '$GPGSV' is no sentence formatter or address"},
        {{"--retime=yes", "a.raw"}, "--retime: takes no value"},
    };
    for (const auto& c : cases) {
        const OptionsRead read = ReadPlayOptions(c.arguments);
        // Only the start is compared, which leaves the rest of the wording free. An accepted
        // command line gives an empty error and fails as well, since no expected start is empty.
        // The message checks for empty arguments because the first row has none, and front() on an
        // empty vector is undefined.
        EXPECT_TRUE(read.error.starts_with(c.named))
            << "arguments starting " << (c.arguments.empty() ? "" : c.arguments.front())
            << " gave \"" << read.error << "\"";
    }
}

// A value of --to is either the one plain line or a route, CATEGORY=ADDRESS. The two are stored
// apart, so a row with routes alone expects `to` to hold nothing.
TEST(PlayOptionsTest, ToTakesRoutesOfCategoriesBesideThePlainLine) {
    const struct {
        Args arguments;
        std::optional<std::string> to;
        std::vector<LineRoute> routes;
    } cases[] = {
        {{"--to", "GPS=/dev/ttyUSB0", "a.raw"}, std::nullopt, {{"GPS", "/dev/ttyUSB0"}}},
        // Any address kind on any line; "=" after the option's name splits there only.
        {{"--to=GYRO=udp://127.0.0.1:10110", "--to", "DEPTH=-", "--to", "HDT=COM3", "a.raw"},
         std::nullopt,
         {{"GYRO", "udp://127.0.0.1:10110"}, {"DEPTH", "-"}, {"HDT", "COM3"}}},
        {{"--to", "GPS=tcp-listen://:10110", "--to", "udp://127.0.0.1:1", "a.raw"},
         "udp://127.0.0.1:1",
         {{"GPS", "tcp-listen://:10110"}}},
        // A category named twice goes to both lines; the same line twice is one.
        {{"--to", "GPS=-", "--to", "GPS=COM1", "--to", "GPS=-", "a.raw"},
         std::nullopt,
         {{"GPS", "-"}, {"GPS", "COM1"}}},
        // An "=" in an address or path is no route.
        {{"--to", "/dev/serial/by-id/a=b", "a.raw"}, "/dev/serial/by-id/a=b", {}},
    };
    for (const auto& c : cases) {
        const OptionsRead read = ReadPlayOptions(c.arguments);
        // The second argument labels the failure, so each row needs at least two arguments.
        ASSERT_EQ(read.error, "") << c.arguments[1];
        EXPECT_EQ(read.options.to, c.to) << c.arguments[1];
        // Order counts in this comparison. Routes stand as they were first given, and a repeat
        // neither moves nor doubles one: GPS=-, GPS=COM1, GPS=- gives two routes, with "-" still
        // first.
        EXPECT_EQ(read.options.routes, c.routes) << c.arguments[1];
    }
    // A category with nothing after the "=" is refused as a route and not passed on as a path
    // called "GPS=". The message quotes the whole value.
    EXPECT_TRUE(ReadPlayOptions({"--to", "GPS=", "a.raw"}).error.starts_with("--to: 'GPS='"));
    // Nor is an "=" in a network address: the whole value is refused as the address it is.
    EXPECT_EQ(ReadPlayOptions({"--to", "tcp://host:1?x=y", "a.raw"}).error,
              "--to: 'tcp://host:1?x=y': port '1?x=y' is not a decimal number");
}

class RigFileTest : public ::testing::Test {
  protected:
    // The name is the same at each call, so a test works with one rig file at a time and reads it
    // before writing the next text.
    std::string Rig(const std::string& text) { return dir_.Write("bridge.rig", text).string(); }
    test::TempDir dir_;
};

// The file and the command line are read by the same rules and then merged. The first half reads
// the file alone to fix what it contributes; the second puts a command line over it and checks
// both what is replaced and what stays.
TEST_F(RigFileTest, OptionsComeFromTheFileAndTheCommandLineOverridesThem) {
    const std::string rig =
        Rig("# the bridge's rig\n"
            "--to GPS=/dev/ttyUSB0\n"
            "\n"
            "   --to   GYRO=udp://127.0.0.1:10110  \n"
            "--to /dev/ttyS0\n"
            "--speed=2\n"
            "  # indented comment\n"
            "--once\n"
            "/data/my recordings/GPS_1.raw\n"
            "/data/GYRO_1.raw\r\n");
    const OptionsRead alone = ReadPlayOptions({"--rig", rig});
    ASSERT_EQ(alone.error, "");
    EXPECT_EQ(alone.options.routes,
              (std::vector<LineRoute>{{"GPS", "/dev/ttyUSB0"}, {"GYRO", "udp://127.0.0.1:10110"}}));
    EXPECT_EQ(alone.options.to, "/dev/ttyS0");
    EXPECT_EQ(alone.options.settings.speed, 2.0);
    EXPECT_TRUE(alone.options.settings.once);
    // A line that is not an option is one file name as a whole, so the blank in "my recordings"
    // does not split it. The carriage return that ends the last line is not part of the name.
    EXPECT_EQ(alone.options.files, (Args{"/data/my recordings/GPS_1.raw", "/data/GYRO_1.raw"}));

    // Each option given on the command line replaces the file's; a route only its category's.
    const OptionsRead over = ReadPlayOptions(
        {"--speed", "4", "--to", "gps=-", "--rig=" + rig, "-q", "COM1@,0,GPS_T1.raw,"});
    ASSERT_EQ(over.error, "");
    EXPECT_EQ(over.options.settings.speed, 4.0);
    // Categories are matched without regard to case: "gps=-" removes the file's GPS route but
    // keeps its own spelling. The file's remaining routes come first, then those of the command
    // line.
    EXPECT_EQ(over.options.routes,
              (std::vector<LineRoute>{{"GYRO", "udp://127.0.0.1:10110"}, {"gps", "-"}}));
    // Routes and the plain line are replaced separately, so a route on the command line leaves the
    // file's plain --to in force.
    EXPECT_EQ(over.options.to, "/dev/ttyS0");
    EXPECT_TRUE(over.options.quiet);
    EXPECT_TRUE(over.options.settings.once);
    // A launch argument plays alone, so the one on the command line displaces both recordings
    // named in the file. Merging them would end in the refusal that applies when the two stand
    // together in one place.
    EXPECT_TRUE(over.options.files.empty());
    EXPECT_EQ(over.options.launchArgument, "COM1@,0,GPS_T1.raw,");
}

TEST_F(RigFileTest, TheNmeaOptionsComeFromTheFileToo) {
    const std::string rig = Rig("--retime\n--only=GGA,RMC\n/data/GPS_1.raw\n");
    const OptionsRead alone = ReadPlayOptions({"--rig", rig});
    ASSERT_EQ(alone.error, "");
    EXPECT_TRUE(alone.options.settings.nmea.retime);
    EXPECT_EQ(alone.options.settings.nmea.filter.Filters(), nmea::SentenceFilter::Mode::kOnly);
    EXPECT_EQ(alone.options.settings.nmea.filter.Names(), (Args{"GGA", "RMC"}));
    // A --drop on the command line replaces the file's --only (one filter a run).
    const OptionsRead over = ReadPlayOptions({"--rig", rig, "--drop=GSV"});
    ASSERT_EQ(over.error, "");
    // --only and --drop are refused together only within one source. Across the two sources the
    // command line's filter takes the place of the file's, names included, so GGA and RMC are
    // gone.
    EXPECT_EQ(over.options.settings.nmea.filter.Filters(), nmea::SentenceFilter::Mode::kDrop);
    EXPECT_EQ(over.options.settings.nmea.filter.Names(), (Args{"GSV"}));
    // Only the filter is replaced; --retime is a separate option and still comes from the file.
    EXPECT_TRUE(over.options.settings.nmea.retime);
}

TEST_F(RigFileTest, ABadLineIsRefusedNamingTheFileAndLine) {
    const struct {
        std::string text;
        std::string error;  // after "<file>:"
    } cases[] = {
        {"--once\n# fine\n--loop\n", "3: --loop: no such option"},
        {"--speed fast\n", "1: --speed: 'fast' is no speed"},
        {"\n--to\n", "2: --to: a value is missing"},
        {"--once yes\n", "1: --once: takes no value"},
        {"--rig other.rig\n", "1: --rig: a rig file names no other rig file"},
        {"--help\n", "1: --help: not in a rig file"},
        {"--to GPS=\n", "1: --to: 'GPS='"},
        {"--only GGA\n--drop GSV\n", "2: --only and --drop cannot be given together"},
        {"--only G-A\n", "1: --only: 'G-A' is no sentence"},
    };
    for (const auto& c : cases) {
        const std::string rig = Rig(c.text);
        // The file on the command line gives the run something to play, so an error can only come
        // from the rig file.
        const OptionsRead read = ReadPlayOptions({"--rig", rig, "a.raw"});
        EXPECT_TRUE(read.error.starts_with(rig + ":" + c.error)) << c.text << read.error;
    }
    const std::string missing = dir_.Root() + "none.rig";
    // No line is named because none was read; the path is followed by the system's own text for
    // the failure.
    EXPECT_EQ(ReadPlayOptions({"--rig", missing}).error, missing + ": No such file or directory");
    // Both calls give the same path, and that is still a second --rig. The fault belongs to the
    // command line, so the message starts with the option and not with a file.
    EXPECT_TRUE(ReadPlayOptions({"--rig", Rig(""), "--rig", Rig("")})
                    .error.starts_with("--rig: given twice"));
}

// A rig file is read as a service reads its configuration: nothing but a regular file of at
// most 1 MiB is read at all (a FIFO is refused, never waited on; a device is never opened).
TEST_F(RigFileTest, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
    const std::string fifo = dir_.Root() + "fifo.rig";
    // Nothing ever writes to this FIFO, so a blocking open for reading would hang the test instead
    // of failing it. If mkfifo failed, the path would not exist and the case would check another
    // error.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One byte over the limit, and all of it a single comment line, so the size is the only reason
    // to refuse it.
    const std::string big = dir_.Write("big.rig", std::string(kRigFileMaxBytes + 1, '#')).string();
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {fifo, fifo + ": is a FIFO, not a regular file (a rig file is read whole)"},
        {"/dev/zero", "/dev/zero: is a device, not a regular file"},
        {"/dev/null", "/dev/null: is a device, not a regular file"},
        {dir_.Root(), dir_.Root() + ": is a directory, not a rig file"},
        {big, big + ": is 1048577 bytes, more than a rig file may hold (1048576 bytes)"},
    };
    for (const auto& c : cases) {
        // The message is compared whole, since it has to say what kind of thing the path is. The
        // good "a.raw" beside it must not let the run go on without its rig file.
        EXPECT_EQ(ReadPlayOptions({"--rig", c.path, "a.raw"}).error, c.error) << c.path;
    }
    // Exactly the limit is read.
    const std::string full =
        dir_.Write("full.rig", std::string(kRigFileMaxBytes - 6, '#') + "\na.raw").string();
    // The line end and "a.raw" are 6 bytes, which together with the kRigFileMaxBytes - 6 comment
    // characters make exactly the limit. The name stands at the very end without a line end, so a
    // read that stopped a byte short, or a parser that wanted the last line terminated, would
    // fail.
    const OptionsRead read = ReadPlayOptions({"--rig", full});
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.options.files, Args{"a.raw"});
}

// What editors write: a byte order mark, CR LF line ends, blanks in values of either form.
TEST_F(RigFileTest, ByteOrderMarkLineEndsAndBlanksInValues) {
    // A hex escape in a literal takes in as many hex digits as follow, and it ends here only
    // because "-" is not one. A first line starting with a digit or a letter from a to f would
    // need the literal split after the mark.
    const std::string rig =
        Rig("\xEF\xBB\xBF--quiet\r\n"
            "--to=/srv/ship data/gps.out\r\n"
            "--to=GYRO=/srv/ship data/gyro.out  \r\n"
            "--only=GGA, RMC\r\n"
            "--speed = 2\r\n"
            "/data/GPS 1.raw\r\n");
    const OptionsRead read = ReadPlayOptions({"--rig", rig});
    ASSERT_EQ(read.error, "");
    // If the three bytes of the mark were kept, the first line would no longer begin with "--" and
    // would not be read as an option.
    EXPECT_TRUE(read.options.quiet);
    EXPECT_EQ(read.options.to, "/srv/ship data/gps.out");
    // Blanks inside a value are kept and those at the end of the line are dropped, so the path
    // keeps "ship data" but not the two blanks before the line end.
    EXPECT_EQ(read.options.routes, (std::vector<LineRoute>{{"GYRO", "/srv/ship data/gyro.out"}}));
    // The blank after the comma separates the names and belongs to neither.
    EXPECT_EQ(read.options.settings.nmea.filter.Names(), (Args{"GGA", "RMC"}));
    // Blanks around the "=" are dropped on both sides, so "--speed = 2" means the same as
    // "--speed=2".
    EXPECT_EQ(read.options.settings.speed, 2.0);
    EXPECT_EQ(read.options.files, Args{"/data/GPS 1.raw"});
}

// Each value a line gives is read as the command line's would be, so an address that does not
// parse, a launch argument that does not and a route repeated many times are found in the file.
TEST_F(RigFileTest, ValuesAndAddressesAreCheckedNamingTheLine) {
    // The last row passes its length because a string made from the literal alone would end at the
    // zero byte. The three lines are 12, 10 and 8 bytes, 30 in all, and a change to the text has
    // to change that number too.
    const struct {
        std::string text;
        std::string error;  // after "<file>:"
    } cases[] = {
        {"--once\n--to DEPTH=http://x:1\n",
         "2: --to: 'DEPTH=http://x:1': unknown scheme 'http' in 'http://x:1' (udp, tcp or "
         "tcp-listen)"},
        {"--to udp://nohost\n", "1: --to: 'udp://nohost': missing port in 'nohost'"},
        {"--to=tcp://127.0.0.1:0\n", "1: --to: 'tcp://127.0.0.1:0': port 0 is outside 1-65535"},
        {"--to udp://[host%eth0]:10110\n",
         "1: --to: 'udp://[host%eth0]:10110': a zone ('%' and an interface) follows only an IPv6 "
         "address, not 'host' in '[host%eth0]:10110'"},
        {"--to GPS=ttyUSB0\n",
         "1: --to: 'GPS=ttyUSB0': 'ttyUSB0' is neither a device path (starting with '/') nor an "
         "address such as udp://HOST:PORT, tcp://HOST:PORT or tcp-listen://[HOST]:PORT"},
        {"--quiet\n\n@,0,GPS_T1.raw,\n",
         "3: @,0,GPS_T1.raw,: Cannot find the serial port setting.  Please check the batch file "
         "format."},
        {"a.raw\n-\n", "2: -: records are read from files, not from standard input"},
        {"a.raw\nCOM1@,0,GPS_T1.raw,\n",
         "2: COM1@,0,GPS_T1.raw,: a launch argument plays alone, without other files"},
        {"--start-at=25:00:00\n", "1: --start-at: '25:00:00' is no time of day (HH:MM:SS)"},
        {"--poll -1\n", "1: --poll: '-1' is no number of whole seconds"},
        {"--once=yes\n", "1: --once: takes no value"},
        {"--speed=\n", "1: --speed: a value is missing"},
        {"--version\n", "1: --version: not in a rig file"},
        {"-q x\n", "1: -q: takes no value"},
        {std::string("--to /dev/a\nGPS_1.raw\n--t\0o x\n", 30), "3: holds a zero byte (not text)"},
    };
    for (const auto& c : cases) {
        const std::string rig = Rig(c.text);
        // Nothing is named to play on the command line, and several of the texts name nothing
        // either. The fault of the line must therefore be reported ahead of "nothing to play".
        const OptionsRead read = ReadPlayOptions({"--rig", rig});
        // Unlike the test of bad lines above, this one compares the whole message, so a change of
        // wording in the address or launch argument checks shows up here.
        EXPECT_EQ(read.error, rig + ":" + c.error) << c.text;
    }
    // On the command line, the same faults are the command line's.
    EXPECT_EQ(ReadPlayOptions({"--to", "udp://nohost", "a.raw"}).error,
              "--to: 'udp://nohost': missing port in 'nohost'");
    // The "@" makes this a launch argument even with no port before it. The text is the one the
    // file's line gets, but without a file and line in front.
    EXPECT_EQ(ReadPlayOptions({"@x"}).error,
              "@x: Cannot find the serial port setting.  Please check the batch file format.");
    // Every form of line that --to takes is taken.
    const std::string good =
        Rig("--to -\n--to COM3\n--to /dev/ttyUSB0\n--to GPS=udp://[fe80::1%eth0]:10110\n"
            "--to GYRO=tcp-listen://:2000\nGPS_1.raw\n");
    // Three plain lines in one file are no conflict, since the last one wins. The GYRO route
    // passes although only a GPS file is named: matching routes with the feeds played is not done
    // while reading the options.
    EXPECT_EQ(ReadPlayOptions({"--rig", good}).error, "");
}

// A route given many times is kept once, in the order first given; one the plan refuses (a
// category not played) is named with the file's line.
TEST_F(RigFileTest, RoutesAreKeptOnceAndNamedByTheirLine) {
    std::string text = "GPS_1.raw\n";
    for (int i = 0; i < 1000; ++i) text += "--to GPS=udp://127.0.0.1:10110\n--to HDT=-\n";
    const std::string rig = Rig(text);
    const OptionsRead read = ReadPlayOptions({"--rig", rig});
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.options.routes,
              (std::vector<LineRoute>{{"GPS", "udp://127.0.0.1:10110"}, {"HDT", "-"}}));
    EXPECT_EQ(WithRigLine(read.options, "--to HDT=-: HDT is none of the feeds played (GPS)"),
              rig + ":3: --to HDT=-: HDT is none of the feeds played (GPS)");
    // A message that does not begin with a route from the file comes back unchanged, although the
    // file name it mentions stands in the rig file as well.
    EXPECT_EQ(WithRigLine(read.options, "GPS_1.raw: No such file"), "GPS_1.raw: No such file");
    // The command line's route is its own.
    const OptionsRead over = ReadPlayOptions({"--rig", rig, "--to", "HDT=udp://127.0.0.1:1"});
    ASSERT_EQ(over.error, "");
    // This route has replaced the file's HDT route, so no line of the file may be blamed for it
    // and the message stays as it is.
    EXPECT_EQ(WithRigLine(over.options, "--to HDT=udp://127.0.0.1:1: HDT is none"),
              "--to HDT=udp://127.0.0.1:1: HDT is none");
}

TEST(PlayOptionsTest, HelpListsExactlyWhatTheParserKnows) {
    // The names are compared in both directions, so an option in the parser but not in the help
    // fails, and so does the reverse. The fixed list catches what those two comparisons cannot
    // see: an option removed from both at once.
    const std::vector<std::string> known = PlayOptionNames();
    // The parser knows every option sondrel-play has had, and the two every tool answers.
    for (const char* option :
         {"--to", "--speed", "--start-at", "--poll", "--once", "--quiet", "-q", "--rig", "--help",
          "-h", "--version", "--retime", "--only", "--drop"}) {
        EXPECT_NE(std::ranges::find(known, option), known.end()) << option;
    }
    // The option names are picked out of the help text itself, so an option mentioned anywhere
    // that the helper recognises has to be one the parser takes.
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

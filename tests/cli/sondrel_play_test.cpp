// The real sondrel-play executable as a process: both forms of saying what to play, --once,
// standard output, a pseudo-terminal and its pacing, the command line's refusals, the signals,
// a reader that goes away and a start with the standard descriptors closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sondrel/version.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

const std::string kPlayer = SONDREL_TEST_BINARY_DIR "/cli/sondrel-play";
constexpr auto kRunLimit = 60s;
// How the player is started: "$0" is the player, "$@" its arguments, $PLAY_OUT the file its
// standard output goes to unless the line says otherwise.
const std::string kToFile = R"(exec "$0" "$@" >"$PLAY_OUT")";

struct Finished {
    std::optional<int> status;  // none: still running at the deadline
    std::string out;            // standard output
    std::string errors;         // standard error
};

// The lines of `text`, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

// The lines of `text` that begin with `prefix`, in order.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> LinesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text)) {
        if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
}

class SondrelPlayTest : public ::testing::Test {
  protected:
    // Starts the player through bash, for the redirections of `shell`. No data root is
    // inherited: a launch argument finds its own through ZYL40.CFG.
    std::unique_ptr<ChildProcess> Start(const Args& arguments, const std::string& shell = kToFile,
                                        const std::string& player = kPlayer) {
        std::filesystem::remove(OutPath());
        Args argv{"/bin/bash", "-c", "unset ZYLSHIP ZYLShip; " + shell, player};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<ChildProcess>(
            argv,
            std::map<std::string, std::string>{{"PLAY_OUT", OutPath()},
                                               {"SONDREL_LOCK", dir_.Root() + "Sondrel.lock"}},
            dir_.Path().string());
    }

    Finished Wait(ChildProcess& child) {
        Finished finished;
        finished.status = child.WaitForExit(kRunLimit);
        finished.out = ReadFile(OutPath());
        finished.errors = child.Errors();
        return finished;
    }

    Finished Run(const Args& arguments, const std::string& shell = kToFile,
                 const std::string& player = kPlayer) {
        const auto child = Start(arguments, shell, player);
        return Wait(*child);
    }

    std::string OutPath() const { return dir_.Root() + "out"; }

    // A copy of the player in its own directory beside a ZYL40.CFG holding `configuration`, as a
    // rig installs it; returns the copy's path.
    std::string InstallWithConfiguration(const std::string& configuration) {
        const std::filesystem::path bin = dir_.Path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(kPlayer, bin / "sondrel-play");
        dir_.Write("bin/ZYL40.CFG", configuration);
        return (bin / "sondrel-play").string();
    }

    TempDir dir_;
};

TEST_F(SondrelPlayTest, FilesPlayOnceEachAsAFeedOfItsOwnOntoStandardOutput) {
    // The names share their chain prefix ("<dir>/GPS"): given apart, neither chains on into the
    // other. A CR before LF goes as the recorder's text mode reads it.
    dir_.Write("rec/GPS_1.raw",
               RawRecord(0, "$GPS,1,A\r") + RawRecord(10, "$GPS,2,A") + RawRecord(20, "$GPS,3,A"));
    dir_.Write("rec/GPS_2.raw", RawRecord(0, "$GPT,1") + RawRecord(5, "$GPT,2"));
    const Finished run = Run({"--once", "--to", "-", "--quiet", "rec/GPS_1.raw", "rec/GPS_2.raw"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Lines(run.out).size(), 5u) << run.out;
    EXPECT_EQ(LinesOf(run.out, "$GPS,"), (Args{"$GPS,1,A\n", "$GPS,2,A\n", "$GPS,3,A\n"}));
    EXPECT_EQ(LinesOf(run.out, "$GPT,"), (Args{"$GPT,1\n", "$GPT,2\n"}));
}

TEST_F(SondrelPlayTest, ProgressGoesToStandardErrorUnlessQuiet) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(1, "$GPS,2"));
    const Finished run = Run({"--once", "GPS_1.raw"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out, "$GPS,1\n$GPS,2\n");
    // Not a terminal: plain lines, at least the last word on each feed.
    EXPECT_NE(run.errors.find("GPS_1.raw  01/15/2024 10:00:00.001  2 records"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("[ended: played once]"), std::string::npos) << run.errors;
}

// A start time after every record: the feed plays from its beginning, and standard error says so.
TEST_F(SondrelPlayTest, AStartTimeNoRecordReachesIsSaidAndTheFeedPlaysFromItsBeginning) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(1, "$GPS,2"));
    const Finished run = Run({"--once", "--quiet", "--start-at=11:00:00", "GPS_1.raw"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out, "$GPS,1\n$GPS,2\n");
    EXPECT_EQ(run.errors,
              "sondrel-play: Start at 11:00:00: no recording of GPS reaches it; GPS plays from its "
              "beginning.\n");
}

// The sentence filter leaves exactly the sentences asked for on the wire; a bad checksum is named
// once and counted, and the progress shows both counts.
TEST_F(SondrelPlayTest, SentencesAreFilteredAndBadChecksumsNamedOnce) {
    const std::string gga = "$GPGGA,100000,,*7B";
    const std::string badGga = "$GPGGA,100001,,*00";
    const std::string gsv = "$GPGSV,1,1,00*79";
    dir_.Write("GPS_1.raw", RawRecord(0, gga) + RawRecord(1, gsv) + RawRecord(2, badGga) +
                                RawRecord(3, "HDT 1.0") + RawRecord(4, badGga));
    const Finished dropped = Run({"--once", "--drop=gsv", "GPS_1.raw"});
    ASSERT_EQ(dropped.status, 0) << dropped.errors;
    EXPECT_EQ(dropped.out, gga + "\n" + badGga + "\nHDT 1.0\n" + badGga + "\n");
    EXPECT_EQ(Occurrences(dropped.errors, "checksum does not match"), 1u) << dropped.errors;
    EXPECT_NE(dropped.errors.find("sondrel-play: GPS_1.raw: checksum does not match, sent as "
                                  "recorded (later ones are counted): " +
                                  badGga + "\n"),
              std::string::npos)
        << dropped.errors;
    EXPECT_NE(dropped.errors.find("4 records  2 bad checksums  1 filtered"), std::string::npos)
        << dropped.errors;

    const Finished only = Run({"--once", "--quiet", "--only", "GPGGA", "GPS_1.raw"});
    ASSERT_EQ(only.status, 0) << only.errors;
    EXPECT_EQ(only.out, gga + "\n" + badGga + "\n" + badGga + "\n");

    const Finished both = Run({"--once", "--only=GGA", "--drop=GSV", "GPS_1.raw"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.errors.find("--only and --drop cannot be given together"), std::string::npos)
        << both.errors;
}

TEST_F(SondrelPlayTest, OnATerminalEachFeedHasALiveLine) {
    std::string records;
    for (int i = 0; i < 8; ++i) records += RawRecord(i * 100, "$GPS," + std::to_string(i));
    dir_.Write("GPS_1.raw", records);
    PseudoTerminal terminal;
    // Wide enough for the whole line: a live line is cut at the terminal's width.
    const winsize size{24, 200, 0, 0};
    ASSERT_EQ(::ioctl(terminal.Master(), TIOCSWINSZ, &size), 0);
    const auto child = Start({"--once", "GPS_1.raw"}, kToFile + " 2>" + terminal.SlavePath());
    const std::string shown = terminal.ReadUntil("[ended: played once]", kRunLimit);
    const Finished run = Wait(*child);
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(shown.find("GPS_1.raw  01/15/2024 10:00:00.700  8 records"), std::string::npos)
        << shown;
    // The clock's line above the feed's; standard input is no terminal, so no keys are offered.
    EXPECT_NE(shown.find("clock 10:00:00  speed 1x\n"), std::string::npos) << shown;
    // Redrawn in place: back up over the clock's line and the feed's, and cleared.
    EXPECT_NE(shown.find("\033[2A\r\033[J"), std::string::npos) << shown;
}

TEST_F(SondrelPlayTest, ALaunchArgumentPlaysTheFeedsItSelectsOntoItsPort) {
    PseudoTerminal com1;
    dir_.Write("data/SondrelData/GPS_T1.raw", RawRecord(0, "$GPS,1") + RawRecord(5, "$GPS,2"));
    dir_.Write("data/SondrelData/GPS_T2.raw", RawRecord(0, "$OLD,1"));
    dir_.Write("data/SondrelData/HDT_T1.raw", RawRecord(0, "$HDT,1"));
    dir_.Write("data/SondrelData/DEPTH_T1.raw", RawRecord(0, "$DPT,1"));
    const std::string player = InstallWithConfiguration(
        "ZYLSHIP=" + dir_.Root() + "data/\nSONDREL_COM1=" + com1.SlavePath() + "\n");
    // Categories by prefix, any case; the first file's time stamp for both.
    const auto child =
        Start({"--once", "--quiet", "COM1@,0,gp_T1.raw,hdt_T2.raw,"}, kToFile, player);
    const std::string wire = com1.ReadExactly(21, kRunLimit);
    const Finished run = Wait(*child);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(LinesOf(wire, "$GPS,"), (Args{"$GPS,1\n", "$GPS,2\n"})) << wire;
    EXPECT_EQ(LinesOf(wire, "$HDT,"), (Args{"$HDT,1\n"})) << wire;
    EXPECT_EQ(com1.ReadAvailable(), "");

    // --to takes the records elsewhere, whatever port the argument names.
    const Finished elsewhere =
        Run({"--once", "--quiet", "--to", "-", "COM99@,0,DEP_T1.raw,"}, kToFile, player);
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.errors;
    EXPECT_EQ(elsewhere.out, "$DPT,1\n");
}

// What the player refuses, and the one line that says so.
TEST_F(SondrelPlayTest, RefusalsNameWhatIsAtFault) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1"));
    dir_.Write("EMPTY_1.raw", "");
    dir_.Write("data/SondrelData/GPS_T1.raw", RawRecord(0, "$GPS,1"));
    const std::string player = InstallWithConfiguration("ZYLSHIP=" + dir_.Root() + "data/\n");
    const std::string missing = dir_.Root() + "no-such-device";
    const struct {
        Args arguments;
        bool installed;  // the copy beside its ZYL40.CFG
        int status;
        std::string line;  // standard error's first line begins with it
    } cases[] = {
        {{}, false, 2, "sondrel-play: nothing to play"},
        {{"--speed=fast", "GPS_1.raw"}, false, 2, "sondrel-play: --speed: 'fast'"},
        {{"--start-at=7:00", "GPS_1.raw"}, false, 2, "sondrel-play: --start-at: '7:00'"},
        {{"--poll=x", "GPS_1.raw"}, false, 2, "sondrel-play: --poll: 'x'"},
        {{"--loop", "GPS_1.raw"}, false, 2, "sondrel-play: --loop: no such option"},
        {{"GPS_1.raw", "--to"}, false, 2, "sondrel-play: --to: a value is missing"},
        {{"NONE_1.raw"}, false, 1, "sondrel-play: NONE_1.raw: No such file or directory"},
        {{"EMPTY_1.raw"}, false, 1, "sondrel-play: EMPTY_1.raw: empty file"},
        {{"--to", missing, "GPS_1.raw"}, false, 1, "sondrel-play: " + missing + ": "},
        {{"--to", "http://x:1", "GPS_1.raw"}, false, 2, "sondrel-play: --to: 'http://x:1': "},
        {{"COM1@,0,GPS_T1.raw,"}, false, 1, "sondrel-play: ZYL Error: "},
        {{"COM1@,0,RADAR_T1.raw,"}, true, 1, "sondrel-play: RADAR_T1.raw: no category"},
        {{"COM1@,0,GPS_T7.raw,"}, true, 1, "sondrel-play: GPS_T7.raw: no time stamp"},
        {{"COM61@,0,GPS_T1.raw,"}, true, 1, "sondrel-play: COM61: no such port"},
        {{"@,0,GPS_T1.raw,"}, true, 2, "sondrel-play: @,0,GPS_T1.raw,: Cannot find the serial"},
        {{"--to", "HDT=-", "GPS_1.raw"},
         false,
         2,
         "sondrel-play: --to HDT=-: HDT is none of the feeds played (GPS)"},
        {{"--to", "RADAR=-", "COM1@,0,GPS_T1.raw,"},
         true,
         2,
         "sondrel-play: --to RADAR=-: RADAR is none of the feeds played (GPS)"},
        {{"--to", "GPS=" + missing, "GPS_1.raw"}, false, 1, "sondrel-play: " + missing + ": "},
        {{"--rig", "none.rig"}, false, 2, "sondrel-play: none.rig: No such file or directory"},
    };
    for (const auto& c : cases) {
        const Finished run = Run(c.arguments, kToFile, c.installed ? player : kPlayer);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
        EXPECT_EQ(run.status, c.status) << shown << ": " << run.errors;
        EXPECT_TRUE(run.errors.starts_with(c.line)) << shown << ": " << run.errors;
        EXPECT_EQ(run.out, "") << shown;
    }

    const Finished help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: sondrel-play")) << help.out;

    // The version is the build's, whatever else the line holds.
    for (const Args& arguments : {Args{"--version"}, Args{"--speed=fast", "--version"}}) {
        const Finished version = Run(arguments);
        EXPECT_EQ(version.status, 0) << version.errors;
        EXPECT_EQ(version.out, std::string("sondrel-play ") + kVersion + "\n");
        EXPECT_EQ(version.errors, "");
    }
}

// A rig file plays as its lines say; the command line replaces what it gives again; a line that
// cannot be used is refused naming the file and line.
TEST_F(SondrelPlayTest, ARigFilePlaysAndTheCommandLineOverridesIt) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(10, "$GPS,2"));
    dir_.Write("HDT_1.raw", RawRecord(0, "$HDT,1"));
    PseudoTerminal line;
    dir_.Write("bridge.rig", "# the bridge\n--once\n--quiet\n\n--to GPS=-\n  --to " +
                                 line.SlavePath() + "\n--speed max\nGPS_1.raw\nHDT_1.raw\n");
    const Finished rig = Run({"--rig", "bridge.rig"});
    ASSERT_EQ(rig.status, 0) << rig.errors;
    EXPECT_EQ(rig.errors, "");
    EXPECT_EQ(rig.out, "$GPS,1\n$GPS,2\n");
    EXPECT_EQ(line.ReadExactly(7, kRunLimit), "$HDT,1\n");

    // The command line's HDT line and files replace the file's.
    const Finished over = Run({"--rig=bridge.rig", "--to", "HDT=-", "HDT_1.raw", "GPS_1.raw"});
    ASSERT_EQ(over.status, 0) << over.errors;
    EXPECT_EQ(LinesOf(over.out, "$GPS"), (Args{"$GPS,1\n", "$GPS,2\n"}));
    EXPECT_EQ(LinesOf(over.out, "$HDT"), (Args{"$HDT,1\n"}));

    dir_.Write("bad.rig", "--once\n# fine so far\n--speed fast\nGPS_1.raw\n");
    const Finished bad = Run({"--rig", "bad.rig"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.errors.starts_with("sondrel-play: bad.rig:3: --speed: 'fast' is no speed"))
        << bad.errors;
    EXPECT_EQ(bad.out, "");
}

// A service's unit sets ZYLSHIP and the package ships no ZYL40.CFG: a launch argument then plays
// without a word about the missing file.
TEST_F(SondrelPlayTest, WithTheDataRootSetAMissingSiteConfigurationIsNoNews) {
    dir_.Write("ship/SondrelData/GPS_T1.raw", RawRecord(0, "$GPS,1"));
    const Finished run = Run({"--once", "--quiet", "--to", "-", "COM1@,0,GPS_T1.raw,"},
                             "ZYLSHIP=\"$PWD/ship/\" " + kToFile);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.out, "$GPS,1\n");
}

// A rig file that cannot be used is refused at once with status 2, naming the file and, for a
// line at fault, the line, so that a service's RestartPreventExitStatus=2 holds it: a FIFO and a
// device are never waited on or read, a file over 1 MiB is not read, an address is checked
// before anything opens. One written by an editor (a byte order mark, CR LF) plays, and so does
// one just under the limit.
TEST_F(SondrelPlayTest, ARigFileThatCannotBeUsedIsRefusedAtOnce) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1"));
    ASSERT_EQ(::mkfifo((dir_.Root() + "fifo.rig").c_str(), 0600), 0);
    dir_.Write("big.rig", std::string(10'000'000, '#'));
    dir_.Write("address.rig", "--once\n--to DEPTH=http://x:1\nGPS_1.raw\n");
    dir_.Write("nohost.rig", "--once\n--to=udp://nohost\nGPS_1.raw\n");
    dir_.Write("unplayed.rig", "--once\nGPS_1.raw\n--to HDT=-\n");
    const struct {
        std::string rig;
        std::string line;
    } cases[] = {
        {"fifo.rig", "sondrel-play: fifo.rig: is a FIFO, not a regular file"},
        {"/dev/zero", "sondrel-play: /dev/zero: is a device, not a regular file"},
        {"big.rig", "sondrel-play: big.rig: is 10000000 bytes, more than a rig file may hold"},
        {".", "sondrel-play: .: is a directory, not a rig file"},
        {"address.rig", "sondrel-play: address.rig:2: --to: 'DEPTH=http://x:1': unknown scheme"},
        {"nohost.rig", "sondrel-play: nohost.rig:2: --to: 'udp://nohost': missing port"},
        {"unplayed.rig",
         "sondrel-play: unplayed.rig:3: --to HDT=-: HDT is none of the feeds played (GPS)"},
    };
    for (const auto& c : cases) {
        const Finished run = Run({"--rig", c.rig});
        EXPECT_EQ(run.status, 2) << c.rig << ": " << run.errors;
        EXPECT_TRUE(run.errors.starts_with(c.line)) << c.rig << ": " << run.errors;
        EXPECT_EQ(run.out, "") << c.rig;
    }

    dir_.Write("editor.rig", "\xEF\xBB\xBF--once\r\n--quiet\r\n--to -\r\nGPS_1.raw\r\n");
    std::string nearLimit;
    while (nearLimit.size() < (1u << 20) - 200) nearLimit += "# " + std::string(77, 'c') + "\n";
    dir_.Write("near.rig", nearLimit + "--once\n--quiet\n--to -\nGPS_1.raw\n");
    for (const char* rig : {"editor.rig", "near.rig"}) {
        const Finished run = Run({"--rig", rig});
        EXPECT_EQ(run.status, 0) << rig << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << rig;
        EXPECT_EQ(run.out, "$GPS,1\n") << rig;
    }
}

// Paced by the recorded times on a pseudo-terminal: every record arrives whole and in order, and
// the last one no sooner than its recorded distance from the first after the player started, so
// the recording is never played early. How close to its moment each record leaves is the
// pacing benchmark's to measure: a test reading on a loaded machine cannot tell that.
TEST_F(SondrelPlayTest, RecordsKeepTheirRecordedGapsOnAPseudoTerminal) {
    const std::vector<int> moments = {0, 40, 140, 160, 360, 420, 620};
    std::string records;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        records += RawRecord(moments[i], "$GPS," + std::to_string(i));
    }
    dir_.Write("GPS_1.raw", records);
    PseudoTerminal line;
    const auto started = std::chrono::steady_clock::now();
    const auto child = Start({"--once", "--quiet", "--to", line.SlavePath(), "GPS_1.raw"});
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const std::string expected = "$GPS," + std::to_string(i) + "\n";
        ASSERT_EQ(line.ReadExactly(expected.size(), kRunLimit), expected);
    }
    const auto last = std::chrono::steady_clock::now();
    const Finished run = Wait(*child);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_GE(last - started, std::chrono::milliseconds(moments.back()));
}

// SIGTERM, SIGINT or SIGHUP in a flood: playback ends at once with status 0, and standard
// output holds whole records only.
TEST_F(SondrelPlayTest, ASignalMidFloodEndsBetweenRecordsWithStatusZero) {
    std::string records;
    for (int i = 0; i < 2000; ++i) {
        records += RawRecord(i, "$FLOOD," + std::to_string(i) + "," + std::string(60, 'x'));
    }
    dir_.Write("FLOOD_1.raw", records);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const auto child = Start({"--speed=max", "--quiet", "FLOOD_1.raw"});
        ASSERT_TRUE(WaitUntil(
            [&] {
                struct stat entry {};
                return ::stat(OutPath().c_str(), &entry) == 0 && entry.st_size > 200000;
            },
            kRunLimit));
        child->Signal(signal);
        const Finished run = Wait(*child);
        EXPECT_EQ(run.status, 0) << signal << ": " << run.errors;
        EXPECT_EQ(run.errors, "") << signal;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.back(), '\n') << signal;
        for (const std::string& line : Lines(run.out)) {
            ASSERT_TRUE(line.starts_with("$FLOOD,") && line.ends_with(std::string(60, 'x') + "\n"))
                << signal << ": " << line;
        }
    }
}

TEST_F(SondrelPlayTest, AReaderThatGoesAwayEndsPlaybackQuietly) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(1, "$GPS,2"));
    // head takes a few records and leaves; the player, flooding for ever, must notice and end.
    const Finished run = Run({"--speed=max", "GPS_1.raw"},
                             R"("$0" "$@" | head -c 70 >"$PLAY_OUT"; exit "${PIPESTATUS[0]}")");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out.size(), 70u);
    EXPECT_EQ(run.errors.find("sondrel-play:"), std::string::npos) << run.errors;
}

// The reader leaves while every feed waits minutes for its next record (one feed on standard
// output, one on a line of its own): the player sees the hang-up without writing and ends
// playback, quietly, with status 0, as when a write finds the reader gone.
TEST_F(SondrelPlayTest, AReaderThatGoesAwayWhileEveryFeedWaitsEndsPlayback) {
    constexpr long long kTenMinutes = 10LL * 60 * 1000;
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(kTenMinutes, "$GPS,2"));
    dir_.Write("DEPTH_1.raw", RawRecord(0, "$DEP,1") + RawRecord(kTenMinutes, "$DEP,2"));
    const UniqueFd receiver = BoundUdp(AF_INET, "127.0.0.1");
    const std::string depth = "DEPTH=udp://127.0.0.1:" + std::to_string(LocalPort(receiver.Get()));
    const auto began = std::chrono::steady_clock::now();
    const Finished run = Run({"--quiet", "--to", "-", "--to", depth, "GPS_1.raw", "DEPTH_1.raw"},
                             R"("$0" "$@" | head -c 7 >"$PLAY_OUT"; exit "${PIPESTATUS[0]}")");
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out, "$GPS,1\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(ReceiveDatagram(receiver.Get()), std::optional<std::string>("$DEP,1\n"));
    // Far less than the capped wait of 300 s for either feed's next record.
    EXPECT_LT(took, 30s);
}

TEST_F(SondrelPlayTest, AStandardOutputThatCannotTakeRecordsIsAnError) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1"));
    const Finished run = Run({"--once", "--quiet", "GPS_1.raw"}, R"(exec "$0" "$@" >/dev/full)");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "sondrel-play: standard output: No space left on device\n");
}

}  // namespace
}  // namespace sondrel::test

namespace sondrel::test {
namespace {

TEST_F(SondrelPlayTest, AStandardOutputClosedAtStartIsSaidSo) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1"));
    const Finished run =
        Run({"--once", "--quiet", "--to", "-", "GPS_1.raw"}, R"(exec "$0" "$@" >&-)");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "sondrel-play: standard output: closed (sondrel-play was started without a standard "
              "output)\n");
}

// Started as cron or a service manager may start it: the progress lines, with nowhere to go, go
// nowhere, and above all not into the machine-wide lock file that would otherwise be opened on
// descriptor 2.
TEST_F(SondrelPlayTest, WithEveryStandardDescriptorClosedTheLockFileStaysEmpty) {
    dir_.Write("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(10, "$GPS,2"));
    const UniqueFd receiver = BoundUdp(AF_INET, "127.0.0.1");
    const std::string to = "udp://127.0.0.1:" + std::to_string(LocalPort(receiver.Get()));
    const Finished run = Run({"--once", "--to", to, "GPS_1.raw"}, R"(exec "$0" "$@" <&- >&- 2>&-)");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReceiveDatagram(receiver.Get()), std::optional<std::string>("$GPS,1\n"));
    EXPECT_EQ(ReceiveDatagram(receiver.Get()), std::optional<std::string>("$GPS,2\n"));
    EXPECT_EQ(ReadFile(dir_.Root() + "Sondrel.lock"), "");
}

// A reader of a listening port that connects and never reads is dropped once its oldest record
// is older than the line backlog, and standard error says so once, naming it; playback goes on.
TEST_F(SondrelPlayTest, AListeningPortsClientThatNeverReadsIsDroppedAndToldOnce) {
    std::string records;
    for (int i = 0; i < 100; ++i) records += RawRecord(i, "$FLOOD," + std::string(200, 'x'));
    dir_.Write("FLOOD_1.raw", records);
    const Loopback& loopback = kLoopbacks[0];
    const std::uint16_t port = UnusedPort(loopback);
    const std::string where = "tcp-listen://127.0.0.1:" + std::to_string(port);
    const auto child =
        Start({"--speed=max", "--line-backlog=0.5", "--quiet", "--to", where, "FLOOD_1.raw"});
    const UniqueFd stalled = ConnectWithin(loopback, port, kRunLimit, 4096);
    ASSERT_TRUE(stalled.Valid()) << child->Errors();
    SocketAddress own;
    own.length = sizeof own.storage;
    ASSERT_EQ(::getsockname(stalled.Get(), reinterpret_cast<sockaddr*>(&own.storage), &own.length),
              0);
    const std::string told =
        "sondrel-play: " + where + " dropped client " + own.Text() + ": it stopped reading (";
    ASSERT_TRUE(
        WaitUntil([&] { return child->Errors().find(told) != std::string::npos; }, kRunLimit))
        << child->Errors();
    EXPECT_TRUE(PeerGone(stalled.Get(), kRunLimit));
    child->Signal(SIGTERM);
    const Finished run = Wait(*child);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find(told), run.errors.rfind(told)) << run.errors;
    EXPECT_EQ(Lines(run.errors).size(), 1u) << run.errors;
}

}  // namespace
}  // namespace sondrel::test

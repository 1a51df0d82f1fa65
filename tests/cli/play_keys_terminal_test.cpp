// sondrel-play on a real terminal (a tmux pane), driven by keys as a user drives it: space
// pauses and nothing leaves meanwhile, the right arrow seeks 10 s on and the feeds go on together
// from the records after the moment sought, "]" doubles the speed, q quits with status 0. On
// every way out the terminal's mode is what it was before the player started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/tmux_pane.h"
#include "tests/e2e/arriving_stream.h"
#include "tests/support/loopback.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

const std::string kPlayer = SONDREL_TEST_BINARY_DIR "/cli/sondrel-play";
// Generous: sanitizer builds start slowly on a loaded machine.
constexpr std::chrono::milliseconds kDeadline{60000};
constexpr int kGapMs = 100;

// The record numbers of `category` that arrived on `stream`, in order ("$GPS,12" is 12).
std::vector<int> Numbers(const ArrivingStream& stream, const std::string& category) {
    std::vector<int> numbers;
    const std::string prefix = "$" + category + ",";
    const std::string& text = stream.Text();
    for (std::size_t at = text.find(prefix); at != std::string::npos;
         at = text.find(prefix, at + 1)) {
        int number = 0;
        const char* first = text.data() + at + prefix.size();
        if (std::from_chars(first, text.data() + text.size(), number).ec == std::errc()) {
            numbers.push_back(number);
        }
    }
    return numbers;
}

// The clock's time of day on the status line, in seconds; none while it shows no time.
std::optional<int> ClockSeconds(const std::string& screen) {
    static const std::regex clock(R"(clock (\d\d):(\d\d):(\d\d))");
    std::smatch found;
    if (!std::regex_search(screen, found, clock)) return std::nullopt;
    return std::stoi(found[1]) * 3600 + std::stoi(found[2]) * 60 + std::stoi(found[3]);
}

struct TerminalMode {
    bool read = false;
    bool keyByKey = false;  // no line editing, no echo
    termios mode{};
};

TerminalMode ModeOf(const std::string& device) {
    TerminalMode found;
    const int descriptor = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return found;
    found.read = ::tcgetattr(descriptor, &found.mode) == 0;
    ::close(descriptor);
    found.keyByKey = found.read && (found.mode.c_lflag & (ICANON | ECHO)) == 0;
    return found;
}

class PlayKeysTerminalTest : public ::testing::Test {
  protected:
    PlayKeysTerminalTest() : udp_(BoundUdp(AF_INET, "127.0.0.1")) {
        udpAddress_ = "udp://127.0.0.1:" + std::to_string(LocalPort(udp_.Get()));
    }

    // GPS and GYRO, `count` records each, recorded kGapMs apart from the same moment.
    Args WriteFeeds(int count) {
        Args files;
        for (const std::string category : {"GPS", "GYRO"}) {
            std::string records;
            for (int i = 0; i < count; ++i) {
                records += RawRecord(static_cast<long long>(i) * kGapMs,
                                     "$" + category + "," + std::to_string(i));
            }
            files.push_back(dir_.Write(category + "_1.raw", records).string());
        }
        return files;
    }

    // Runs the player in a tmux pane: the terminal's settings are written out before and after
    // (stty -a), then its exit status.
    std::unique_ptr<TmuxPane> StartInPane(const Args& arguments) {
        std::string command = "'" + kPlayer + "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        const std::string script = "cd '" + dir_.Path().string() +
                                   "' || exit\n"
                                   // Ctrl-C is for the player: the script goes on after it, as
                                   // an interactive shell does.
                                   "trap : INT\n"
                                   "stty -a >before\n"
                                   "echo $$ >shell.pid\n"
                                   "SONDREL_LOCK=$PWD/lock " +
                                   command +
                                   "\n"
                                   "played=$?\n"
                                   "stty -a >after\n"
                                   "echo $played >status.part && mv status.part status\n";
        return std::make_unique<TmuxPane>(dir_.Path(), dir_.Write("play.sh", script));
    }

    std::optional<int> WaitForStatus() {
        const std::filesystem::path status = dir_.Path() / "status";
        if (!WaitUntil([&] { return std::filesystem::exists(status); }, kDeadline)) {
            return std::nullopt;
        }
        return std::stoi(ReadFile(status));
    }

    std::string SettingsBefore() const { return ReadFile(dir_.Path() / "before"); }
    std::string SettingsAfter() const { return ReadFile(dir_.Path() / "after"); }

    // The player, a child of the pane's shell.
    std::optional<pid_t> PlayerPid() const {
        const std::string shell = ReadFile(dir_.Path() / "shell.pid");
        if (shell.empty()) return std::nullopt;
        const std::string shellPid = std::to_string(std::stoi(shell));
        std::ifstream children("/proc/" + shellPid + "/task/" + shellPid + "/children");
        pid_t child = 0;
        if (children >> child) return child;
        return std::nullopt;
    }

    static bool WaitForScreen(const TmuxPane& pane, const std::string& text) {
        return WaitUntil([&] { return pane.Screen().find(text) != std::string::npos; }, kDeadline);
    }

    // The clock's time of day on the status line. The live display clears its rows before it
    // draws them again, and a capture can fall in between: it is read from a whole line.
    static std::optional<int> ShownClock(const TmuxPane& pane) {
        std::optional<int> shown;
        WaitUntil([&] { return (shown = ClockSeconds(pane.Screen())).has_value(); }, kDeadline);
        return shown;
    }

    TempDir dir_;
    UniqueFd udp_;
    std::string udpAddress_;
};

TEST_F(PlayKeysTerminalTest, SpacePausesArrowSeeksBracketDoublesTheSpeedAndQQuits) {
    Args arguments{"--to", udpAddress_};
    const Args files = WriteFeeds(6000);  // ten minutes
    arguments.insert(arguments.end(), files.begin(), files.end());
    ArrivingStream udp(std::move(udp_));
    const auto pane = StartInPane(arguments);
    ASSERT_TRUE(ReadUntil(
        {&udp}, [&] { return Numbers(udp, "GPS").size() >= 5; }, kDeadline))
        << pane->Screen();
    ASSERT_TRUE(WaitForScreen(*pane, "clock 10:00:")) << pane->Screen();
    EXPECT_NE(pane->Screen().find("speed 1x  (space pause, arrows seek, [ ] speed, q quit)"),
              std::string::npos)
        << pane->Screen();
    // While it plays, the terminal reads key by key without echo.
    EXPECT_TRUE(ModeOf(pane->Device()).keyByKey);

    pane->SendKeys({"Space"});
    ASSERT_TRUE(WaitForScreen(*pane, "speed 1x  paused")) << pane->Screen();
    const std::optional<int> pausedAt = ShownClock(*pane);
    ASSERT_TRUE(pausedAt);
    udp.ReadAvailable();  // a record that left just before the pause
    const std::vector<int> beforePause = Numbers(udp, "GPS");
    ASSERT_FALSE(beforePause.empty());
    const int last = beforePause.back();
    // Paused: nothing arrives, and the clock stands (records were 100 ms apart).
    EXPECT_FALSE(ReadUntil(
        {&udp}, [&] { return Numbers(udp, "GPS").size() > beforePause.size(); }, 1500ms));
    EXPECT_EQ(ShownClock(*pane), pausedAt);

    // Seeking while paused moves the clock 10 s on and stays paused.
    pane->SendKeys({"Right"});
    ASSERT_TRUE(
        WaitUntil([&] { return ClockSeconds(pane->Screen()) == *pausedAt + 10; }, kDeadline))
        << pane->Screen();
    EXPECT_NE(pane->Screen().find("paused"), std::string::npos);
    pane->SendKeys({"Space"});
    ASSERT_TRUE(ReadUntil(
        {&udp},
        [&] {
            return Numbers(udp, "GPS").size() >= beforePause.size() + 3 &&
                   Numbers(udp, "GYRO").size() >= beforePause.size() + 3;
        },
        kDeadline))
        << pane->Screen();
    // Both feeds go on from the first record at or after the moment sought: 10 s (100 records)
    // after the clock stood, which was at or after the last record sent and before the one
    // after next.
    const std::vector<int> gps = Numbers(udp, "GPS");
    const int first = gps[beforePause.size()];
    EXPECT_GE(first, last + 100);
    EXPECT_LE(first, last + 102);
    for (std::size_t i = beforePause.size(); i < gps.size(); ++i) {
        EXPECT_EQ(gps[i], first + static_cast<int>(i - beforePause.size())) << i;
    }
    const std::vector<int> gyro = Numbers(udp, "GYRO");
    const auto gyroFirst = std::find_if(gyro.begin(), gyro.end(), [&](int n) { return n > last; });
    ASSERT_NE(gyroFirst, gyro.end());
    EXPECT_EQ(*gyroFirst, first);

    pane->SendKeys({"]"});
    EXPECT_TRUE(WaitForScreen(*pane, "speed 2x  (")) << pane->Screen();
    pane->SendKeys({"q"});
    EXPECT_EQ(WaitForStatus(), 0);
    EXPECT_EQ(SettingsAfter(), SettingsBefore());
    EXPECT_NE(SettingsBefore().find(" icanon "), std::string::npos) << SettingsBefore();
}

// At max speed the clock shows where the slowest feed stands and a seek key moves it, with no
// refusal; "[" comes back to the recorded pace at the fastest speed, where seeking works as ever.
TEST_F(PlayKeysTerminalTest, AtMaxSpeedTheClockShowsAndSlowerGoesBackToTheFastestPace) {
    Args arguments{"--speed", "max", "--to", udpAddress_};
    const Args files = WriteFeeds(6000);
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto pane = StartInPane(arguments);
    ASSERT_TRUE(WaitForScreen(*pane, "speed max  (")) << pane->Screen();
    EXPECT_TRUE(WaitUntil([&] { return ShownClock(*pane).has_value(); }, kDeadline))
        << pane->Screen();
    pane->SendKeys({"Right"});
    pane->SendKeys({"["});
    ASSERT_TRUE(WaitForScreen(*pane, "speed 100x  (")) << pane->Screen();
    EXPECT_EQ(pane->Screen().find("no seeking"), std::string::npos) << pane->Screen();
    // Seeking works again: paused, up moves the clock a minute on.
    pane->SendKeys({"Space"});
    ASSERT_TRUE(WaitForScreen(*pane, "speed 100x  paused")) << pane->Screen();
    const std::optional<int> pausedAt = ShownClock(*pane);
    ASSERT_TRUE(pausedAt);
    pane->SendKeys({"Up"});
    // The clock goes to the first record at or after the moment sought, which stands up to one
    // record gap (100 ms) later: in the next whole second when the pause fell just before one.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::optional<int> shown = ClockSeconds(pane->Screen());
            return shown == *pausedAt + 60 || shown == *pausedAt + 61;
        },
        kDeadline))
        << pane->Screen();
    pane->SendKeys({"q"});
    EXPECT_EQ(WaitForStatus(), 0);
}

// Every way out, the terminal's mode as it was: a key, Ctrl-C, SIGTERM, the end of playback and a
// start that fails after the keys were taken.
TEST_F(PlayKeysTerminalTest, TheTerminalsModeComesBackOnEveryWayOut) {
    struct WayOut {
        const char* name;
        enum { kKey, kSignal, kByItself } how;
        std::string key;  // a tmux key name, for kKey
        bool once;
        std::string to;  // empty: the UDP line
        int status;
    };
    const WayOut ways[] = {
        {"q", WayOut::kKey, "q", false, "", 0},
        {"Ctrl-C", WayOut::kKey, "C-c", false, "", 0},
        {"SIGTERM", WayOut::kSignal, "", false, "", 0},
        {"played once", WayOut::kByItself, "", true, "", 0},
        {"an output that cannot be opened", WayOut::kByItself, "", false,
         (dir_.Path() / "no-such-port").string(), 1},
    };
    const Args files = WriteFeeds(20);
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        std::filesystem::remove(dir_.Path() / "status");
        Args arguments{"--to", way.to.empty() ? udpAddress_ : way.to};
        if (way.once) arguments.push_back("--once");
        arguments.insert(arguments.end(), files.begin(), files.end());
        const auto pane = StartInPane(arguments);
        if (way.how != WayOut::kByItself) {
            ASSERT_TRUE(WaitForScreen(*pane, "clock 10:00:")) << pane->Screen();
            ASSERT_TRUE(ModeOf(pane->Device()).keyByKey);
            if (way.how == WayOut::kKey) {
                pane->SendKeys({way.key});
            } else {
                const std::optional<pid_t> player = PlayerPid();
                ASSERT_TRUE(player);
                ASSERT_EQ(::kill(*player, SIGTERM), 0);
            }
        }
        EXPECT_EQ(WaitForStatus(), way.status) << pane->Screen();
        EXPECT_EQ(SettingsAfter(), SettingsBefore());
        EXPECT_NE(SettingsBefore().find(" icanon "), std::string::npos) << SettingsBefore();
    }
}

}  // namespace
}  // namespace sondrel::test

// Logs of other tools as their users play and import them, with the real executables: a plain
// NMEA log (RMC and GGA each second, AIS between), a tag-block log and an ISO-stamped log each
// played ten times as fast to standard output, then imported into an empty data directory and the
// RAW files played again. Every line must arrive as it stands in the log (a CR before the LF
// dropped: the player reads in text mode), in order, at its time.
//
// On time means within 15 ms of its moment, counted from the line that came through soonest,
// for at least three lines in four: the machine these tests run on is shared with builds, and a
// line that waits for a core comes late, never early (see round_trip_test.cpp). How closely the
// player keeps time is measured, and printed, as the 99th percentile of the same lateness.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scripts/sample-data/sample_logs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kPlayer = SONDREL_TEST_BINARY_DIR "/cli/sondrel-play";
const std::string kImporter = SONDREL_TEST_BINARY_DIR "/cli/sondrel-import";
constexpr auto kRunLimit = 60s;
constexpr double kOnTimeMs = 15;
constexpr int kSeconds = 20;
constexpr double kSpeed = 10;

struct Line {
    std::string text;  // as it should arrive
    double atMs;       // its recorded moment, from the log's first
    bool timed;        // a line with a time of its own
};

struct Arrived {
    std::string text;
    double atMs;  // after the first line arrived
};

// The log's lines less the CR before their LF.
std::vector<std::string> WireLines(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line + "\n");
        start = end + 1;
    }
    return lines;
}

const sample::UtcTime kStart{2026, 1, 15, 8, 0, 0, 0};

// Each second RMC and GGA at the second, the AIS line spread to the half second between fixes
// (the last one, after the last fix, at its time).
std::vector<Line> PlainLines() {
    const std::vector<std::string> wire = WireLines(sample::PlainNmeaLog(kStart, kSeconds));
    std::vector<Line> lines;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        const double second = static_cast<double>(i / 3) * 1000;
        const bool ais = i % 3 == 2;
        const bool last = i + 1 == wire.size();
        lines.push_back({wire[i], ais && !last ? second + 500 : second, !ais});
    }
    return lines;
}

std::vector<Line> TaggedLines() {
    const std::vector<std::string> wire = WireLines(sample::TaggedLog(kStart, kSeconds));
    std::vector<Line> lines;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        lines.push_back({wire[i], static_cast<double>(i) * 1000, true});
    }
    return lines;
}

std::vector<Line> StampedLines() {
    const std::vector<std::string> wire = WireLines(sample::StampedLog(kStart, kSeconds));
    std::vector<Line> lines;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        // The payload after the stamp and its blank.
        lines.push_back(
            {wire[i].substr(wire[i].find(' ') + 1), static_cast<double>(i) * 1000, true});
    }
    return lines;
}

class LogPlayTest : public ::testing::Test {
  protected:
    // Plays `files` (with `options`) --once at kSpeed to standard output, read through a FIFO as
    // the lines come.
    std::vector<Arrived> Play(const std::vector<std::string>& files,
                              const std::vector<std::string>& options = {}) {
        const std::string fifo = dir_.Root() + "out.fifo";
        fs::remove(fifo);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        EXPECT_TRUE(reader.Valid());
        std::vector<std::string> argv{
            "/bin/bash", "-c",         "exec \"$0\" \"$@\" >\"" + fifo + "\"",
            kPlayer,     "--speed=10", "--once",
            "--quiet",   "--to",       "-"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), files.begin(), files.end());
        ChildProcess player(argv, {}, dir_.Root());

        std::vector<Arrived> arrived;
        std::string partial;
        std::optional<Clock::time_point> first;
        const auto deadline = Clock::now() + kRunLimit;
        bool opened = false;  // the player has the FIFO open: its end is the end of the output
        while (Clock::now() < deadline) {
            pollfd wait{reader.Get(), POLLIN, 0};
            ::poll(&wait, 1, 100);
            char buffer[4096];
            const ssize_t n = ::read(reader.Get(), buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            if (n > 0) {
                opened = true;
                partial.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                    if (!first) first = now;
                    arrived.push_back(
                        {partial.substr(0, end + 1),
                         std::chrono::duration<double, std::milli>(now - *first).count()});
                    partial.erase(0, end + 1);
                }
            } else if (n == 0 && opened) {
                break;
            } else if (n == 0 && player.WaitForExit(0ms)) {
                break;
            }
        }
        EXPECT_EQ(player.WaitForExit(kRunLimit), std::optional<int>(0)) << player.Errors();
        EXPECT_EQ(partial, "");
        return arrived;
    }

    // The lines arrived as `expected` says, in order, the timed ones on time.
    // With `tiesInAnyOrder`, lines of one moment may come in any order among themselves (they
    // are feeds of their own).
    static void ExpectArrived(const std::vector<Line>& expected, std::vector<Arrived> arrived,
                              bool tiesInAnyOrder = false) {
        ASSERT_EQ(arrived.size(), expected.size());
        std::vector<std::string> texts;
        for (const Line& line : expected) texts.push_back(line.text);
        for (std::size_t begin = 0, end = 0; tiesInAnyOrder && begin < expected.size();
             begin = end) {
            while (end < expected.size() && expected[end].atMs == expected[begin].atMs) ++end;
            const auto from = static_cast<std::ptrdiff_t>(begin);
            const auto to = static_cast<std::ptrdiff_t>(end);
            std::sort(texts.begin() + from, texts.begin() + to);
            std::sort(arrived.begin() + from, arrived.begin() + to,
                      [](const Arrived& a, const Arrived& b) { return a.text < b.text; });
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(arrived[i].text, texts[i]) << "line " << i + 1;
        }
        std::vector<double> lateness;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!expected[i].timed) continue;
            lateness.push_back(arrived[i].atMs - (expected[i].atMs - expected[0].atMs) / kSpeed);
        }
        const double soonest = *std::ranges::min_element(lateness);
        for (double& late : lateness) late -= soonest;
        std::ranges::sort(lateness);
        const auto onTime =
            std::ranges::count_if(lateness, [](double late) { return late <= kOnTimeMs; });
        EXPECT_GE(onTime * 4, static_cast<long>(lateness.size()) * 3);
        const double p99 = lateness[(lateness.size() * 99 + 99) / 100 - 1];
        std::printf("timed lines: %zu, lateness p99 %.2f ms, worst %.2f ms\n", lateness.size(), p99,
                    lateness.back());
    }

    // Imports `log` into an empty data directory; the RAW files written.
    std::vector<std::string> Import(const std::string& log) {
        const std::string data = dir_.Root() + "data-" + fs::path(log).filename().string() + "/";
        fs::create_directory(data);
        ChildProcess importer({kImporter, "--into", data, log}, {}, dir_.Root());
        EXPECT_EQ(importer.WaitForExit(kRunLimit), std::optional<int>(0)) << importer.Errors();
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(data)) files.push_back(entry.path());
        std::ranges::sort(files);
        return files;
    }

    std::string Write(const std::string& name, const std::string& text) {
        return dir_.Write(name, text).string();
    }

    TempDir dir_;
};

struct Form {
    const char* what;
    const char* name;
    std::string (*log)(const sample::UtcTime&, int);
    std::vector<Line> (*lines)();
    std::vector<std::string> rawNames;
};

const Form kForms[] = {
    {"plain NMEA",
     "plain.nmea",
     sample::PlainNmeaLog,
     PlainLines,
     {"AIS_20260115.raw", "GP_20260115.raw"}},
    {"tag blocks", "tagged.log", sample::TaggedLog, TaggedLines, {"AIS_20260115.raw"}},
    {"ISO stamps", "stamped.log", sample::StampedLog, StampedLines, {"GP_20260115.raw"}},
};

TEST_F(LogPlayTest, EachFormPlaysItsLinesAsRecordedAtTheirTimes) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.what);
        const std::string log = Write(form.name, form.log(kStart, kSeconds));
        ExpectArrived(form.lines(), Play({log}));
    }
}

TEST_F(LogPlayTest, AnImportedLogPlaysTheSameLinesAtTheSameTimes) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.what);
        const std::string log = Write(form.name, form.log(kStart, kSeconds));
        const std::vector<std::string> files = Import(log);
        std::vector<std::string> names;
        for (const std::string& file : files) names.push_back(fs::path(file).filename());
        EXPECT_EQ(names, form.rawNames);
        // The categories of one log are feeds of their own; started at the log's first moment
        // they leave aligned on it, as the log's lines did.
        ExpectArrived(form.lines(), Play(files, {"--start-at=08:00:00"}), true);
    }
}

TEST_F(LogPlayTest, ALineNotOfTheLogsFormIsSentAndTheFirstIsNamed) {
    const std::string log = Write("stamped.log",
                                  "2026-01-15T08:00:00Z $GPGGA,1\n"
                                  "no stamp here\n"
                                  "2026-01-15T08:00:00.1Z $GPGGA,2\n"
                                  "nor here\n");
    const std::string out = dir_.Root() + "out";
    ChildProcess player({"/bin/bash", "-c", "exec \"$0\" \"$@\" >\"" + out + "\"", kPlayer,
                         "--once", "--quiet", "--to", "-", log},
                        {}, dir_.Root());
    ASSERT_EQ(player.WaitForExit(kRunLimit), std::optional<int>(0)) << player.Errors();
    EXPECT_EQ(ReadFile(out), "$GPGGA,1\nno stamp here\n$GPGGA,2\nnor here\n");
    EXPECT_EQ(player.Errors(),
              "sondrel-play: " + log +
                  ":2: not a line of the stamped form, sent with the time of the lines around it "
                  "(all are counted when the file has been read)\n"
                  "sondrel-play: " +
                  log + ": 2 lines not of the stamped form, the first at line 2\n");
}

// The importer writes every line, and counts and names those not of the form, and those given
// the time of the lines around them.
TEST_F(LogPlayTest, ALineNotOfTheLogsFormIsImportedCountedAndTheFirstNamed) {
    const struct {
        const char* name;
        std::string log;
        std::string raw;  // the one file written
        std::string notes;
    } cases[] = {
        {"stamped.log",
         "2026-01-15T08:00:00Z $GPGGA,1\nno stamp here\n2026-01-15T08:00:01Z $GPGGA,2\nnor here\n",
         "GP_20260115.raw",
         ":2: not a stamped line (2 such lines in all); written with the time given to it\n"},
        {"tagged.log", "\\c:1768464000\\!AIVDM,1\nnoise\n\\c:1768464001\\!AIVDM,2\n",
         "AIS_20260115.raw",
         ":2: not a tag-block line (the only one); written with the time given to it\n"},
        {"plain.nmea",
         "$GPRMC,080000,A,,,,,,,150126,,\n$GPGGA,080000\ngarbage\n$GPRMC,080001,A,,,,,,,150126,,\n",
         "GP_20260115.raw",
         ":3: not an NMEA 0183 line (the only one); written with the time given to it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = Write(c.name, c.log);
        const std::string data = dir_.Root() + "data-" + c.name + "/";
        fs::create_directory(data);
        ChildProcess importer({kImporter, "--quiet", "--into", data, log}, {}, dir_.Root());
        ASSERT_EQ(importer.WaitForExit(kRunLimit), std::optional<int>(0)) << importer.Errors();
        const std::string errors = importer.Errors();
        const std::string first = errors.substr(0, errors.find('\n') + 1);
        EXPECT_EQ(first, "sondrel-import: " + log + c.notes);
        // Every line is in the file written, in order.
        std::size_t lines = 0;
        for (const char ch : ReadFile(data + c.raw)) lines += ch == '\n' ? 1 : 0;
        EXPECT_EQ(lines, static_cast<std::size_t>(std::ranges::count(c.log, '\n')));
    }
}

// A logger that kept local time at +02:00 and wrote no zone: told so, the player starts at the
// UTC time asked for, and the importer writes UTC times, in the file of the UTC date.
TEST_F(LogPlayTest, StampsWithoutAZoneArePlayedAndImportedInTheZoneTold) {
    const std::string log = Write("local.log",
                                  "2026-01-15T01:00:00 $GPGGA,1\n"
                                  "2026-01-15T01:00:01 $GPGGA,2\n"
                                  "2026-01-15 01:00:02.5 $GPGGA,3\n");
    const auto played = [&](const std::vector<std::string>& options) {
        const std::string out = dir_.Root() + "out";
        std::vector<std::string> argv{
            "/bin/bash", "-c",         "exec \"$0\" \"$@\" >\"" + out + "\"",
            kPlayer,     "--speed=10", "--once",
            "--quiet",   "--to",       "-"};
        argv.insert(argv.end(), options.begin(), options.end());
        ChildProcess player(argv, {}, dir_.Root());
        EXPECT_EQ(player.WaitForExit(kRunLimit), std::optional<int>(0)) << player.Errors();
        return ReadFile(out);
    };
    EXPECT_EQ(played({"--stamp-zone=+02:00", "--start-at=23:00:01", log}), "$GPGGA,2\n$GPGGA,3\n");
    // Taken as UTC, no line is at or after 23:00:01 that day: the log plays from its start.
    EXPECT_EQ(played({"--start-at=23:00:01", log}), "$GPGGA,1\n$GPGGA,2\n$GPGGA,3\n");

    const std::string data = dir_.Root() + "data/";
    fs::create_directory(data);
    ChildProcess importer({kImporter, "--stamp-zone", "+02:00", "--into", data, log}, {},
                          dir_.Root());
    ASSERT_EQ(importer.WaitForExit(kRunLimit), std::optional<int>(0)) << importer.Errors();
    EXPECT_EQ(ReadFile(data + "GP_20260114.raw"),
              "01/14/2026 23:00:00.000 $GPGGA,1\n"
              "01/14/2026 23:00:01.000 $GPGGA,2\n"
              "01/14/2026 23:00:02.500 $GPGGA,3\n");
}

TEST_F(LogPlayTest, AZoneThatIsNoOffsetIsRefusedNamingIt) {
    const std::string log = Write("local.log", "2026-01-15T01:00:00 $GPGGA,1\n");
    const std::vector<std::string> runs[] = {
        {kPlayer, "--stamp-zone=Europe/Oslo", "--to", "-", log},
        {kImporter, "--stamp-zone=Europe/Oslo", "--into", dir_.Root(), log},
    };
    for (const std::vector<std::string>& argv : runs) {
        const std::string tool = fs::path(argv.front()).filename().string();
        SCOPED_TRACE(tool);
        ChildProcess run(argv, {}, dir_.Root());
        EXPECT_EQ(run.WaitForExit(kRunLimit), std::optional<int>(2));
        EXPECT_EQ(run.Errors(), tool +
                                    ": --stamp-zone: 'Europe/Oslo' is no UTC offset (Z, +HH:MM "
                                    "or -HH:MM)\n");
    }
}

TEST_F(LogPlayTest, WhatCannotBeImportedIsRefusedNamingIt) {
    const std::string data = dir_.Root() + "data/";
    fs::create_directory(data);
    const std::string log = Write("plain.nmea", sample::PlainNmeaLog(kStart, 2));
    std::string binary(4096, '\0');
    binary[0] = '$';
    const std::string blob = Write("blob.nmea", binary);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_.Root(), "sondrel-import: " + dir_.Root() + ": a directory, not a log\n"},
        {blob, "sondrel-import: " + blob + ": a binary file, not a log\n"},
        {log, "sondrel-import: " + data + "AIS_20260115.raw: exists already, not overwritten (" +
                  log + " not imported)\n"},
    };
    {
        ChildProcess first({kImporter, "--into", data, log}, {}, dir_.Root());
        ASSERT_EQ(first.WaitForExit(kRunLimit), std::optional<int>(0)) << first.Errors();
    }
    const auto before = fs::file_size(data + "GP_20260115.raw");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ChildProcess importer({kImporter, "--into", data, c.path}, {}, dir_.Root());
        EXPECT_EQ(importer.WaitForExit(kRunLimit), std::optional<int>(1));
        EXPECT_EQ(importer.Errors(), c.message);
    }
    // Nothing was overwritten, and no hidden file is left behind.
    EXPECT_EQ(fs::file_size(data + "GP_20260115.raw"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);

    // The player refuses them too, naming them.
    for (const std::string& path : {dir_.Root(), blob}) {
        ChildProcess player({kPlayer, "--once", "--to", "-", path}, {}, dir_.Root());
        EXPECT_EQ(player.WaitForExit(kRunLimit), std::optional<int>(1));
        EXPECT_NE(player.Errors().find(path + ": "), std::string::npos) << player.Errors();
    }
}

}  // namespace
}  // namespace sondrel::test

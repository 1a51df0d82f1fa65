// sondrel-record run as a process, the way a rig runs it: on a socat pseudo-terminal pair, on a
// UDP port on 127.0.0.1, from a TCP server, under a file size limit, with its options wrong and
// with its standard descriptors closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sondrel/version.h"
#include "tests/cli/recorded_file.h"
#include "tests/cli/socat_line.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/sending_sockets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kRecorder[] = SONDREL_RECORD_EXECUTABLE;

class SondrelRecord : public testing::Test {
  protected:
    SondrelRecord() { fs::create_directory(Data()); }
    fs::path Data() const { return dir_.Path() / "data"; }

    std::unique_ptr<ChildProcess> Start(std::vector<std::string> arguments,
                                        std::map<std::string, std::string> environment = {}) {
        arguments.insert(arguments.begin(), kRecorder);
        return std::make_unique<ChildProcess>(arguments, environment, dir_.Path().string());
    }
    std::unique_ptr<ChildProcess> StartRecording(const std::string& from) {
        auto recorder =
            Start({"--from", from, "--category", "GYRO", "--dir", Data().string(), "--utc"});
        EXPECT_TRUE(WaitUntil([&] {
            return recorder->Errors().find("recording ") != std::string::npos;
        })) << recorder->Errors();
        return recorder;
    }

    TempDir dir_;
};

TEST_F(SondrelRecord, RecordsASerialLineExactlyAsSentOverASocatPair) {
    SocatLine line(dir_.Path());
    auto recorder = StartRecording(line.RecorderEnd());
    const std::vector<std::string> sent = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        std::string("\x00\x1A binary\r\n", 11),
        std::string(1000, 'L') + "\r\n",  // longer than the player reads at once: still whole
        "no CR\n",
    };
    const long long before = NowMs();
    for (const auto& each : sent) ASSERT_TRUE(line.Send(each));
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == sent.size(); }))
        << recorder->Errors();
    const long long after = NowMs();

    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);
    const auto records = Records(RecordedBytes(Data()));
    ASSERT_EQ(records.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(records[i].line, sent[i]);
        EXPECT_GE(StampMs(records[i].stamp), before);
        EXPECT_LE(StampMs(records[i].stamp), after);
    }
    EXPECT_EQ(recorder->Errors(), "sondrel-record: recording " + line.RecorderEnd() + " into " +
                                      Data().string() + "/GYRO_YYYYMMDD.raw\n");
}

std::string FloodLine(long long n) {
    char text[64];
    std::snprintf(text, sizeof text, "$FLOOD,%08lld,0123456789ABCDEF*00\r\n", n);
    return text;
}

// Numbered lines written to the instrument end as fast as the line takes them, until destroyed.
class Flood {
  public:
    explicit Flood(const SocatLine& line)
        : thread_([this, &line] {
              for (long long n = 0; line.Send(FloodLine(n), stop_); ++n) sent_.store(n + 1);
          }) {}
    ~Flood() { stop_.store(true); }  // before the thread is joined
    long long Sent() const { return sent_.load(); }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::jthread thread_;
};

TEST_F(SondrelRecord, SigtermDuringAFloodLeavesOnlyWholeRecordsAndLosesNone) {
    SocatLine line(dir_.Path());
    auto recorder = StartRecording(line.RecorderEnd());
    std::size_t recordedBefore = 0;
    long long sentAtEnd = 0;
    std::optional<int> status;
    {
        Flood flood(line);
        // Measured by size, not read: a slow reader (under a sanitizer) could chase the end of
        // a file growing this fast for ever. Every record has the same length.
        const std::size_t recordSize = 24 + FloodLine(0).size();
        ASSERT_TRUE(WaitUntil([&] {
            const auto file = OnlyRawFile(Data());
            std::error_code ignored;
            recordedBefore = file.empty() ? 0 : fs::file_size(file, ignored) / recordSize;
            return recordedBefore > 2000;
        }));
        recorder->Signal(SIGTERM);
        status = recorder->WaitForExit(seconds(10));
        sentAtEnd = flood.Sent();
    }
    EXPECT_EQ(status, 0) << recorder->Errors();
    const auto records = Records(RecordedBytes(Data()));
    ASSERT_GE(records.size(), recordedBefore);
    // Nothing made up: at most the line the writer was in the middle of beyond those it sent.
    EXPECT_LE(static_cast<long long>(records.size()), sentAtEnd + 1);
    // Every line up to the end, in order and whole; the last one may have been cut short by
    // the end, and is then recorded as far as it came, with a line end of its own.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        ASSERT_EQ(records[i].line, FloodLine(static_cast<long long>(i))) << "record " << i;
    }
    const std::string& last = records.back().line;
    const std::string expected = FloodLine(static_cast<long long>(records.size() - 1));
    EXPECT_TRUE(last == expected ||
                (last.back() == '\n' && expected.starts_with(last.substr(0, last.size() - 1))))
        << last;
}

TEST_F(SondrelRecord, AnUnpluggedLineIsReportedAndOpenedAgain) {
    SocatLine line(dir_.Path());
    auto recorder = StartRecording(line.RecorderEnd());
    ASSERT_TRUE(line.Send("$HEHDT,1*00\r\n$HEHDT,"));
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 1; }));
    line.Cut();
    const std::string lost = "sondrel-record: " + line.RecorderEnd() + " lost: ";
    ASSERT_TRUE(WaitUntil([&] { return recorder->Errors().find(lost) != std::string::npos; }))
        << recorder->Errors();
    line.Mend();
    const std::string back = "sondrel-record: " + line.RecorderEnd() + " back\n";
    ASSERT_TRUE(WaitUntil([&] { return recorder->Errors().ends_with(back); }))
        << recorder->Errors();
    ASSERT_TRUE(line.Send("$HEHDT,3*00\r\n"));
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 3; }));
    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);

    // The line cut off by the unplugging is kept as far as it came.
    const auto records = Records(RecordedBytes(Data()));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].line, "$HEHDT,1*00\r\n");
    EXPECT_EQ(records[1].line, "$HEHDT,\n");
    EXPECT_EQ(records[2].line, "$HEHDT,3*00\r\n");
    // Reported once each, however many times the reopening failed in between.
    const std::string& errors = recorder->Errors();
    EXPECT_EQ(errors.find(lost), errors.rfind(lost)) << errors;
    EXPECT_EQ(errors.find(back), errors.rfind(back)) << errors;
}

TEST_F(SondrelRecord, EveryDatagramEndsARecord) {
    const std::uint16_t port = FreeUdpPort();
    auto recorder = StartRecording("udp://127.0.0.1:" + std::to_string(port));
    const long long before = NowMs();
    for (const char* datagram :
         {"$GPGGA,1*00", "$GPGGA,2*00\r\n$GPGGA,", "3*00\r\n", "$PCR,4*00\r"}) {
        SendDatagram(port, datagram);
    }
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 5; }))
        << RecordedBytes(Data());
    const long long after = NowMs();
    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);
    // A datagram without a line end gets one, as a line cut short by the end of a recording.
    const std::vector<std::string> lines = {"$GPGGA,1*00\n", "$GPGGA,2*00\r\n", "$GPGGA,\n",
                                            "3*00\r\n", "$PCR,4*00\r\n"};
    const auto records = Records(RecordedBytes(Data()));
    ASSERT_EQ(records.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(records[i].line, lines[i]);
        EXPECT_GE(StampMs(records[i].stamp), before);
        EXPECT_LE(StampMs(records[i].stamp), after);
    }
}

// A hang-up ends the recording as SIGTERM does: what arrived is written, status 0 (not the
// signal's 129, which a service would count as a failure).
TEST_F(SondrelRecord, AHangUpEndsTheRecordingAsSigtermDoes) {
    const std::uint16_t port = FreeUdpPort();
    auto recorder = StartRecording("udp://127.0.0.1:" + std::to_string(port));
    SendDatagram(port, "$GPGGA,1*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 1; }));
    recorder->Signal(SIGHUP);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0) << recorder->Errors();
    EXPECT_EQ(Records(RecordedBytes(Data())).size(), 1u);
}

TEST_F(SondrelRecord, ASecondRecorderOfTheCategoryIsRefusedAtItsStart) {
    const std::uint16_t port = FreeUdpPort();
    auto first = StartRecording("udp://127.0.0.1:" + std::to_string(port));
    // Nothing has been recorded yet: the first recorder holds the day file from its start.
    auto second = Start({"--from", "udp://127.0.0.1:" + std::to_string(FreeUdpPort()), "--category",
                         "GYRO", "--dir", Data().string(), "--utc"});
    EXPECT_EQ(second->WaitForExit(seconds(10)), 1);
    const std::string& errors = second->Errors();
    EXPECT_TRUE(errors.starts_with("sondrel-record: " + Data().string() + "/GYRO_")) << errors;
    EXPECT_TRUE(errors.ends_with(".raw: being recorded by another process\n")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

    SendDatagram(port, "kept\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 1; }));
    first->Signal(SIGTERM);
    EXPECT_EQ(first->WaitForExit(seconds(10)), 0);
    EXPECT_EQ(Records(RecordedBytes(Data()))[0].line, "kept\r\n");
}

TEST_F(SondrelRecord, AFullDiskIsOneErrorLineAndTheFileEndsWithAWholeRecord) {
    const std::uint16_t port = FreeUdpPort();
    const std::string line = "$HEHDT,274.07,T*03\r\n";
    const std::size_t record = 24 + line.size();
    const std::size_t limit = 50 * record + 10;
    auto recorder = std::make_unique<ChildProcess>(
        std::vector<std::string>{"prlimit", "--fsize=" + std::to_string(limit), "--", kRecorder,
                                 "--from", "udp://127.0.0.1:" + std::to_string(port), "--category",
                                 "GYRO", "--dir", Data().string(), "--utc"},
        std::map<std::string, std::string>{}, dir_.Path().string());
    ASSERT_TRUE(
        WaitUntil([&] { return recorder->Errors().find("recording ") != std::string::npos; }));
    std::optional<int> status;
    for (int sent = 0; !status && sent < 100000; ++sent) {
        SendDatagram(port, line);
        status = recorder->WaitForExit(milliseconds(0));
    }
    if (!status) status = recorder->WaitForExit(seconds(10));
    EXPECT_EQ(status, 1);
    const auto file = OnlyRawFile(Data());
    ASSERT_FALSE(file.empty());
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes.size(), 50 * record);
    for (const auto& each : Records(bytes)) EXPECT_EQ(each.line, line);
    const std::string errors = recorder->Errors();
    const std::string expected = "sondrel-record: " + file.string() + ": File too large\n";
    ASSERT_GE(errors.size(), expected.size());
    EXPECT_EQ(errors.substr(errors.size() - expected.size()), expected) << errors;
}

TEST_F(SondrelRecord, AnExistingDayFileIsAddedTo) {
    // Both days around now, so the test holds across midnight.
    const std::string earlier = "01/01/2024 00:00:00.000 earlier\n";
    for (const long long ms : {NowMs(), NowMs() + 24 * 3600 * 1000}) {
        const std::time_t whole = ms / 1000;
        std::tm day{};
        ::gmtime_r(&whole, &day);
        char name[32];
        std::strftime(name, sizeof name, "GYRO_%Y%m%d.raw", &day);
        dir_.Write(std::string("data/") + name, earlier);
    }
    const std::uint16_t port = FreeUdpPort();
    auto recorder = StartRecording("udp://127.0.0.1:" + std::to_string(port));
    SendDatagram(port, "later\r\n");
    auto Added = [&] {
        for (const auto& entry : fs::directory_iterator(Data())) {
            const std::string bytes = ReadFile(entry.path());
            if (bytes != earlier) return bytes;
        }
        return std::string();
    };
    ASSERT_TRUE(WaitUntil([&] { return !Added().empty(); }));
    recorder->Signal(SIGINT);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);
    const std::string bytes = Added();
    ASSERT_TRUE(bytes.starts_with(earlier)) << bytes;
    const auto records = Records(bytes);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].line, "later\r\n");
}

TEST_F(SondrelRecord, TheDataRootGivesTheDefaultDirectory) {
    fs::create_directory(dir_.Path() / "SondrelData");
    const std::uint16_t port = FreeUdpPort();
    auto recorder =
        Start({"--from", "udp://127.0.0.1:" + std::to_string(port), "--category", "GPS"},
              {{"ZYLSHIP", dir_.Root()}});
    ASSERT_TRUE(
        WaitUntil([&] { return recorder->Errors().find("recording ") != std::string::npos; }));
    EXPECT_NE(recorder->Errors().find(dir_.Root() + "SondrelData/GPS_YYYYMMDD.raw"),
              std::string::npos);
    SendDatagram(port, "$GPRMC\r\n");
    EXPECT_TRUE(WaitUntil([&] { return !RecordedBytes(dir_.Path() / "SondrelData").empty(); }));
    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);
}

TEST_F(SondrelRecord, ErrorsAreOneLineNamingTheFaultWithTheirExitStatus) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        std::string line;
    };
    const std::string data = Data().string();
    const std::string nowhere = (dir_.Path() / "nowhere").string();
    const std::string fifo = (dir_.Path() / "fifo.rig").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zoned =
        dir_.Write("zoned.rig", "\xEF\xBB\xBF--category G\r\n--from udp://[host%eth0]:10110\r\n")
            .string();
    const Case cases[] = {
        {{"--category", "GYRO"}, {}, 2, "--from: not given (the source to record)"},
        {{"--from", "/dev/x", "--category", "GYRO_1", "--dir", data},
         {},
         2,
         "--category: 'GYRO_1' holds '_', which ends the category in a file name "
         "(<category>_<date>.raw), so the player would not find the recording under this "
         "category"},
        {{"--from", "udp://:10110", "--category", "G", "--baud", "4800"},
         {},
         2,
         "--baud: applies to a serial device only, not to 'udp://:10110'"},
        {{"--verbose"}, {}, 2, "--verbose: no such option (see --help)"},
        {{"--from", "/dev/x", "--category", "G"},
         {{"ZYLSHIP", ""}},
         2,
         "--dir is not given and ZYLSHIP (the data root) is not set"},
        {{"--from", "/dev/x", "--category", "G", "--dir", nowhere},
         {},
         1,
         nowhere + ": No such file or directory"},
        {{"--from", nowhere, "--category", "G", "--dir", data},
         {},
         1,
         "cannot open " + nowhere + ": No such file or directory"},
        // A rig file the recorder cannot use is refused as the player refuses one.
        {{"--rig", fifo},
         {},
         2,
         fifo + ": is a FIFO, not a regular file (a rig file is read whole)"},
        {{"--rig", "/dev/zero"}, {}, 2, "/dev/zero: is a device, not a regular file"},
        {{"--rig", zoned},
         {},
         2,
         zoned + ":2: --from: 'udp://[host%eth0]:10110': a zone ('%' and an interface) follows "
                 "only an IPv6 address, not 'host' in '[host%eth0]:10110'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto recorder = Start(c.arguments, c.environment);
        EXPECT_EQ(recorder->WaitForExit(seconds(10)), c.status);
        EXPECT_EQ(recorder->Errors(), "sondrel-record: " + c.line + "\n");
    }
    EXPECT_TRUE(fs::is_empty(Data()));
}

TEST_F(SondrelRecord, VersionIsTheBuildsAndNeedsNothingElse) {
    // Standard output handed to the standard error collected; no ZYLSHIP, no source.
    ChildProcess version({"sh", "-c", "unset ZYLSHIP; exec \"$0\" --version 1>&2", kRecorder}, {},
                         dir_.Path().string());
    EXPECT_EQ(version.WaitForExit(seconds(10)), 0);
    EXPECT_EQ(version.Errors(), std::string("sondrel-record ") + kVersion + "\n");
}

TEST_F(SondrelRecord, HelpListsEveryOption) {
    // --help writes to standard output; the shell hands it to the standard error collected.
    ChildProcess help({"sh", "-c", "exec \"$0\" --help 1>&2", kRecorder}, {}, dir_.Path().string());
    EXPECT_EQ(help.WaitForExit(seconds(10)), 0);
    for (const char* option : {"Usage: sondrel-record", "--from", "--category", "--dir", "--utc",
                               "--baud", "--version"}) {
        EXPECT_NE(help.Errors().find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace sondrel::test

namespace sondrel::test {
namespace {

// Started with 0, 1 and 2 closed, as cron or `nohup ... <&- >&- 2>&-` start it: the instrument
// (here a TCP server) gets nothing from the recorder, not even the status line that would go to
// standard error if the source had been opened on descriptor 2.
TEST_F(SondrelRecord, WithEveryStandardDescriptorClosedNothingReachesTheInstrument) {
    const UniqueFd server = ListeningTcp(kLoopbacks[0], 0);
    const std::string from = "tcp://127.0.0.1:" + std::to_string(LocalPort(server.Get()));
    ChildProcess recorder({"/bin/sh", "-c", R"(exec "$0" "$@" <&- >&- 2>&-)", kRecorder, "--from",
                           from, "--category", "GYRO", "--dir", Data().string(), "--utc"},
                          {}, dir_.Path().string());
    const UniqueFd instrument = AcceptWithin(server.Get());
    ASSERT_TRUE(instrument.Valid());
    const std::string sent = "$HEHDT,1*00\r\n";
    ASSERT_EQ(::send(instrument.Get(), sent.data(), sent.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(sent.size()));
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 1; }));
    recorder.Signal(SIGTERM);
    EXPECT_EQ(recorder.WaitForExit(seconds(10)), 0);
    EXPECT_EQ(Records(RecordedBytes(Data()))[0].line, sent);
    // The recorder has ended, so this reads to the end of its connection.
    EXPECT_EQ(ReceiveExactly(instrument.Get(), 4096), "");
}

// A TCP server that is not up when the recorder starts (a machine that boots later) is waited
// for, as a lost one is, instead of ending the recorder with status 1: said once, then "back".
TEST_F(SondrelRecord, ATcpSourceNotThereAtTheStartIsWaitedFor) {
    std::uint16_t port = 0;
    {
        const UniqueFd probe = ListeningTcp(kLoopbacks[0], 0);
        port = LocalPort(probe.Get());
    }
    const std::string from = "tcp://127.0.0.1:" + std::to_string(port);
    auto recorder =
        Start({"--from", from, "--category", "GYRO", "--dir", Data().string(), "--utc"});
    ASSERT_TRUE(WaitUntil([&] {
        return recorder->Errors().find("recording ") != std::string::npos;
    })) << recorder->Errors();
    EXPECT_NE(recorder->Errors().find("sondrel-record: " + from + " is not there: "),
              std::string::npos)
        << recorder->Errors();
    EXPECT_FALSE(recorder->WaitForExit(milliseconds(0)).has_value());

    const UniqueFd server = ListeningTcp(kLoopbacks[0], port);
    const UniqueFd instrument = AcceptWithin(server.Get());
    ASSERT_TRUE(instrument.Valid());
    const std::string sent = "$HEHDT,1*00\r\n";
    ASSERT_EQ(::send(instrument.Get(), sent.data(), sent.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(sent.size()));
    ASSERT_TRUE(WaitUntil([&] { return Records(RecordedBytes(Data())).size() == 1; }));
    recorder->Signal(SIGTERM);
    EXPECT_EQ(recorder->WaitForExit(seconds(10)), 0);
    const std::string errors = recorder->Errors();
    EXPECT_NE(errors.find("sondrel-record: " + from + " back\n"), std::string::npos) << errors;
    // Said once, however long it took.
    std::size_t said = 0;
    for (std::size_t at = errors.find("is not there"); at != std::string::npos;
         at = errors.find("is not there", at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << errors;
}

}  // namespace
}  // namespace sondrel::test

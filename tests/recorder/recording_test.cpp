/*
 * Runs recordings against loopback sockets and a pseudo-terminal, and compares the day files they
 * leave in a temporary directory byte for byte. A test hands a source, the fixture's directory and
 * its settable clock to a RecordingRun, feeds bytes in from the far end, waits for the file or a
 * report to show them, then stops the run. The clock stands still unless a test moves it, so
 * stamps can be compared exactly. The waits set the order: moving the clock before the earlier
 * bytes are in the file could change their stamps.
 */
#include "recorder/recording.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "recorder/serial_source.h"
#include "recorder/tcp_client_source.h"
#include "recorder/udp_source.h"
#include "tests/recorder/recording_run.h"
#include "tests/support/sending_sockets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::recorder {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

constexpr long long kJan15At10 = 1705312800000;  // 2024-01-15 10:00:00.000 UTC

// A clock the test sets; read by the recording's thread.
class SetClock final : public WallClock {
  public:
    explicit SetClock(long long ms) : ms_(ms) {}
    void Set(long long ms) { ms_.store(ms); }
    TimePoint Now() const override { return TimePoint(milliseconds(ms_.load())); }

  private:
    // Atomic because the test's thread sets it while the recording's thread reads it.
    std::atomic<long long> ms_;
};

using test::RecordingRun;

NetAddress Loopback(std::uint16_t port) {
    return NetAddress{"127.0.0.1", port};
}

class RecordingTest : public testing::Test {
  protected:
    std::string Day(const char* name) const { return test::ReadFile(dir_.Path() / name); }
    // Waits until the day file reads `expected`.
    bool DayReads(const char* name, const std::string& expected) const {
        // Compares the whole file, so a surplus record fails as surely as a missing one. A match
        // says nothing of bytes written later, so tests that care read the file again after
        // stopping.
        return test::WaitUntil([&] { return Day(name) == expected; });
    }

    test::TempDir dir_;
    // The odd 123 ms make the millisecond digits visible in every expected stamp: 10:00:00.123. As
    // a fixture member the clock outlives the run, which is a local of the test body.
    SetClock clock_{kJan15At10 + 123};
};

TEST_F(RecordingTest, EachDatagramBecomesRecordsStampedWithItsArrival) {
    const auto port = test::FreeUdpPort();
    RecordingRun run(std::make_unique<UdpSource>(Loopback(port)), dir_, clock_);
    // The first report tells that the source is open. A datagram sent before the port is bound
    // would be lost, and nothing would send it again.
    ASSERT_TRUE(test::WaitUntil([&] { return !run.Reports().empty(); }));
    EXPECT_EQ(run.Reports().front(), "recording udp://127.0.0.1:" + std::to_string(port) +
                                         " into " + dir_.Root() + "GYRO_YYYYMMDD.raw");

    // A datagram ends the line it holds, line end or not, so its records carry its own time.
    test::SendDatagram(port, "$HEHDT,1*00\r\n$HEHDT,");
    // The complete line keeps its own CR LF, while the one cut off by the end of the datagram gets
    // a bare LF to close its record.
    ASSERT_TRUE(DayReads("GYRO_20240115.raw",
                         "01/15/2024 10:00:00.123 $HEHDT,1*00\r\n"
                         "01/15/2024 10:00:00.123 $HEHDT,\n"));
    // Moved only once both records are in the file. The rest of the sentence then becomes a record
    // of its own at .456 instead of joining "$HEHDT,".
    clock_.Set(kJan15At10 + 456);
    test::SendDatagram(port, "2*00\r\n");
    EXPECT_TRUE(DayReads("GYRO_20240115.raw",
                         "01/15/2024 10:00:00.123 $HEHDT,1*00\r\n"
                         "01/15/2024 10:00:00.123 $HEHDT,\n"
                         "01/15/2024 10:00:00.456 2*00\r\n"));
    // The result converts to true only when it holds a failure, so false means that the run ended
    // cleanly.
    EXPECT_FALSE(run.Stop());
}

TEST_F(RecordingTest, MidnightStartsANewDayFile) {
    // Fourteen hours are 50,400,000 ms, the way from 10:00 to midnight, and one less is the last
    // millisecond of the 15th.
    const long long lastMoment = kJan15At10 + 14 * 3600 * 1000 - 1;  // 23:59:59.999
    clock_.Set(lastMoment);
    const auto port = test::FreeUdpPort();
    RecordingRun run(std::make_unique<UdpSource>(Loopback(port)), dir_, clock_);
    ASSERT_TRUE(test::WaitUntil([&] { return !run.Reports().empty(); }));
    test::SendDatagram(port, "late\n");
    ASSERT_TRUE(DayReads("GYRO_20240115.raw", "01/15/2024 23:59:59.999 late\n"));
    clock_.Set(lastMoment + 1);
    test::SendDatagram(port, "early\n");
    EXPECT_TRUE(DayReads("GYRO_20240116.raw", "01/16/2024 00:00:00.000 early\n"));
    EXPECT_FALSE(run.Stop());
    // Read once more after the stop, to show that the early record went into the new file only and
    // the old one was left as it was.
    EXPECT_EQ(Day("GYRO_20240115.raw"), "01/15/2024 23:59:59.999 late\n");
}

TEST_F(RecordingTest, StopRecordsWhatHadArrivedAndTheLineInProgress) {
    test::LoopbackServer server;
    RecordingRun run(std::make_unique<TcpClientSource>(Loopback(server.Port())), dir_, clock_);
    const UniqueFd peer = server.Accept();
    ASSERT_TRUE(peer.Valid());
    ASSERT_TRUE(test::SendAll(peer.Get(), "whole\r\n"));
    ASSERT_TRUE(DayReads("GYRO_20240115.raw", "01/15/2024 10:00:00.123 whole\r\n"));
    // Taken in by the recorder's system, whether or not the recorder has read it yet.
    ASSERT_TRUE(test::SendAll(peer.Get(), "in progr"));
    // Without this wait the stop could overtake the bytes on their way, and the file might rightly
    // end after "whole".
    ASSERT_TRUE(test::WaitUntil([&] { return test::AllAcknowledged(peer.Get()); }));
    EXPECT_FALSE(run.Stop());
    EXPECT_EQ(Day("GYRO_20240115.raw"),
              "01/15/2024 10:00:00.123 whole\r\n01/15/2024 10:00:00.123 in progr\n");
}

TEST_F(RecordingTest, ALostConnectionIsReportedOnceAndOpenedAgain) {
    test::LoopbackServer server;
    RecordingRun run(std::make_unique<TcpClientSource>(Loopback(server.Port())), dir_, clock_);
    {
        const UniqueFd peer = server.Accept();
        ASSERT_TRUE(peer.Valid());
        // No line end follows, so these bytes are still an unfinished line when the peer closes at
        // the end of the scope.
        ASSERT_TRUE(test::SendAll(peer.Get(), "cut"));
    }  // the server closes the connection with a line in progress
    ASSERT_TRUE(
        test::WaitUntil([&] { return run.Reported(run.Where() + " lost: closed by the server"); }));
    const UniqueFd again = server.Accept();
    ASSERT_TRUE(again.Valid());
    ASSERT_TRUE(test::WaitUntil([&] { return run.Reported(run.Where() + " back"); }));
    ASSERT_TRUE(test::SendAll(again.Get(), "after\n"));
    // The unfinished "cut" was closed with an LF when the connection went, so it does not run
    // together with "after" from the next connection.
    EXPECT_TRUE(DayReads("GYRO_20240115.raw",
                         "01/15/2024 10:00:00.123 cut\n01/15/2024 10:00:00.123 after\n"));
    EXPECT_FALSE(run.Stop());
    const auto reports = run.Reports();
    // The opening report, the loss and the return: a loss reported at every attempt to reconnect
    // would make more than three.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1], run.Where() + " lost: closed by the server");
    EXPECT_EQ(reports[2], run.Where() + " back");
}

// A pseudo-terminal left in the cooked mode of a login terminal: the recorder must make its
// input raw, or it would turn CR into LF, echo, and take ^C and ^D for signals and ends.
struct CookedTerminal {
    CookedTerminal() {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        // The master end is kept for the object's life. It holds the terminal and its settings in
        // place after the slave descriptor is closed below, until the source opens the path
        // itself.
        master_.Reset(master);
        path = name;
        termios settings{};
        ::tcgetattr(slave, &settings);
        // IXON would also swallow ^S and ^Q, and ICANON would hold input back until a line end.
        settings.c_iflag |= ICRNL | IXON;
        settings.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        ::tcsetattr(slave, TCSANOW, &settings);
        ::close(slave);
    }
    void Write(std::string_view bytes) const {
        // The assertion returns from Write only, not from the test that called it.
        ASSERT_EQ(::write(master_.Get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Closing the only master descriptor is what the recorder's end sees as the line being hung
    // up.
    void HangUp() { master_.Reset(); }
    // Non-blocking, since the expected outcome is that nothing was echoed and a blocking read
    // would then wait forever. Nothing to read and a failed read both give an empty string.
    std::string Echoed() const {
        ::fcntl(master_.Get(), F_SETFL, O_NONBLOCK);
        char buffer[256];
        const ssize_t n = ::read(master_.Get(), buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    }

    UniqueFd master_;
    std::string path;
};

TEST_F(RecordingTest, ASerialLineIsRecordedByteForByte) {
    CookedTerminal line;
    RecordingRun run(std::make_unique<SerialSource>(line.path, 4800), dir_, clock_);
    ASSERT_TRUE(test::WaitUntil([&] { return !run.Reports().empty(); }));
    // The length is given because the text holds a NUL, at which a plain literal would end. The
    // first line takes 10 bytes and the second, with its four control bytes, 6, so substr(10)
    // below is the second line.
    const std::string sent("$GPGGA,1\r\n\x03\x04\x00\x1A\r\n", 16);
    line.Write(sent);
    EXPECT_TRUE(DayReads("GYRO_20240115.raw", "01/15/2024 10:00:00.123 $GPGGA,1\r\n" +
                                                  std::string("01/15/2024 10:00:00.123 ") +
                                                  sent.substr(10)));
    EXPECT_EQ(line.Echoed(), "");
    line.HangUp();
    ASSERT_TRUE(test::WaitUntil([&] { return run.Reports().size() == 2; }));
    // Only the beginning is compared; the cause after "lost: " is left open.
    EXPECT_EQ(run.Reports()[1].rfind(line.path + " lost: ", 0), 0u) << run.Reports()[1];
    EXPECT_FALSE(run.Stop());
}

TEST_F(RecordingTest, ASourceThatCannotBeOpenedEndsTheRunNamingIt) {
    const auto port = test::FreeUdpPort();
    UdpSource taken(Loopback(port));
    // Open answers with a failure if there is one, so false means that this source now holds the
    // port. It lives to the end of the test, which makes the second case find the address in use.
    ASSERT_FALSE(taken.Open(-1));
    struct Case {
        std::unique_ptr<Source> source;
        std::string reason;
    };
    Case cases[] = {
        {std::make_unique<SerialSource>(dir_.Root() + "ttyNone", 9600),
         "cannot open " + dir_.Root() + "ttyNone: No such file or directory"},
        {std::make_unique<UdpSource>(Loopback(port)),
         "cannot listen on udp://127.0.0.1:" + std::to_string(port) +
             " (127.0.0.1:" + std::to_string(port) + "): Address already in use"},
    };
    // Not const, because each source is moved out of the table into its run.
    for (auto& c : cases) {
        SCOPED_TRACE(c.reason);
        RecordingRun run(std::move(c.source), dir_, clock_);
        const auto& result = run.Ended();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->reason, c.reason);
        // A source that fails at its first opening ends the run with a result and no report,
        // unlike a connection lost later, which is reported and opened again.
        EXPECT_TRUE(run.Reports().empty());
    }
}

}  // namespace
}  // namespace sondrel::recorder

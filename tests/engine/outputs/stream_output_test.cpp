// The stream output on real descriptors: a pipe and a socket pair as a reader would hold them,
// and /dev/full for a write that fails. Records arrive whole; the caller's descriptor keeps its
// flags; a reader that goes away ends the stream quietly; a stalled reader never holds up Close
// or a stop, and never leaves half a record behind.
#include "engine/outputs/stream_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

// A reader's end and the end the output writes to.
struct Channel {
    UniqueFd reader;
    UniqueFd writer;
};

Channel MakePipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

Channel MakeSocketPair() {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

std::string ReadAll(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

class StreamOutputTest : public ::testing::Test {
  protected:
    // As in the player: a reader that went away is an EPIPE to handle, not a signal to die of.
    void SetUp() override { previous_ = ::signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { ::signal(SIGPIPE, previous_); }

    StopSignal stop_;

  private:
    sighandler_t previous_ = SIG_DFL;
};

const struct {
    const char* kind;
    Channel (*make)();
} kChannels[] = {{"pipe", MakePipe}, {"socket pair", MakeSocketPair}};

TEST_F(StreamOutputTest, RecordsArriveWholeAndTheCallersDescriptorKeepsItsFlags) {
    for (const auto& c : kChannels) {
        Channel channel = c.make();
        const int flagsBefore = ::fcntl(channel.writer.Get(), F_GETFL);
        auto opened = StreamOutput::Open(channel.writer.Get(), "standard output");
        ASSERT_TRUE(opened) << c.kind << ": " << opened.Fault().reason;
        StreamOutput& output = *opened.Value();
        EXPECT_EQ(output.Where(), "standard output");
        EXPECT_FALSE(output.CapacityBytesPerSecond());

        for (const char* record : {"$GPS,1\r\n", "", "$HDT,2\n"}) {
            EXPECT_EQ(output.Send(record, stop_), SendResult::kSent) << c.kind;
        }
        EXPECT_EQ(::fcntl(channel.writer.Get(), F_GETFL), flagsBefore) << c.kind;
        output.Close();
        EXPECT_EQ(output.Send("$late\n", stop_), SendResult::kStopped) << c.kind;
        // The caller's descriptor is still open and still its own.
        EXPECT_EQ(::write(channel.writer.Get(), "end", 3), 3) << c.kind;
        EXPECT_EQ(ReadAll(channel.reader.Get()), "$GPS,1\r\n$HDT,2\nend") << c.kind;
        EXPECT_FALSE(output.ReaderGone());
        EXPECT_FALSE(output.FailureCause());
    }
}

TEST_F(StreamOutputTest, AReaderThatWentAwayEndsTheStreamQuietly) {
    for (const auto& c : kChannels) {
        Channel channel = c.make();
        auto opened = StreamOutput::Open(channel.writer.Get(), "standard output");
        ASSERT_TRUE(opened) << c.kind;
        StreamOutput& output = *opened.Value();
        EXPECT_EQ(output.Send("$GPS,1\n", stop_), SendResult::kSent);
        channel.reader.Reset();
        EXPECT_EQ(output.Send("$GPS,2\n", stop_), SendResult::kStopped) << c.kind;
        EXPECT_TRUE(output.ReaderGone()) << c.kind;
        EXPECT_FALSE(output.FailureCause()) << c.kind;
        EXPECT_EQ(output.Send("$GPS,3\n", stop_), SendResult::kStopped) << c.kind;
    }
}

TEST_F(StreamOutputTest, AWriteThatFailsEndsTheStreamWithItsCause) {
    const UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.Valid());
    auto opened = StreamOutput::Open(full.Get(), "standard output");
    ASSERT_TRUE(opened);
    StreamOutput& output = *opened.Value();
    EXPECT_EQ(output.Send("$GPS,1\n", stop_), SendResult::kStopped);
    EXPECT_EQ(output.FailureCause(), "No space left on device");
    EXPECT_FALSE(output.ReaderGone());
    EXPECT_EQ(output.Send("$GPS,2\n", stop_), SendResult::kStopped);

    EXPECT_FALSE(StreamOutput::Open(-1, "standard output"));
}

// A reader that takes nothing: the sender fills the pipe and waits. Close, or the run's stop,
// ends the wait at once, and the pipe holds whole records only.
TEST_F(StreamOutputTest, AStalledReaderNeverHoldsUpAStopOrLeavesHalfARecord) {
    for (const bool byClose : {true, false}) {
        Channel channel = MakePipe();
        auto opened = StreamOutput::Open(channel.writer.Get(), "standard output");
        ASSERT_TRUE(opened);
        StreamOutput& output = *opened.Value();
        StopSignal stop;
        // 256 bytes: records fill the pipe's pages exactly, so a full pipe holds no gap a record
        // fits.
        const std::string record = std::string(255, 'x') + "\n";
        std::atomic<bool> ended{false};
        std::thread sender([&] {
            while (output.Send(record, stop) == SendResult::kSent) {
            }
            ended = true;
        });
        const int capacity = ::fcntl(channel.reader.Get(), F_GETPIPE_SZ);
        ASSERT_GT(capacity, 0);
        const auto full = [&] {
            int queued = 0;
            ::ioctl(channel.reader.Get(), FIONREAD, &queued);
            return queued > capacity - static_cast<int>(record.size());
        };
        EXPECT_TRUE(test::WaitUntil(full));
        EXPECT_FALSE(ended.load());
        if (byClose) {
            output.Close();
        } else {
            stop.Raise();
        }
        EXPECT_TRUE(test::WaitUntil([&] { return ended.load(); })) << byClose;
        sender.join();
        const std::string arrived = ReadAll(channel.reader.Get());
        EXPECT_EQ(arrived.size() % record.size(), 0u) << byClose;
        EXPECT_EQ(arrived.find_first_not_of(record), std::string::npos);
        EXPECT_FALSE(output.FailureCause());
        output.Close();
    }
}

}  // namespace
}  // namespace sondrel

#include "engine/outputs/tcp_server_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/outputs/line_event_log.h"
#include "tests/support/loopback.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::kLoopbacks;
using test::Loopback;

constexpr std::string_view kSync = "sync\n";

// A client that reads everything the output sends it, on its own thread, until the output
// closes the connection.
class Reader {
  public:
    explicit Reader(UniqueFd socket) : socket_(std::move(socket)), thread_([this] { Read(); }) {}
    ~Reader() {
        ::shutdown(socket_.Get(), SHUT_RDWR);  // ends the reading thread's wait
        thread_.join();
    }

    std::size_t Bytes() const {
        std::lock_guard guard(lock_);
        return received_.size();
    }
    std::string Received() const {
        std::lock_guard guard(lock_);
        return received_;
    }
    // Waits until the bytes received end with `tail`.
    bool WaitForTail(std::string_view tail) const {
        return test::WaitUntil([&] { return Received().ends_with(tail); });
    }

  private:
    void Read() {
        std::array<char, 65536> buffer;
        for (;;) {
            const ssize_t n = ::recv(socket_.Get(), buffer.data(), buffer.size(), 0);
            if (n == 0 || (n < 0 && errno != EINTR)) return;
            if (n < 0) continue;
            std::lock_guard guard(lock_);
            received_.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }

    UniqueFd socket_;
    mutable std::mutex lock_;
    std::string received_;
    std::jthread thread_;
};

// Sends sync records until `last` has one: clients accepted before it have been too, so they
// all get every record sent from then on.
void SyncWith(Output& output, const Reader& last, const StopSignal& stop) {
    ASSERT_TRUE(test::WaitUntil([&] {
        EXPECT_EQ(output.Send(kSync, stop), SendResult::kSent);
        return test::WaitUntil([&] { return last.Bytes() > 0; }, 20ms);
    }));
}

std::string WithoutSyncs(std::string received) {
    while (received.starts_with(kSync)) received.erase(0, kSync.size());
    return received;
}

std::string Record(int number) {
    return std::to_string(number) + "," + std::string(1000, 'R') + "\r\n";
}

Outcome<std::unique_ptr<Output>> Listen(const Loopback& loopback, std::uint16_t port,
                                        LineEvents& events) {
    return TcpServerOutput::Open({loopback.host, port}, events);
}

// The address a connected socket has on its own side, as the server sees its peer.
std::string OwnAddress(int socket) {
    SocketAddress own;
    own.length = sizeof own.storage;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&own.storage), &own.length);
    return own.Text();
}

TEST(TcpServerOutput, ReadersGetEveryRecordWholeAndAStalledClientIsDropped) {
    for (const auto& loopback : kLoopbacks) {
        SCOPED_TRACE(loopback.name);
        if (!test::HasLoopback(loopback)) {
            GTEST_SKIP() << "the kernel has no " << loopback.name << " loopback address";
        }
        const std::uint16_t port = test::UnusedPort(loopback);
        test::LineEventLog events;
        auto output = Listen(loopback, port, events);
        ASSERT_TRUE(output) << output.Fault().reason;
        Output& server = *output.Value();

        // Never reads, with a small receive window so that it falls behind soon.
        const auto stalled = test::ConnectedTcp(loopback, port, 4096);
        Reader first(test::ConnectedTcp(loopback, port));
        Reader second(test::ConnectedTcp(loopback, port));
        StopSignal stop;
        SyncWith(server, second, stop);
        ASSERT_TRUE(first.WaitForTail(kSync));
        ASSERT_TRUE(second.WaitForTail(kSync));
        const std::size_t firstStart = first.Bytes();
        const std::size_t secondStart = second.Bytes();

        // The readers keep up (the sender waits for them, never more than a few records ahead);
        // the stalled client is dropped once its oldest waiting record is older than the
        // backlog.
        server.SetBacklog(1s);
        std::string sent;
        bool dropped = false;
        int extra = 20;  // records sent after the drop
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (int number = 0; std::chrono::steady_clock::now() < deadline && extra > 0; ++number) {
            ASSERT_TRUE(test::WaitUntil([&] {
                return first.Bytes() - firstStart + 16 * 1024 >= sent.size() &&
                       second.Bytes() - secondStart + 16 * 1024 >= sent.size();
            }));
            const std::string record = Record(number);
            ASSERT_EQ(server.Send(record, stop), SendResult::kSent);
            sent += record;
            if (!dropped) dropped = test::PeerGone(stalled.Get(), 0ms);
            if (dropped) --extra;
        }
        EXPECT_TRUE(dropped);
        // Told once, naming the client and why; the readers that kept up are not mentioned.
        ASSERT_TRUE(events.WaitForCount(1));
        const std::vector<std::string> told = events.Events();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(
            told[0].starts_with("dropped " + OwnAddress(stalled.Get()) + ": it stopped reading ("))
            << told[0];
        EXPECT_TRUE(told[0].find("its oldest record waited ") != std::string::npos) << told[0];
        ASSERT_EQ(server.Send("end\n", stop), SendResult::kSent);
        sent += "end\n";

        for (const Reader* reader : {&first, &second}) {
            ASSERT_TRUE(reader->WaitForTail("end\n"));
            EXPECT_TRUE(WithoutSyncs(reader->Received()) == sent)
                << "a reader lost, broke or reordered records";
        }
        auto closing = std::async(std::launch::async, [&] { server.Close(); });
        EXPECT_EQ(closing.wait_for(10s), std::future_status::ready);
    }
}

TEST(TcpServerOutput, CloseIsPromptWhileAClientLagsAndFreesThePort) {
    const Loopback& loopback = kLoopbacks[0];
    const std::uint16_t port = test::UnusedPort(loopback);
    test::LineEventLog events;
    auto output = Listen(loopback, port, events);
    ASSERT_TRUE(output) << output.Fault().reason;
    const auto stalled = test::ConnectedTcp(loopback, port, 4096);
    Reader witness(test::ConnectedTcp(loopback, port));
    StopSignal stop;
    SyncWith(*output.Value(), witness, stop);
    // More than the kernel holds for the stalled client: the rest waits in its own buffer.
    for (int number = 0; number < 100; ++number) {
        ASSERT_EQ(output.Value()->Send(Record(number), stop), SendResult::kSent);
    }

    auto closing = std::async(std::launch::async, [&] { output.Value()->Close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    // Its connection has ended too: reading it comes to an end (or a reset) in time.
    EXPECT_TRUE(test::ReadsToEnd(stalled.Get(), 10s));
    EXPECT_EQ(output.Value()->Send("late\n", stop), SendResult::kStopped);
    ASSERT_TRUE(witness.WaitForTail(Record(99)));

    auto again = Listen(loopback, port, events);  // a new run listens at once on the same port
    EXPECT_TRUE(again) << again.Fault().reason;
}

TEST(TcpServerOutput, NothingGoesOnceStopped) {
    const Loopback& loopback = kLoopbacks[0];
    const std::uint16_t port = test::UnusedPort(loopback);
    test::LineEventLog events;
    auto output = Listen(loopback, port, events);
    ASSERT_TRUE(output) << output.Fault().reason;
    Reader reader(test::ConnectedTcp(loopback, port));
    StopSignal running;
    SyncWith(*output.Value(), reader, running);
    ASSERT_TRUE(reader.WaitForTail(kSync));
    StopSignal stopped;
    stopped.Raise();
    EXPECT_EQ(output.Value()->Send("stopped\n", stopped), SendResult::kStopped);
    ASSERT_EQ(output.Value()->Send("running\n", running), SendResult::kSent);
    ASSERT_TRUE(reader.WaitForTail("running\n"));
    EXPECT_EQ(WithoutSyncs(reader.Received()), "running\n");
}

}  // namespace
}  // namespace sondrel

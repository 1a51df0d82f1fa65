/*
 * Plays the server to a TCP client output and checks how the output behaves as that server is
 * missing, appears, stalls or goes away. Connection state reaches the tests by two ways that must
 * agree: the result of each Send, and the lost and back events in a LineEventLog. The output
 * connects and reconnects in the background, so the tests wait for an event or a first successful
 * send before they rely on the state of the line. Send results tell a line that is down, which a
 * later try may find up, from a stop or a close.
 */
#include "engine/outputs/tcp_client_output.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <string>

#include "engine/outputs/open_output.h"
#include "tests/engine/outputs/line_event_log.h"
#include "tests/support/loopback.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::kLoopbacks;
using test::Loopback;

// The number makes each record different, so a lost, repeated or reordered one shows when the
// bytes are compared.
std::string Records(int from, int to) {
    std::string records;
    for (int number = from; number < to; ++number) {
        records += "$GPGGA," + std::to_string(number) + ",4807.038,N,01131.000,E*47\r\n";
    }
    return records;
}

// Sends each record of `records` (split after every "\n") and expects each to go.
void SendEach(Output& output, const std::string& records, const StopSignal& stop) {
    // Every record has to end in a newline: without one, find gives npos, end wraps round to 0 and
    // the loop would start over.
    for (std::size_t from = 0; from < records.size();) {
        const std::size_t end = records.find('\n', from) + 1;
        ASSERT_EQ(output.Send(std::string_view(records).substr(from, end - from), stop),
                  SendResult::kSent);
        from = end;
    }
}

// Owns both ends. The client is null when the open failed, which callers check before they use it.
struct Connection {
    std::unique_ptr<Output> client;
    UniqueFd server;
};

// Opens a client output to `listener` and waits until it is connected: the first record that
// goes is the probe, and the server's first bytes are exactly it.
Connection ConnectedClient(const Loopback& loopback, int listener, LineEvents& events) {
    auto output = TcpClientOutput::Open({loopback.host, test::LocalPort(listener)}, events);
    EXPECT_TRUE(output) << output.Fault().reason;
    if (!output) return {};
    StopSignal stop;
    // Sends fail until the background connect is through, so the probe is repeated. The kernel
    // completes connections for a listening socket by itself, so this can succeed before the
    // accept below.
    EXPECT_TRUE(test::WaitUntil(
        [&] { return output.Value()->Send("probe\n", stop) == SendResult::kSent; }));
    Connection connection{std::move(output).Value(), test::AcceptWithin(listener)};
    // Takes the 6 probe bytes off the stream, so that what a test reads next starts with its own
    // record.
    EXPECT_EQ(test::ReceiveExactly(connection.server.Get(), 6), "probe\n");
    return connection;
}

TEST(TcpClientOutput, ServerComesAfterOpenGoesAwayAndComesBack) {
    for (const auto& loopback : kLoopbacks) {
        SCOPED_TRACE(loopback.name);
        if (!test::HasLoopback(loopback)) {
            GTEST_SKIP() << "the kernel has no " << loopback.name << " loopback address";
        }
        const std::uint16_t port = test::UnusedPort(loopback);
        const std::string where = "tcp://" + FormatNetAddress({loopback.host, port});
        test::LineEventLog events;
        auto output = OpenOutput(where, events);
        ASSERT_TRUE(output) << "no server yet must not fail the open: " << output.Fault().reason;
        Output& client = *output.Value();
        EXPECT_EQ(client.Where(), where);
        StopSignal stop;

        // Waiting for the refusal first makes sure that the send below meets a line known to be
        // down.
        ASSERT_TRUE(events.WaitForCount(1));
        EXPECT_EQ(events.Events()[0], "lost: cannot connect to " +
                                          test::LoopbackAddress(loopback, port).Text() +
                                          ": Connection refused");
        EXPECT_EQ(client.Send("dropped\n", stop), SendResult::kLineDown);

        auto listener = test::ListeningTcp(loopback, port);
        ASSERT_TRUE(events.WaitForCount(2));
        EXPECT_EQ(events.Events()[1], "back");
        auto server = test::AcceptWithin(listener.Get());
        ASSERT_TRUE(server.Valid());
        const std::string before = Records(0, 20);
        SendEach(client, before, stop);
        EXPECT_EQ(test::ReceiveExactly(server.Get(), before.size()), before);

        // The server goes away; the client sees it without sending.
        server.Reset();
        // The listener goes too, or the client could reconnect at once and the send below would
        // not find the line down.
        listener.Reset();
        ASSERT_TRUE(events.WaitForCount(3));
        EXPECT_EQ(events.Events()[2], "lost: the peer closed the connection");
        EXPECT_EQ(client.Send("dropped\n", stop), SendResult::kLineDown);

        listener = test::ListeningTcp(loopback, port);
        ASSERT_TRUE(events.WaitForCount(4));
        EXPECT_EQ(events.Events()[3], "back");
        server = test::AcceptWithin(listener.Get());
        ASSERT_TRUE(server.Valid());
        const std::string after = Records(20, 40);
        SendEach(client, after, stop);
        // The stream resumes with a whole record and nothing dropped comes late.
        EXPECT_EQ(test::ReceiveExactly(server.Get(), after.size()), after);
        // Both records sent while the line was down must be gone for good, not queued for the
        // reconnect.
        EXPECT_EQ(test::ReceiveAvailable(server.Get()), "");
        // Lost, back, lost, back: refused attempts in between add no events.
        EXPECT_EQ(events.Count(), 4u);

        // Runs on a thread of its own so that the test can put a limit on how long it takes.
        auto closing = std::async(std::launch::async, [&] { client.Close(); });
        ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(test::ReadsToEnd(server.Get(), 10s));
        EXPECT_EQ(client.Send("late\n", stop), SendResult::kStopped);
    }
}

// The server stops reading; a record too big for the connection's buffers holds the send up.
struct HeldUp {
    const Loopback& loopback = kLoopbacks[0];
    UniqueFd listener = test::ListeningTcp(loopback, 0);
    // Declared before the connection and so destroyed after it: the client reports to this log for
    // as long as it lives.
    test::LineEventLog events;
    Connection connection;
    const std::string big = std::string(16 << 20, 'B') + "\n";

    HeldUp() {
        // Set before the client connects, since an accepted socket inherits the size from its
        // listener. This is why the connection is made in the constructor's body.
        const int small = 4096;  // taken over by the accepted connection
        ::setsockopt(listener.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        connection = ConnectedClient(loopback, listener.Get(), events);
    }
    Output& Client() { return *connection.client; }
    int Server() const { return connection.server.Get(); }
    // Starts sending `big`, and returns once its first bytes have arrived.
    std::future<SendResult> Start(const StopSignal& stop) {
        // The thread uses this object and the caller's stop signal by reference, so both must
        // outlive the returned future.
        auto sending = std::async(std::launch::async, [&] { return Client().Send(big, stop); });
        // Only polls and reads nothing: the bytes stay in the buffer, and the send is known to be
        // under way with part of its record out.
        pollfd arrived{Server(), POLLIN, 0};
        EXPECT_EQ(::poll(&arrived, 1, 10000), 1);
        return sending;
    }
};

TEST(TcpClientOutput, ARecordCutShortByStopIsFinishedBeforeTheNext) {
    HeldUp held;
    ASSERT_NE(held.connection.client, nullptr);
    StopSignal first;
    auto cut = held.Start(first);
    first.Raise();
    ASSERT_EQ(cut.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(cut.get(), SendResult::kStopped);

    // The first signal stays raised and would stop this send as well, so the next one needs its
    // own.
    StopSignal second;
    // Sent from another thread because the rest of the big record must go out first, and that
    // needs this thread to be reading meanwhile.
    auto next =
        std::async(std::launch::async, [&] { return held.Client().Send("next\n", second); });
    const std::string expected = held.big + "next\n";
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 16 MiB.
    EXPECT_TRUE(test::ReceiveExactly(held.Server(), expected.size(), 30s) == expected)
        << "the far end must see the cut record whole, then the next one";
    EXPECT_EQ(next.get(), SendResult::kSent);
    EXPECT_EQ(held.events.Count(), 0u);
}

// The stop signal is never raised here, so Close alone has to end the send.
TEST(TcpClientOutput, CloseEndsASendHeldUpByTheServer) {
    HeldUp held;
    ASSERT_NE(held.connection.client, nullptr);
    StopSignal stop;
    auto sending = held.Start(stop);
    auto closing = std::async(std::launch::async, [&] { held.Client().Close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(sending.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(sending.get(), SendResult::kStopped);
}

TEST(TcpClientOutput, CloseIsPromptWhileReconnecting) {
    const Loopback& loopback = kLoopbacks[0];
    test::LineEventLog events;
    auto output = TcpClientOutput::Open({loopback.host, test::UnusedPort(loopback)}, events);
    ASSERT_TRUE(output) << output.Fault().reason;
    ASSERT_TRUE(events.WaitForCount(1));
    auto closing = std::async(std::launch::async, [&] { output.Value()->Close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    StopSignal stop;
    // Once closed, the answer is kStopped and no longer kLineDown, though the server never came.
    EXPECT_EQ(output.Value()->Send("late\n", stop), SendResult::kStopped);
    EXPECT_EQ(events.Count(), 1u);
}

// A rig that boots before its name service: the name does not resolve at first, which is a line
// that is down (reported once, tried again), not a failed start; once it resolves the line
// comes back and the records flow.
TEST(TcpClientOutput, ANameThatResolvesLateIsALineThatComesBack) {
    const Loopback& loopback = kLoopbacks[0];
    // Listening from the start, so that only the name keeps the line down.
    auto listener = test::ListeningTcp(loopback, 0);
    const SocketAddress server = test::LoopbackAddress(loopback, test::LocalPort(listener.Get()));
    // Atomic, as the output asks the resolver from its own thread while the test reads and sets
    // these.
    std::atomic<int> asked{0};
    std::atomic<bool> known{false};
    TcpResolver resolve = [&](const NetAddress& address) -> Outcome<std::vector<SocketAddress>> {
        ++asked;
        if (!known.load()) {
            return Failure{EADDRNOTAVAIL,
                           "cannot resolve '" + address.host + "': Name or service not known"};
        }
        // Whatever host and port were asked for, the answer is the test's listener, so port 10110
        // is never dialled.
        return std::vector<SocketAddress>{server};
    };
    test::LineEventLog events;
    auto output = TcpClientOutput::Open({"rig-server", 10110}, events, resolve);
    ASSERT_TRUE(output) << "an unknown name must not fail the open: " << output.Fault().reason;
    Output& client = *output.Value();
    // The name as given, not the address it resolves to.
    EXPECT_EQ(client.Where(), "tcp://rig-server:10110");
    StopSignal stop;
    ASSERT_TRUE(events.WaitForCount(1));
    EXPECT_EQ(events.Events()[0], "lost: cannot resolve 'rig-server': Name or service not known");
    EXPECT_EQ(client.Send("dropped\n", stop), SendResult::kLineDown);
    // Asked again, and still unknown: no second report.
    ASSERT_TRUE(test::WaitUntil([&] { return asked.load() >= 2; }));
    EXPECT_EQ(events.Count(), 1u);

    known.store(true);
    ASSERT_TRUE(events.WaitForCount(2));
    EXPECT_EQ(events.Events()[1], "back");
    const UniqueFd accepted = test::AcceptWithin(listener.Get());
    ASSERT_TRUE(accepted.Valid());
    SendEach(client, Records(1, 4), stop);
    EXPECT_EQ(test::ReceiveExactly(accepted.Get(), Records(1, 4).size()), Records(1, 4));
    EXPECT_EQ(events.Count(), 2u);
}

TEST(TcpClientOutput, NoHostFailsTheOpenAtOnce) {
    test::LineEventLog events;
    // Shows that the empty host is refused before the resolver is called; the failure it would
    // return is there only to give the lambda its type.
    bool asked = false;
    auto output = TcpClientOutput::Open({"", 10110}, events, [&](const NetAddress&) {
        asked = true;
        return Outcome<std::vector<SocketAddress>>(Failure{0, "not asked"});
    });
    ASSERT_FALSE(output);
    EXPECT_EQ(output.Fault().reason, "no host to connect to in ':10110'");
    EXPECT_FALSE(asked);
    EXPECT_EQ(events.Count(), 0u);
}

}  // namespace
}  // namespace sondrel

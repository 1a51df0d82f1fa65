/*
 * Runs ConnectTcp against loopback sockets through success, refusal, timeout, cancellation and an
 * empty address list. Refusals come from a port nobody listens on, silence from a listener whose
 * queue is already full. Each call also watches a WakeupEvent's descriptor; only the last test
 * notifies it, so elsewhere it cannot cut a try short.
 */
#include "platform/tcp_connect.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "platform/wakeup_event.h"
#include "tests/support/loopback.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

const test::Loopback& kIpv4 = test::kLoopbacks[0];

// A listener whose queue of connections not yet accepted is full: the kernel drops the next
// client's handshake, so that client waits for as long as it is allowed to.
struct FullListener {
    // Kept open for the whole test: once it closed, the port would refuse at once instead of
    // staying silent.
    UniqueFd listener;
    UniqueFd queued;
    std::uint16_t port = 0;
};

FullListener ListenerWithAFullQueue() {
    FullListener full;
    full.listener = test::ListeningTcp(kIpv4, 0);
    ::listen(full.listener.Get(), 0);
    full.port = test::LocalPort(full.listener.Get());
    // With a backlog of 0 Linux still queues one connection; this one, never accepted, takes that
    // place.
    full.queued = test::ConnectedTcp(kIpv4, full.port);
    return full;
}

TEST(ConnectTcp, ConnectsToTheFirstAddressThatAnswers) {
    const UniqueFd listener = test::ListeningTcp(kIpv4, 0);
    const std::uint16_t port = test::LocalPort(listener.Get());
    const WakeupEvent cancel;
    // The first address refuses, so success needs the second one to be tried.
    auto connected = ConnectTcp(
        {test::LoopbackAddress(kIpv4, test::UnusedPort(kIpv4)), test::LoopbackAddress(kIpv4, port)},
        cancel.Descriptor(), 10s);
    ASSERT_TRUE(connected) << connected.Fault().reason;
    EXPECT_TRUE(test::AcceptWithin(listener.Get()).Valid());
}

TEST(ConnectTcp, AFailureNamesThePeerOrElseTheAddressTried) {
    const WakeupEvent cancel;
    const SocketAddress nobody = test::LoopbackAddress(kIpv4, test::UnusedPort(kIpv4));
    const struct {
        std::string peer;
        std::string reason;
    } cases[] = {
        {"", "cannot connect to " + nobody.Text() + ": Connection refused"},
        {"tcp://instrument:4001", "cannot connect to tcp://instrument:4001: Connection refused"},
    };
    for (const auto& c : cases) {
        auto connected = ConnectTcp({nobody}, cancel.Descriptor(), 10s, c.peer);
        ASSERT_FALSE(connected);
        EXPECT_EQ(connected.Fault().code, ECONNREFUSED);
        EXPECT_EQ(connected.Fault().reason, c.reason);
    }
    // With no address there is no refusal to report, hence a code of its own.
    EXPECT_EQ(ConnectTcp({}, cancel.Descriptor(), 10s).Fault().code, EDESTADDRREQ);
}

TEST(ConnectTcp, AnAddressThatDoesNotAnswerTimesOut) {
    const FullListener full = ListenerWithAFullQueue();
    const WakeupEvent cancel;
    const auto start = std::chrono::steady_clock::now();
    auto connected =
        ConnectTcp({test::LoopbackAddress(kIpv4, full.port)}, cancel.Descriptor(), 200ms);
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.Fault().code, ETIMEDOUT);
    // Only a lower bound, since a busy machine may take longer than the 200ms allowed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST(ConnectTcp, AReadableCancelDescriptorEndsEveryTry) {
    const FullListener full = ListenerWithAFullQueue();
    const WakeupEvent cancel;
    // Raised before the call and never cleared, so it would still be readable at the second
    // address.
    cancel.Notify();
    const SocketAddress silent = test::LoopbackAddress(kIpv4, full.port);
    // Two silent addresses and an hour each: only the cancel can end this test in time.
    auto connected = ConnectTcp({silent, silent}, cancel.Descriptor(), std::chrono::hours(1));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.Fault().code, ECANCELED);
}

}  // namespace
}  // namespace sondrel

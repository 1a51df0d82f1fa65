/*
 * Exercises StopSignal's timed wait with and without a raise, and its descriptor through poll.
 */
#include "platform/stop_signal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

namespace sondrel {
namespace {

TEST(StopSignal, TimedWaitRunsOutWhenNotRaised) {
    StopSignal stop;
    EXPECT_FALSE(stop.WaitFor(std::chrono::milliseconds(1)));
    EXPECT_FALSE(stop.Raised());
}

TEST(StopSignal, RaiseCutsAWaitShortAndMakesTheDescriptorReadable) {
    StopSignal stop;
    // The raise may land before or during this wait; either way it must return true.
    std::jthread waiter([&] { EXPECT_TRUE(stop.WaitFor(std::chrono::hours(1))); });
    stop.Raise();
    stop.Raise();  // idempotent
    waiter.join();
    pollfd pfd{stop.Descriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&pfd, 1, 0), 1);
    // Neither the earlier wait nor the poll used the raise up.
    EXPECT_TRUE(stop.WaitFor(std::chrono::hours(1)));
}

}  // namespace
}  // namespace sondrel

/*
 * Polls a WakeupEvent's descriptor to show that a notify keeps it readable until Clear, and that a
 * move keeps the descriptor.
 */
#include "platform/wakeup_event.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

namespace sondrel {
namespace {

bool Readable(const WakeupEvent& event, int timeoutMs) {
    pollfd wait{event.Descriptor(), POLLIN, 0};
    // A timeout (0) and a poll error (-1) both count as not readable.
    return ::poll(&wait, 1, timeoutMs) == 1;
}

TEST(WakeupEvent, ANotifyFromAnotherThreadEndsAPollAndClearMakesItWaitAgain) {
    const WakeupEvent event;
    EXPECT_FALSE(Readable(event, 0));
    // Clear tells whether a notify was waiting: false here, true after the notifies below.
    EXPECT_FALSE(event.Clear());
    std::jthread waker([&] { event.Notify(); });
    EXPECT_TRUE(Readable(event, 60'000));
    waker.join();
    event.Notify();  // calls add up to one wake-up
    EXPECT_TRUE(Readable(event, 0));
    EXPECT_TRUE(event.Clear());
    EXPECT_FALSE(Readable(event, 0));
}

TEST(WakeupEvent, AMovedEventKeepsItsDescriptor) {
    WakeupEvent first;
    const int descriptor = first.Descriptor();
    WakeupEvent second(std::move(first));
    EXPECT_EQ(second.Descriptor(), descriptor);
    second.Notify();
    EXPECT_TRUE(Readable(second, 0));
}

}  // namespace
}  // namespace sondrel

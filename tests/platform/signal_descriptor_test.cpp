#include "platform/signal_descriptor.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

namespace sondrel {
namespace {

bool Blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

bool Pending(int signal) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

TEST(SignalDescriptor, ASignalMakesItReadableInsteadOfEndingTheProgram) {
    ASSERT_FALSE(Blocked(SIGUSR1));
    {
        auto signals = SignalDescriptor::Open({SIGUSR1, SIGUSR2});
        ASSERT_TRUE(signals.Ok()) << signals.Fault().reason;
        EXPECT_TRUE(Blocked(SIGUSR1));
        EXPECT_FALSE(signals.Value().Raised());
        // Its default action would end the test program.
        ASSERT_EQ(::raise(SIGUSR1), 0);
        EXPECT_TRUE(signals.Value().Raised());
        pollfd wait{signals.Value().Descriptor(), POLLIN, 0};
        EXPECT_EQ(::poll(&wait, 1, 0), 1);
        EXPECT_TRUE(signals.Value().Raised());  // stays readable
    }
    // Taken as handled: unblocked again with nothing left pending (else it would have ended
    // the program right here).
    EXPECT_FALSE(Blocked(SIGUSR1));
    EXPECT_FALSE(Pending(SIGUSR1));
}

TEST(SignalDescriptor, ASignalBlockedBeforeStaysBlocked) {
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr2, nullptr), 0);
    { auto signals = SignalDescriptor::Open({SIGUSR1, SIGUSR2}); }
    EXPECT_TRUE(Blocked(SIGUSR2));
    EXPECT_FALSE(Blocked(SIGUSR1));
    pthread_sigmask(SIG_UNBLOCK, &usr2, nullptr);
}

}  // namespace
}  // namespace sondrel

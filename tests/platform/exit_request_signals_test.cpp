#include "platform/exit_request_signals.h"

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

// Each test puts the thread's mask back as it found it; the class itself never does.
class ExitRequestSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override { pthread_sigmask(SIG_BLOCK, nullptr, &before_); }
    void TearDown() override { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_{};
};

TEST_F(ExitRequestSignalsTest, ASignalMakesItReadableInsteadOfEndingTheProgram) {
    ASSERT_FALSE(Blocked(SIGUSR1));
    auto signals = ExitRequestSignals::Open({SIGUSR1, SIGUSR2});
    ASSERT_TRUE(signals.Ok()) << signals.Fault().reason;
    const ExitRequestSignals& exits = signals.Value();
    EXPECT_TRUE(Blocked(SIGUSR1));
    EXPECT_FALSE(exits.Raised());
    EXPECT_FALSE(exits.Take().has_value());
    // Its default action would end the test program.
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_TRUE(exits.Raised());
    pollfd wait{exits.Descriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&wait, 1, 0), 1);
    EXPECT_TRUE(exits.Raised());  // asking does not take it
    EXPECT_EQ(exits.Take(), SIGUSR2);
    EXPECT_FALSE(exits.Raised());  // taken: the descriptor waits again
    EXPECT_FALSE(exits.Take().has_value());
}

TEST_F(ExitRequestSignalsTest, TheBlockOutlivesTheObject) {
    { ASSERT_TRUE(ExitRequestSignals::Open({SIGUSR1}).Ok()); }
    EXPECT_TRUE(Blocked(SIGUSR1));
    // So a second request during the wind-down stays pending instead of ending the program.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    const timespec now{0, 0};
    EXPECT_EQ(::sigtimedwait(&usr1, nullptr, &now), SIGUSR1);
}

TEST_F(ExitRequestSignalsTest, TheDefaultSignalsAreInterruptTerminateAndHangUp) {
    ASSERT_TRUE(ExitRequestSignals::Open().Ok());
    EXPECT_TRUE(Blocked(SIGINT));
    EXPECT_TRUE(Blocked(SIGTERM));
    EXPECT_TRUE(Blocked(SIGHUP));
    EXPECT_FALSE(Blocked(SIGUSR1));
}

// Under nohup a hang-up stays ignored: blocked, it would be kept pending and end the program.
TEST_F(ExitRequestSignalsTest, AnIgnoredHangUpStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    auto signals = ExitRequestSignals::Open();
    ASSERT_TRUE(signals.Ok());
    EXPECT_FALSE(Blocked(SIGHUP));
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_FALSE(signals.Value().Raised());
    ASSERT_EQ(::sigaction(SIGHUP, &before, nullptr), 0);
}

}  // namespace
}  // namespace sondrel

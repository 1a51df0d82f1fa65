// The workers' way into the user-interface thread, and SIGINT/SIGTERM as an exit request.
#include "app/gui_thread_call.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>

#include "app/exit_signals.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

TEST(GuiThreadCallTest, TheOperationRunsOnTheUserInterfaceThreadWhileTheWorkerWaits) {
    QObject context;
    GuiThreadCaller caller(&context);
    StopSignal stop;
    std::atomic<bool> returned{false};
    bool ranOnGuiThread = false;
    bool result = false;
    std::thread worker([&] {
        result = caller.Call([&] { ranOnGuiThread = QThread::currentThread() == context.thread(); },
                             stop);
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnGuiThread);
}

TEST(GuiThreadCallTest, AStopEndsTheWaitWhileTheUserInterfaceThreadIsBusyJoining) {
    QObject context;
    GuiThreadCaller caller(&context);
    StopSignal stop;
    std::atomic<bool> waiting{false};
    bool ran = false;
    bool result = true;
    std::thread worker([&] {
        waiting = true;
        result = caller.Call([&ran] { ran = true; }, stop);
    });
    // This thread handles no events: as Exit does, it raises the stop and joins.
    ASSERT_TRUE(test::WaitUntil([&] { return waiting.load(); }));
    stop.Raise();
    caller.WakeWaiters();
    worker.join();
    EXPECT_FALSE(result);
    // The operation given up on never runs later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    // Once stopped, a call gives up at once.
    std::thread late([&] { result = caller.Call([&ran] { ran = true; }, stop); });
    late.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(ExitSignalsTest, SigtermAndSigintBecomeAnExitRequestOnTheEventLoop) {
    ExitSignals exitSignals;
    ASSERT_TRUE(exitSignals.Installed());
    QSignalSpy requested(&exitSignals, &ExitSignals::requested);
    for (const int signal : {SIGTERM, SIGINT}) {
        const int before = static_cast<int>(requested.count());
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requested.count() > before; }, 10000));
    }
}

}  // namespace
}  // namespace sondrel

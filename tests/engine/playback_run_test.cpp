#include "engine/playback_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <system_error>

#include "tests/engine/playback_fakes.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/serial_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/threads_cannot_start.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::RecordingEvents;
using test::RecordLine;

// `count` records of `payload`, `gapMs` apart.
std::string Recording(int count, int gapMs, const std::string& payload) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        file += test::RawRecord(static_cast<long long>(i) * gapMs, payload);
    }
    return file;
}

class PlaybackRunTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    RawFileIndex files_;
    std::atomic<std::int32_t> poll_{0};
    RecordingEvents events_;
    WriteLock lock_{(dir_.Path() / "Sondrel.lock").string()};
    PlaybackClock playbackClock_;
    SteadyPacingClock clock_;

    void AddFile(std::int32_t key, const std::string& name, const std::string& bytes) {
        files_.insert_or_assign(key, name);
        dir_.Write("SondrelData/" + name, bytes);
    }
    PlaybackContext Context() {
        return {files_,        dir_.Root() + "SondrelData/", poll_, events_, lock_, clock_,
                playbackClock_};
    }
};

// Five workers park in a 300000 ms wait, one more keeps the line so full that its writes are
// held up: Stop ends all of them at once.
TEST_F(PlaybackRunTest, StopEndsEveryWorkerPromptly) {
    test::PseudoTerminal pty;
    for (int key = 0; key < 5; ++key) {
        AddFile(key, "W" + std::to_string(key) + "_1.raw",
                RecordLine("01/05/2003", "12:00:00.000", "first") +
                    RecordLine("01/05/2003", "12:10:00.000", "late"));
    }
    AddFile(5, "FLOOD_1.raw", Recording(2000, 0, std::string(200, 'F')));

    auto port = test::OpenSerialOutput(pty.SlavePath());
    ASSERT_NE(port, nullptr);
    Output& output = *port;  // the run owns it, and keeps it until it goes
    PlaybackRun run(std::move(port), Context());
    for (int key = 0; key < 5; ++key) run.StartWorker(key);
    // Every worker has sent its first record and waits for its next; then the flood, which
    // nobody reads, soon fills the line.
    ASSERT_TRUE(test::WaitUntil([&] {
        const auto sent = events_.Sent();
        return std::count(sent.begin(), sent.end(), "first\n") == 5;
    }));
    run.StartWorker(5);
    EXPECT_EQ(run.RunningWorkers(), 6);
    ASSERT_TRUE(test::WaitUntil([&] { return events_.Sent().size() >= 15; }));
    const auto stopped = std::chrono::steady_clock::now();
    run.Stop();
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }, 5s));
    run.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
    const StopSignal notRaised;
    EXPECT_EQ(output.Send("x", notRaised), SendResult::kStopped);  // closed by Stop
    const auto sent = events_.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "late\n"), 0);
}

// Start after Stop without waiting for the old workers: the old ones never reach the new port,
// and the old port is free again at once.
TEST_F(PlaybackRunTest, OldWorkersNeverWriteToANewRunsPort) {
    test::PseudoTerminal oldPty;
    test::PseudoTerminal newPty;
    AddFile(0, "OLD_1.raw", Recording(100, 2, "OLD"));
    AddFile(1, "NEW_1.raw", Recording(100, 2, "NEW"));

    auto oldPort = test::OpenSerialOutput(oldPty.SlavePath());
    ASSERT_NE(oldPort, nullptr);
    auto oldRun = std::make_unique<PlaybackRun>(std::move(oldPort), Context());
    for (int i = 0; i < 3; ++i) oldRun->StartWorker(0);
    ASSERT_NE(oldPty.ReadUntil("OLD\nOLD\nOLD\n").find("OLD\nOLD\nOLD\n"), std::string::npos);
    oldRun->Stop();

    auto reopened = test::OpenSerialOutput(oldPty.SlavePath());
    EXPECT_NE(reopened, nullptr);  // released by Stop, though its workers may not have ended
    reopened.reset();

    auto newPort = test::OpenSerialOutput(newPty.SlavePath());
    ASSERT_NE(newPort, nullptr);
    PlaybackRun newRun(std::move(newPort), Context());
    newRun.StartWorker(1);
    const std::string expected = "NEW\n";
    std::string arrived;
    for (int i = 0; i < 50; ++i) arrived += expected;
    EXPECT_EQ(newPty.ReadExactly(arrived.size()), arrived);
    oldRun.reset();  // joins the old workers
    newRun.Stop();
    newRun.Join();
    EXPECT_EQ(newPty.ReadAvailable().find("OLD"), std::string::npos);
}

// Dialog and benchmarks wait for RunningWorkers() to reach 0: a worker that never started must
// not count.
TEST_F(PlaybackRunTest, WorkerThatCannotStartIsNotCounted) {
    AddFile(0, "N_1.raw", RecordLine("01/05/2003", "12:00:00.000", "x"));
    PlaybackRun run(nullptr, Context());
    {
        test::ThreadsCannotStart noThreads;
        EXPECT_THROW(run.StartWorker(0), std::system_error);
    }
    EXPECT_EQ(run.RunningWorkers(), 0);
    run.StartWorker(0);
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }));
    EXPECT_TRUE(events_.Sent().empty());  // no port: its one write failed
}

TEST_F(PlaybackRunTest, WorkerWithoutPortEndsAtItsFirstWrite) {
    AddFile(0, "N_1.raw", RecordLine("01/05/2003", "12:00:00.000", "x"));
    PlaybackRun run(nullptr, Context());
    run.StartWorker(0);
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }));
    EXPECT_TRUE(events_.Sent().empty());  // the write failed: nothing was sent
    EXPECT_TRUE(events_.Problems().empty());
}

// A record whose moment came before a seek never leaves after it: the worker waiting for the
// write lock with it finds, once it holds the lock, that the run was sought, and sends the
// record at the moment sought instead.
TEST_F(PlaybackRunTest, ARecordDueBeforeASeekIsNotSentAfterIt) {
    test::PseudoTerminal pty;
    AddFile(0, "S_1.raw",
            RecordLine("01/05/2003", "12:00:00.000", "before") +
                RecordLine("01/05/2003", "12:00:10.000", "sought"));
    auto port = test::OpenSerialOutput(pty.SlavePath());
    ASSERT_NE(port, nullptr);
    std::optional<WriteLock::Hold> held = lock_.TakeUnlessStopped(StopSignal());
    ASSERT_TRUE(held);
    PlaybackContext context = Context();
    context.settings.once = true;
    PlaybackRun run(std::move(port), context);
    run.StartWorker(0);
    // The first record is due at once, and its worker waits for the lock the test holds.
    ASSERT_TRUE(test::WaitUntil([&] { return lock_.Waiters() == 1; }));
    ASSERT_TRUE(playbackClock_.Seek(std::chrono::seconds(10), clock_.Now()));
    held.reset();
    EXPECT_EQ(pty.ReadExactly(7), "sought\n");
    run.Join();  // it plays once
    EXPECT_EQ(events_.Sent(), std::vector<std::string>{"sought\n"});
    EXPECT_EQ(pty.ReadAvailable(), "");
}

}  // namespace
}  // namespace sondrel

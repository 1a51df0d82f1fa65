// A plan that carries its own files: the session plays the chains that begin at the plan's keys,
// onto a port, an address taken as it is, or standard output, and tells the driver as each feed
// ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <sstream>

#include "platform/unique_fd.h"
#include "session/playback_session.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

class EndCountingEvents : public SessionEvents {
  public:
    void RecordSent(const std::string&) override {}
    void FileProblemFound(FileProblem, const std::string&) override {}
    void RunBegins() override {}
    void LineChanged(bool, const std::string&) override {}
    void FeedEnded() override {
        std::lock_guard guard(lock_);
        // Counted out before it tells: a driver woken here never sees it still running.
        runningSeen_.push_back(session_ ? session_->RunningWorkers() : -1);
    }
    void Watch(PlaybackSession& session) { session_ = &session; }
    std::vector<int> RunningSeen() const {
        std::lock_guard guard(lock_);
        return runningSeen_;
    }

  private:
    mutable std::mutex lock_;
    PlaybackSession* session_ = nullptr;
    std::vector<int> runningSeen_;
};

class PlaybackSessionChainsTest : public ::testing::Test {
  protected:
    PlaybackSessionChainsTest() {
        // Two files whose names share their chain prefix ("<dir>/GPS"): given as feeds of their
        // own, each plays alone.
        first_ =
            dir_.Write("GPS_1.raw", test::RawRecord(0, "$GPS,1") + test::RawRecord(10, "$GPS,2"))
                .string();
        second_ = dir_.Write("GPS_2.raw", test::RawRecord(0, "$GPS,3")).string();
        settings_.lockFile = dir_.Root() + "Sondrel.lock";
        settings_.portDevices[1] = pty_.SlavePath();
    }

    // Keys with a gap after each, names that are paths of their own, played once.
    PlaybackPlan Plan(const std::string& output, const std::vector<std::int32_t>& keys) const {
        PlaybackPlan plan;
        plan.files = RawFileIndex{{0, first_}, {2, second_}};
        plan.directory = "";
        for (const std::int32_t key : keys) plan.feeds.push_back({"GPS", key, {}});
        plan.output = output;
        plan.settings.once = true;
        return plan;
    }

    test::TempDir dir_;
    test::PseudoTerminal pty_;
    std::string first_;
    std::string second_;
    SiteSettings settings_;
    EndCountingEvents events_;
    SteadyPacingClock clock_;
    std::ostringstream diagnostics_;
};

TEST_F(PlaybackSessionChainsTest, PlaysEachKeysChainOnceOntoAnAddressOrAPort) {
    for (const std::string& target : {pty_.SlavePath(), std::string("COM1")}) {
        EndCountingEvents events;
        PlaybackSession session(settings_, events, clock_, diagnostics_, "tester");
        events.Watch(session);
        ASSERT_EQ(session.Start(Plan(target, {0, 2})), StartResult::kStarted) << target;
        EXPECT_EQ(session.Status().where, pty_.SlavePath());
        ASSERT_TRUE(test::WaitUntil([&] { return events.RunningSeen().size() == 2; })) << target;
        const std::vector<int> seen = events.RunningSeen();
        EXPECT_LT(seen[0], 2) << target;
        EXPECT_EQ(seen[1], 0) << target;
        // Both files once: had they been one chain, the first feed would have sent "$GPS,3" too.
        const std::string wire = pty_.ReadAvailable();
        EXPECT_EQ(wire.size(), 21u) << wire;
        for (const char* payload : {"$GPS,1\n", "$GPS,2\n", "$GPS,3\n"}) {
            EXPECT_NE(wire.find(payload), std::string::npos) << target << ": " << wire;
        }
        session.Exit();
    }
}

TEST_F(PlaybackSessionChainsTest, AnAddressThatCannotOpenIsReportedUnderItsOwnName) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_, "tester");
    const std::string missing = dir_.Root() + "no-such-device";
    EXPECT_EQ(session.Start(Plan(missing, {0})), StartResult::kPortFailed);
    EXPECT_EQ(session.Start(Plan("udp://no-port", {0})), StartResult::kPortFailed);
    const std::string told = diagnostics_.str();
    EXPECT_NE(told.find("tester: " + missing + ": "), std::string::npos) << told;
    EXPECT_NE(told.find("tester: udp://no-port: "), std::string::npos) << told;
    EXPECT_FALSE(session.Status().playing);
}

// Standard output, here a pipe put in its place for the test.
TEST_F(PlaybackSessionChainsTest, PlaysOntoStandardOutput) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const UniqueFd reader(ends[0]);
    UniqueFd writer(ends[1]);
    std::fflush(stdout);
    const UniqueFd saved(::dup(STDOUT_FILENO));
    ASSERT_TRUE(saved.Valid());
    ASSERT_EQ(::dup2(writer.Get(), STDOUT_FILENO), STDOUT_FILENO);
    struct Restore {
        int saved;
        ~Restore() { ::dup2(saved, STDOUT_FILENO); }
    } restore{saved.Get()};

    PlaybackSession session(settings_, events_, clock_, diagnostics_, "tester");
    events_.Watch(session);
    ASSERT_EQ(session.Start(Plan("-", {2})), StartResult::kStarted);
    EXPECT_EQ(session.Status().port, "standard output");
    ASSERT_TRUE(test::WaitUntil([&] { return events_.RunningSeen().size() == 1; }));
    char buffer[64];
    const ssize_t n = ::read(reader.Get(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "$GPS,3\n");
    session.Exit();
    EXPECT_FALSE(session.OutputFailed());
    EXPECT_EQ(diagnostics_.str(), "");
}

// A write to standard output that fails is told when the run ends, and counted.
TEST_F(PlaybackSessionChainsTest, AFailedWriteToStandardOutputIsToldAtTheEnd) {
    std::fflush(stdout);
    const UniqueFd saved(::dup(STDOUT_FILENO));
    ASSERT_TRUE(saved.Valid());
    // A regular file opened for reading only: every write fails (EBADF).
    const std::string file = dir_.Write("read-only", "").string();
    const UniqueFd readOnly(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.Valid());
    ASSERT_EQ(::dup2(readOnly.Get(), STDOUT_FILENO), STDOUT_FILENO);
    struct Restore {
        int saved;
        ~Restore() { ::dup2(saved, STDOUT_FILENO); }
    } restore{saved.Get()};

    PlaybackSession session(settings_, events_, clock_, diagnostics_, "tester");
    events_.Watch(session);
    ASSERT_EQ(session.Start(Plan("-", {2})), StartResult::kStarted);
    ASSERT_TRUE(test::WaitUntil([&] { return events_.RunningSeen().size() == 1; }));
    EXPECT_FALSE(session.OutputFailed());  // told when the run ends
    session.Exit();
    EXPECT_TRUE(session.OutputFailed());
    EXPECT_TRUE(diagnostics_.str().starts_with("tester: standard output: ")) << diagnostics_.str();
}

}  // namespace
}  // namespace sondrel

// Start, Stop and Exit of the playback session on real pseudo-terminals, without widgets.
#include "session/playback_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>

#include "engine/playback_clock.h"
#include "platform/unique_fd.h"
#include "session/raw_file_lookup.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

class CountingEvents : public SessionEvents {
  public:
    void RecordSent(const std::string& payload) override {
        std::lock_guard guard(lock_);
        sent_.push_back(payload);
    }
    void FileProblemFound(FileProblem, const std::string& fileName) override {
        std::lock_guard guard(lock_);
        problems_.push_back(fileName);
    }
    void LineChanged(bool, const std::string& text) override {
        std::lock_guard guard(lock_);
        lines_.push_back(text);
    }
    void RunBegins() override {
        std::lock_guard guard(lock_);
        ++runs_;
        sent_.clear();
    }
    std::vector<std::string> Sent() const {
        std::lock_guard guard(lock_);
        return sent_;
    }
    std::vector<std::string> Problems() const {
        std::lock_guard guard(lock_);
        return problems_;
    }
    int Runs() const {
        std::lock_guard guard(lock_);
        return runs_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> sent_;
    std::vector<std::string> problems_;
    std::vector<std::string> lines_;
    int runs_ = 0;
};

class PlaybackSessionTest : public ::testing::Test {
  protected:
    PlaybackSessionTest() {
        root_.Write("SondrelData/GPS_T1.raw",
                    test::RawRecord(0, "$GPS,1") + test::RawRecord(60000, "$GPS,2"));
        root_.Write("SondrelData/gyro_T1.raw",
                    test::RawRecord(0, "$HDT,1") + test::RawRecord(60000, "$HDT,2"));
        root_.Write("SondrelData/EMPTY_T1.raw", "");
        settings_.dataRoot = root_.Root();
        settings_.lockFile = root_.Root() + "Sondrel.lock";
        settings_.portDevices[1] = com1_.SlavePath();
        settings_.portDevices[2] = root_.Root() + "no-such-device";
    }

    test::TempDir root_;
    test::PseudoTerminal com1_;
    SiteSettings settings_;
    CountingEvents events_;
    SteadyPacingClock clock_;
    std::ostringstream diagnostics_;
};

// The plan of the dialog's Start for `categories` of time stamp T1 on `port`.
PlaybackPlan PlanOf(const PlaybackSession& session, const std::string& port,
                    std::vector<std::string> categories) {
    PlaybackSelection selection;
    selection.port = port;
    selection.categories = std::move(categories);
    selection.timeStamp = "T1";
    PlanRead read = session.Plan(selection);
    EXPECT_TRUE(read.plan);
    return read.plan.value_or(PlaybackPlan{});
}

TEST_F(PlaybackSessionTest, StartPlaysEveryCategoryWithAFileAndStopEndsIt) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    const Catalogue catalogue = session.LoadCatalogue();
    EXPECT_EQ(session.Files().size(), 3u);
    EXPECT_EQ(catalogue.categories.size(), 3u);

    // Letter case of the category does not matter to the look-up; a category without a file
    // of the chosen time stamp is passed over.
    const PlaybackPlan plan = PlanOf(session, "COM1", {"gps", "GYRO", "DEPTH"});
    ASSERT_EQ(session.Start(plan), StartResult::kStarted);
    EXPECT_EQ(events_.Runs(), 1);
    EXPECT_TRUE(session.Status().playing);
    EXPECT_EQ(session.Status().runningWorkers, 2);
    const std::string wire = com1_.ReadExactly(14);
    EXPECT_NE(wire.find("$GPS,1\n"), std::string::npos) << wire;
    EXPECT_NE(wire.find("$HDT,1\n"), std::string::npos) << wire;
    ASSERT_TRUE(test::WaitUntil([&] { return events_.Sent().size() == 2; }));

    session.SetPollInterval(5);
    session.Stop();
    EXPECT_EQ(session.PollInterval(), 0);
    EXPECT_FALSE(session.Status().playing);
    ASSERT_TRUE(test::WaitUntil([&] { return session.Status().runningWorkers == 0; }));
    EXPECT_EQ(session.Status().keptRuns, 1u);  // joined at the next Start or at Exit
    session.Exit();
    EXPECT_EQ(session.Status().keptRuns, 0u);
    EXPECT_TRUE(session.Files().empty());
    EXPECT_EQ(session.Start(plan), StartResult::kPortFailed);  // nothing starts after Exit
}

TEST_F(PlaybackSessionTest, PortsThatCannotOpenFailStartAndLeaveNothingPlaying) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    for (const char* port : {"COM2", "COM", "LPT1"}) {
        EXPECT_EQ(session.Start(PlanOf(session, port, {"GPS"})), StartResult::kPortFailed) << port;
        EXPECT_FALSE(session.Status().playing);
    }
    EXPECT_EQ(events_.Runs(), 0);
    // The port is exclusive: a second session (another copy of the program) cannot open it.
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GPS"})), StartResult::kStarted);
    CountingEvents otherEvents;
    PlaybackSession other(settings_, otherEvents, clock_, diagnostics_);
    EXPECT_EQ(other.Start(PlanOf(session, "COM1", {"GPS"})), StartResult::kPortFailed);
}

// Typed port text: a path plays there, named as typed; text that names no line fails Start with
// the reason, which goes to the diagnostics stream as a port's failure does.
TEST_F(PlaybackSessionTest, TypedPortTextPlaysWhereItLeadsOrFailsStartSayingWhy) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    const auto typedPlan = [&](const std::string& typed) {
        PlaybackSelection selection;
        selection.port = typed;
        selection.portSelected = false;
        selection.categories = {"GPS"};
        selection.timeStamp = "T1";
        return session.Plan(selection).plan.value();
    };
    EXPECT_EQ(session.Start(typedPlan("garbage!")), StartResult::kPortFailed);
    EXPECT_EQ(session.StartFailure().rfind("'garbage!' is not a port: type COMn", 0), 0u)
        << session.StartFailure();
    EXPECT_NE(diagnostics_.str().find("Sondrel: 'garbage!' is not a port: "), std::string::npos)
        << diagnostics_.str();
    EXPECT_FALSE(session.Status().playing);
    EXPECT_EQ(events_.Runs(), 0);

    ASSERT_EQ(session.Start(typedPlan(" " + com1_.SlavePath())), StartResult::kStarted)
        << session.StartFailure();
    EXPECT_TRUE(session.StartFailure().empty());
    EXPECT_EQ(session.Status().port, com1_.SlavePath());
    EXPECT_EQ(session.Status().where, com1_.SlavePath());
    EXPECT_EQ(com1_.ReadExactly(7), "$GPS,1\n");
}

TEST_F(PlaybackSessionTest, AStartWhilePlayingGivesUpTheOldRunFirst) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GPS"})), StartResult::kStarted);
    EXPECT_EQ(com1_.ReadExactly(7), "$GPS,1\n");
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GYRO"})), StartResult::kStarted);
    EXPECT_EQ(com1_.ReadExactly(7), "$HDT,1\n");
    EXPECT_EQ(events_.Runs(), 2);
    EXPECT_EQ(session.Status().keptRuns, 1u);  // the old run was joined before the new began
}

TEST_F(PlaybackSessionTest, FileProblemsReachTheEvents) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"EMPTY"})), StartResult::kStarted);
    ASSERT_TRUE(test::WaitUntil([&] { return !events_.Problems().empty(); }));
    EXPECT_EQ(events_.Problems(), std::vector<std::string>{"EMPTY_T1.raw"});
}

// Records of 200 bytes every 10 ms want about 20000 bytes/s. A pseudo-terminal carries whatever
// its other end reads, so the session shows what was sent and warns of nothing: the feeds keep
// up (the rule for a line that has a capacity is session/line_overload.h's).
TEST_F(PlaybackSessionTest, APseudoTerminalHasNoCapacityAndIsNeverOverloaded) {
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += test::RawRecord(i * 10, std::string(200, 'F'));
    root_.Write("SondrelData/FLOOD_T1.raw", flood);
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"FLOOD"})), StartResult::kStarted);
    SessionStatus status;
    ASSERT_TRUE(test::WaitUntil([&] {
        com1_.ReadAvailable();
        status = session.Status();
        return status.load.sentPerSecond > 960;
    }));
    EXPECT_EQ(status.capacity, std::nullopt);
    EXPECT_GT(status.load.wantedPerSecond, 960);
    EXPECT_EQ(status.overload, "");
    EXPECT_EQ(diagnostics_.str(), "");
    session.Exit();
}

// Stop ends a pause with its run, so the next Start plays.
TEST_F(PlaybackSessionTest, StopEndsAPause) {
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GPS"})), StartResult::kStarted);
    EXPECT_EQ(com1_.ReadExactly(7), "$GPS,1\n");
    session.Pause();
    ASSERT_TRUE(session.Paused());
    session.Stop();
    EXPECT_FALSE(session.Paused());
    session.Pause();  // a pause without a run is ended by the next Start
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GYRO"})), StartResult::kStarted);
    EXPECT_FALSE(session.Paused());
    EXPECT_EQ(com1_.ReadExactly(7), "$HDT,1\n");
}

// A run is sought on its timeline (from GPS's and gyro's first records to their last, 60 s):
// only while it plays paced by the recorded times; a position outside it is clamped; both feeds
// go to the records at the moment sought, and the clock stands there.
TEST_F(PlaybackSessionTest, SeekMovesEveryFeedOnTheRunsTimeline) {
    using namespace std::chrono_literals;
    PlaybackSession session(settings_, events_, clock_, diagnostics_);
    session.LoadCatalogue();
    EXPECT_FALSE(session.CanSeek());  // idle
    EXPECT_FALSE(session.Seek(1s));
    EXPECT_FALSE(session.Position());
    ASSERT_EQ(session.Start(PlanOf(session, "COM1", {"GPS", "GYRO"})), StartResult::kStarted);
    const std::string first = com1_.ReadExactly(14);
    EXPECT_NE(first.find("$GPS,1\n"), std::string::npos) << first;
    ASSERT_TRUE(session.CanSeek());
    const auto timeline = session.Timeline();
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->length, 60s);
    EXPECT_LT(*session.Position(), 10s);

    session.Pause();
    ASSERT_TRUE(session.Seek(2h));  // clamped to the end: the last records, held by the pause
    EXPECT_EQ(*session.Position(), 60s);
    EXPECT_EQ(session.Status().position, std::optional(std::chrono::microseconds(60s)));
    session.Resume();
    // Each feed's last record, then its first again at once: the chain comes round.
    const std::string last = com1_.ReadExactly(28);
    for (const char* record : {"$GPS,2\n", "$HDT,2\n", "$GPS,1\n", "$HDT,1\n"}) {
        EXPECT_NE(last.find(record), std::string::npos) << record << " in " << last;
    }
    EXPECT_LT(last.find("$GPS,2\n"), last.find("$GPS,1\n")) << last;
    EXPECT_LT(*session.Position(), 10s);  // the position comes round with the chains

    session.SetPollInterval(2);
    EXPECT_FALSE(session.CanSeek());
    session.SetPollInterval(0);
    ASSERT_TRUE(session.SetSpeed(PlaybackClock::kMaxSpeed));
    EXPECT_TRUE(session.CanSeek());  // at max the clock follows the slowest feed
    EXPECT_TRUE(session.Seek(0s));
    session.Stop();
    EXPECT_FALSE(session.CanSeek());
    EXPECT_FALSE(session.Timeline());
}

// Tells, as each feed ends, whether the session's file index was still there.
class IndexWatchingEvents : public CountingEvents {
  public:
    void Watch(const PlaybackSession& session) { session_ = &session; }
    void FeedEnded() override {
        if (session_ != nullptr && session_->Files().empty()) endedWithoutIndex_.fetch_add(1);
    }
    int EndedWithoutIndex() const { return endedWithoutIndex_.load(); }

  private:
    const PlaybackSession* session_ = nullptr;
    std::atomic<int> endedWithoutIndex_{0};
};

// Exit empties the file index only once every worker has ended: five feeds that go from one
// one-record file to the next as fast as they can, all the while looking their next file up in
// the index, each end while it is still there, and none finds a file gone.
TEST_F(PlaybackSessionTest, ExitEmptiesTheFileIndexOnlyAfterEveryWorkerHasEnded) {
    const std::vector<std::string> categories = {"A", "B", "C", "D", "E"};
    for (const std::string& category : categories) {
        for (int file = 0; file < 40; ++file) {
            root_.Write("SondrelData/" + category + "_T1" + std::to_string(100 + file) + ".raw",
                        test::RawRecord(0, "$" + category));
        }
    }
    // Datagrams nobody reads: a send never waits, so the workers keep turning their chains.
    const UniqueFd receiver(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(receiver.Valid());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(receiver.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(receiver.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);

    IndexWatchingEvents events;
    PlaybackSession session(settings_, events, clock_, diagnostics_);
    events.Watch(session);
    session.LoadCatalogue();
    PlaybackPlan plan;
    for (const std::string& category : categories) {
        const auto key = FindRawFileKey(session.Files(), category + "_T1100.raw");
        ASSERT_TRUE(key);
        plan.feeds.push_back({category, *key, {}});
    }
    plan.output = "udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    plan.settings.speed = PlaybackClock::kMaxSpeed;
    ASSERT_EQ(session.Start(plan), StartResult::kStarted);
    // Every feed is well into its chain, past its first file.
    ASSERT_TRUE(test::WaitUntil([&] { return events.Sent().size() > 500; }));
    session.Exit();
    EXPECT_TRUE(session.Files().empty());
    EXPECT_EQ(events.EndedWithoutIndex(), 0);
    EXPECT_EQ(events.Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace sondrel

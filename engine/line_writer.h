// A line's writer: how records reach a line without a feed ever waiting for it.
//
// Each line of a run has one. A feed hands it each record at the record's moment (Take). When
// the line is idle (nothing queued, nothing being written) the feed writes the record itself,
// under the line's locks, as far as the line takes it without waiting (Output::TrySend): a line
// that keeps up costs its feeds one write and no hand-over to another thread. What the line does
// not take at once waits in the line's queue, and the writer's own thread writes it, waiting for
// the line as long as it takes (flow control, a reader that stopped) but never past the run's
// stop. Records keep the order they were handed in, on every line.
//
// So a line held up holds up only itself: its feeds, their copies on other lines and the other
// lines go on at the run's clock.
//
// The backlog. A line that cannot keep up keeps at most `backlog` of records waiting, measured on
// their moments against the newest record handed (so a pause of the run drops nothing): within
// it nothing is lost and a short stall delivers every record late; an older record is dropped for
// this line only, counted against its feed (FeedStatus::droppedOnLine). A record the line has
// begun is always finished.
//
// Max speed, where every record is due at once, runs as fast as the lines take the records: a
// feed whose record had to queue waits until its line has taken it, so feeds stay in step with
// what their lines really carry. It waits at most `backlog`: a line that takes nothing for that
// long is left behind (its feeds wait for it no more, and it keeps at most kMaxSpeedQueueBytes,
// dropping its oldest) until it has taken everything waiting again.
//
// What is told (LineEvents): a line whose oldest waiting record is more than a second old, once,
// naming the record's feed (Behind); that it drops records (Dropping, with the count) when it
// begins and once a minute while it lasts; and, once it has taken everything waiting again,
// TakingAgain with the count dropped meanwhile.
//
// A record handed before a seek of the run's clock and not written by then is not written: the
// writer compares the clock's gathering with the record's under the line's locks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/feed_status.h"
#include "engine/outputs/output.h"
#include "engine/pacing_clock.h"
#include "engine/playback_clock.h"
#include "platform/stop_signal.h"
#include "platform/write_lock.h"

namespace sondrel {

inline constexpr std::chrono::milliseconds kDefaultLineBacklog{10'000};

class LineWriter {
  public:
    using Clock = std::chrono::steady_clock;

    // What a line left behind at max speed keeps waiting at most.
    static constexpr std::size_t kMaxSpeedQueueBytes = 256 * 1024;
    // A line whose oldest record waits this long is told to be behind.
    static constexpr Clock::duration kBehindTold = std::chrono::seconds(1);
    // A feed that finds another feed writing to the line waits this long for its turn before it
    // queues its record: that write never waits for the line, so the turn comes within
    // microseconds, and taking it costs less than a hand-over to the writer's thread.
    static constexpr Clock::duration kFeedTurn = std::chrono::milliseconds(2);
    // While a line drops records, the count is told this often.
    static constexpr Clock::duration kDropCountEvery = std::chrono::minutes(1);

    // What a feed hands the line: one record, or several joined (`ends`: where each ends).
    struct Record {
        std::string_view bytes;
        const std::vector<std::size_t>* ends = nullptr;
        std::size_t records = 1;
        Clock::time_point due;
        bool paced = true;            // false: at max speed, due at once
        bool keepsMoment = false;     // due now or later, not long overdue (WriteLock's gate)
        std::uint64_t gathering = 0;  // of the run's clock, when the feed handed it
        FeedStatusBoard::Slot* feed = nullptr;  // what a drop is counted against
        std::size_t lineOfFeed = 0;             // which of the feed's lines this is
        const std::string* category = nullptr;  // the feed's, for messages
    };

    // How a hand-over ended.
    struct Handed {
        enum class Result {
            kWritten,   // the line took it at once (`began`: when its write began)
            kQueued,    // it waits in the line's queue; the feed goes on
            kLineDown,  // the line is down: dropped, as a record due while it is down is
            kSought,    // the run was sought after the record's moment: not written
            kStopped,   // the run stopped, or the line takes nothing more for good
        };
        Result result;
        Clock::time_point began{};
    };

    // Starts the writer's thread on `output` (not owned; it outlives the writer), whose writes
    // take `locks` in order. `events` (may be null) hears what is told about the line.
    LineWriter(Output& output, std::vector<WriteLock*> locks, LineEvents* events,
               PacingClock& clock, const PlaybackClock& playbackClock, const StopSignal& stop,
               Clock::duration backlog);
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;
    ~LineWriter();  // Stop, then joins the thread

    Handed Take(const Record& record);

    // Waits until everything handed so far is written or dropped, or the run stops. A feed that
    // ends waits so, so the last records of a run played once leave before the run reads as
    // ended.
    void Drain();

    // Ends the thread's waits; a write held up by flow control ends when the run's stop signal
    // is raised or the output is closed.
    void Stop();
    void Join();

  private:
    // A record in the queue: its own copy of the bytes. `finish`: no bytes, but the rest the
    // output kept of a record it began (Output::FinishHeld).
    struct Queued {
        std::string bytes;
        std::vector<std::size_t> ends;  // empty: one record
        std::size_t records = 1;
        Clock::time_point due;
        bool paced = true;
        std::uint64_t gathering = 0;
        FeedStatusBoard::Slot* feed = nullptr;
        std::size_t lineOfFeed = 0;
        std::string category;
        bool finish = false;
        std::uint64_t ticket = 0;  // the hand-over's number, in the order handed
    };
    // What is to be told, worked out under lock_ and told after it is let go.
    struct News {
        std::string behindCategory;  // empty: nothing
        Clock::duration behindBy{};
        std::uint64_t dropping = 0;  // 0: nothing
        bool again = false;
        std::uint64_t againDropped = 0;
    };

    // The feed writes `record` itself, as far as the line takes it now; lock_ held on entry and
    // on return, let go meanwhile.
    Handed WriteNow(const Record& record, std::uint64_t ticket, std::unique_lock<std::mutex>& held);
    // At max speed: waits until the record of `ticket` is written or dropped, at most the
    // backlog (then the line is left behind); lock_ held.
    void WaitTaken(std::uint64_t ticket, std::unique_lock<std::mutex>& held);
    // The thread: writes what is queued, in order.
    void Run();
    // Takes the line's locks and writes `entry` under them; kStopped when the run stopped first.
    SendResult WriteQueued(Queued& entry);
    // Queues what TrySend left of `record`; lock_ held.
    void QueueRest(const Record& record, const Attempt& attempt, std::uint64_t ticket);
    void DropOlderThanBacklog();                         // lock_ held
    void CountDropped(const Queued& entry);              // lock_ held
    void LookBehind(Clock::time_point now, News& news);  // lock_ held
    void Tell(const News& news);

    Output& output_;
    const std::vector<WriteLock*> locks_;
    LineEvents* const events_;
    PacingClock& clock_;
    const PlaybackClock& playbackClock_;
    const StopSignal& stop_;
    const Clock::duration backlog_;

    std::mutex lock_;
    std::condition_variable work_;  // a record queued, the line idle again, or Stop
    std::condition_variable idle_;  // nothing queued and nothing being written, or Stop
    std::condition_variable done_;  // an entry was written or dropped, or Stop
    std::condition_variable turn_;  // a feed's own write ended, or Stop
    std::deque<Queued> queue_;
    std::size_t queuedBytes_ = 0;
    bool stopped_ = false;
    bool feedWriting_ = false;        // a feed writes to the line itself
    bool threadWriting_ = false;      // the writer's thread writes `writingDue_`'s record
    Clock::time_point writingDue_{};  // of the record the thread writes
    std::string writingCategory_;
    Clock::time_point newestDue_{};  // of the paced records handed so far
    std::uint64_t handed_ = 0;       // hand-overs so far (the last ticket given)
    std::uint64_t taken_ = 0;        // the ticket of the entry written or dropped last
    bool leftBehind_ = false;        // at max speed its feeds wait for it no more
    bool behindTold_ = false;
    bool dropping_ = false;      // dropped records since it last took everything
    std::uint64_t dropped_ = 0;  // how many
    Clock::time_point droppedTold_{};

    std::jthread thread_;
};

}  // namespace sondrel

// The run's one playback clock: feeds with different gaps, recorded from the same moment, stay
// in step through changes of speed and pauses that come at any point of their waits. Each record
// must leave exactly when the clock reaches its recorded moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/playback_run.h"
#include "tests/engine/playback_fakes.h"
#include "tests/engine/stepped_clock.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/serial_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What left, and when on the stepped clock.
class TimedEvents : public PlaybackEvents {
  public:
    explicit TimedEvents(PacingClock& clock) : clock_(clock) {}
    void RecordSent(const std::string& payload) override {
        const auto at = clock_.Now();
        std::lock_guard guard(lock_);
        sent_.push_back({payload, at});
    }
    void FileProblemFound(FileProblem, const std::string&) override {}

    struct Sent {
        std::string payload;
        Clock::time_point at;
    };
    std::vector<Sent> All() const {
        std::lock_guard guard(lock_);
        return sent_;
    }

  private:
    PacingClock& clock_;
    mutable std::mutex lock_;
    std::vector<Sent> sent_;
};

// A change of the run's clock at a moment after the start.
struct Step {
    std::chrono::milliseconds at;
    double speed;                           // the speed from then on
    std::chrono::milliseconds pause = 0ms;  // a pause of this length begins then
};

// Where the recorded moment `recordedMs` falls after the start, as the steps move the clock from
// `speed`: the clock stands still in a pause and runs at the speed of the time.
Clock::duration ExpectedAt(long long recordedMs, double speed, const std::vector<Step>& steps) {
    const auto ms = [](auto count) { return static_cast<double>(count); };
    const double recorded = ms(recordedMs);
    double wall = 0;      // ms since the start
    double position = 0;  // recorded ms the clock stands at then
    for (const Step& step : steps) {
        const double reached = position + (ms(step.at.count()) - wall) * speed;
        if (recorded <= reached) break;
        position = reached;
        wall = ms(step.at.count() + step.pause.count());
        speed = step.speed;
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(wall + (recorded - position) / speed));
}

// Two feeds from the same moment, A at 1 Hz and B at 5 Hz, played for `lengthMs` of wall time.
class TwoFeeds {
  public:
    static constexpr long long kRecordedMs = 60000;  // more than any case plays

    // A's recording may end sooner than B's, at `aLastMs`.
    explicit TwoFeeds(std::chrono::milliseconds length, long long aLastMs = kRecordedMs)
        : clock_(2, length) {
        std::string a;
        std::string b;
        for (long long ms = 0; ms <= kRecordedMs; ms += 200) {
            if (ms % 1000 == 0 && ms <= aLastMs) a += test::RawRecord(ms, "A" + std::to_string(ms));
            b += test::RawRecord(ms, "B" + std::to_string(ms));
        }
        files_.insert_or_assign(0, "A_1.raw");
        files_.insert_or_assign(1, "B_1.raw");
        dir_.Write("SondrelData/A_1.raw", a);
        dir_.Write("SondrelData/B_1.raw", b);
    }

    PlaybackClock& Playback() { return playback_; }
    test::SteppedClock& Clock() { return clock_; }

    // Plays until both feeds are parked at the end; what left, in order.
    std::vector<TimedEvents::Sent> Play() {
        auto port = test::OpenSerialOutput(pty_.SlavePath());
        EXPECT_NE(port, nullptr);
        run_ = std::make_unique<PlaybackRun>(
            std::move(port), PlaybackContext{files_, dir_.Root() + "SondrelData/", poll_, events_,
                                             lock_, clock_, playback_});
        run_->StartWorkers({{0}, {1}});
        EXPECT_TRUE(test::WaitUntil([&] { return clock_.AllParked(); }));
        run_->Stop();
        run_->Join();
        wire_ = pty_.ReadAvailable();
        return events_.All();
    }
    const std::string& Wire() const { return wire_; }

  private:
    test::TempDir dir_;
    test::PseudoTerminal pty_;
    RawFileIndex files_;
    std::atomic<std::int32_t> poll_{0};
    test::SteppedClock clock_;
    TimedEvents events_{clock_};
    WriteLock lock_{(dir_.Path() / "Sondrel.lock").string()};
    PlaybackClock playback_;
    std::string wire_;
    std::unique_ptr<PlaybackRun> run_;
};

// Every record of both feeds whose moment comes by `length` left once, in recorded order, at
// that moment: the feeds are in step, nothing was skipped, sent twice or sent in a burst.
void ExpectInStep(const std::vector<TimedEvents::Sent>& sent, Clock::time_point start,
                  std::chrono::milliseconds length, double speed, const std::vector<Step>& steps) {
    std::map<char, long long> next = {{'A', 0}, {'B', 0}};
    for (const auto& record : sent) {
        const char feed = record.payload.at(0);
        const long long ms = std::stoll(record.payload.substr(1));
        SCOPED_TRACE(record.payload);
        EXPECT_EQ(ms, next[feed]);  // in order, none skipped, none twice
        next[feed] = ms + (feed == 'A' ? 1000 : 200);
        const auto expected = ExpectedAt(ms, speed, steps);
        EXPECT_LE(std::chrono::abs(record.at - start - expected), 1us)
            << "left " << std::chrono::duration<double, std::milli>(record.at - start).count()
            << " ms after the start, due at "
            << std::chrono::duration<double, std::milli>(expected).count();
    }
    // And none whose moment came is missing.
    for (const auto& [feed, ms] : next) {
        SCOPED_TRACE(feed);
        EXPECT_GT(ExpectedAt(ms, speed, steps), length);
    }
}

TEST(PlaybackClock, ASpeedChangeKeepsTheFeedsInStep) {
    const struct {
        const char* what;
        double from;
        std::vector<Step> steps;
    } cases[] = {
        {"faster before any wait", 1.0, {{0ms, 10.0}}},
        {"faster inside both waits", 1.0, {{300ms, 10.0}}},
        {"faster at B's moment inside A's wait", 1.0, {{400ms, 10.0}}},
        {"faster at the moment of both", 1.0, {{1000ms, 10.0}}},
        {"just before the moment of both", 1.0, {{999ms, 10.0}}},
        {"slowest to 20x inside a wait", 0.1, {{2500ms, 20.0}}},
        {"fastest to slowest", 100.0, {{15ms, 0.1}}},
        {"slower, then faster again", 2.0, {{700ms, 0.5}, {2900ms, 20.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr auto kLength = 5000ms;
        TwoFeeds feeds(kLength);
        ASSERT_TRUE(feeds.Playback().SetSpeed(c.from, {}));
        for (const Step& step : c.steps) {
            feeds.Clock().At(step.at, [&feeds, step](Clock::time_point now) {
                feeds.Playback().SetSpeed(step.speed, now);
            });
        }
        const auto sent = feeds.Play();
        ASSERT_FALSE(sent.empty());
        ExpectInStep(sent, feeds.Clock().Start(), kLength, c.from, c.steps);
    }
}

TEST(PlaybackClock, APauseAndASpeedChangeKeepTheFeedsInStep) {
    const struct {
        const char* what;
        double from;
        std::vector<Step> steps;
    } cases[] = {
        {"a pause inside both waits", 1.0, {{300ms, 1.0, 1500ms}}},
        {"a pause, then faster", 1.0, {{1300ms, 1.0, 700ms}, {2500ms, 4.0}}},
        {"faster with the pause's end", 1.0, {{500ms, 4.0, 1100ms}}},
        {"slower, then a pause", 2.0, {{100ms, 0.5}, {1750ms, 0.5, 2000ms}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr auto kLength = 6000ms;
        TwoFeeds feeds(kLength);
        ASSERT_TRUE(feeds.Playback().SetSpeed(c.from, {}));
        for (const Step& step : c.steps) {
            feeds.Clock().At(step.at, [&feeds, step](Clock::time_point now) {
                PlaybackClock& playback = feeds.Playback();
                if (step.pause > 0ms) {
                    // The whole pause at once: nothing runs meanwhile on the stepped clock.
                    playback.Pause(now);
                    playback.SetSpeed(step.speed, now);
                    playback.Resume(now + step.pause);
                } else {
                    playback.SetSpeed(step.speed, now);
                }
            });
        }
        const auto sent = feeds.Play();
        ASSERT_FALSE(sent.empty());
        ExpectInStep(sent, feeds.Clock().Start(), kLength, c.from, c.steps);
    }
}

// A seek, a pause and a change of speed at one moment of the run, in that order.
struct Jump {
    std::chrono::milliseconds at;
    std::optional<std::chrono::milliseconds> seekTo;  // the clock's position sought
    double speed;                                     // from then on
    std::chrono::milliseconds pause = 0ms;            // a pause of this length begins then
};

// What each feed sends and when, as the jumps move the clock: between two jumps the clock runs
// on at its speed (stands in a pause); after a seek each feed goes on from its first record at
// or after the moment sought, or from its beginning at once when it has none (and keeps that
// offset); a record leaves when the clock reaches it, and one due at a jump's moment after the
// jump. Feed A every 1000 ms up to `aLastMs`, feed B every 200 ms, both from 0.
std::vector<std::pair<std::string, Clock::duration>> ExpectedSends(double speed,
                                                                   const std::vector<Jump>& jumps,
                                                                   std::chrono::milliseconds length,
                                                                   long long aLastMs) {
    struct Feed {
        char name;
        long long period;
        long long last;
        long long next = 0;
        double shift = 0;  // the clock's position at which record 0 would be due
    };
    std::vector<Feed> feeds = {{'A', 1000, aLastMs}, {'B', 200, TwoFeeds::kRecordedMs}};
    std::vector<std::pair<std::string, Clock::duration>> sends;
    double wall = 0;      // ms since the start, where the current stretch begins
    double position = 0;  // the clock's position then
    const auto emit = [&](double until, bool toTheEnd) {
        for (Feed& feed : feeds) {
            for (; feed.next <= feed.last; feed.next += feed.period) {
                const double due = static_cast<double>(feed.next) + feed.shift;
                const double at = wall + std::max(0.0, due - position) / speed;
                if (at > until || (!toTheEnd && at >= until)) break;
                sends.emplace_back(feed.name + std::to_string(feed.next) + "\n",
                                   std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double, std::milli>(at)));
            }
        }
    };
    for (const Jump& jump : jumps) {
        const double at = static_cast<double>(jump.at.count());
        emit(at, false);
        position += (at - wall) * speed;
        wall = at + static_cast<double>(jump.pause.count());
        if (jump.seekTo) {
            position = static_cast<double>(jump.seekTo->count());
            const auto sought = static_cast<long long>(position);
            for (Feed& feed : feeds) {
                feed.next = (sought + feed.period - 1) / feed.period * feed.period;
                feed.shift = 0;
                if (feed.next > feed.last) {  // none at or after it: from the beginning, at once
                    feed.next = 0;
                    feed.shift = position;
                }
            }
        }
        speed = jump.speed;
    }
    emit(static_cast<double>(length.count()), true);
    std::sort(sends.begin(), sends.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    return sends;
}

TEST(PlaybackClock, ASeekTakesEveryFeedToTheMomentSoughtInStep) {
    const struct {
        const char* what;
        double from;
        std::vector<Jump> jumps;
        long long aLastMs = TwoFeeds::kRecordedMs;
    } cases[] = {
        {"forwards onto a record of both", 1.0, {{2500ms, 10000ms, 1.0}}},
        {"forwards between records", 1.0, {{2500ms, 10100ms, 1.0}}},
        {"backwards", 1.0, {{2500ms, 1000ms, 1.0}, {3100ms, 500ms, 1.0}}},
        {"to the very start", 2.0, {{1300ms, 0ms, 2.0}}},
        {"inside a wait at another speed", 0.5, {{1700ms, 20300ms, 4.0}}},
        {"while paused", 1.0, {{1200ms, 30000ms, 1.0, 900ms}}},
        {"pause, seek and speed in one run",
         1.0,
         {{700ms, std::nullopt, 1.0, 400ms},
          {1500ms, 42000ms, 3.0},
          {2300ms, std::nullopt, 0.5},
          {3000ms, 5000ms, 1.0, 300ms}}},
        {"past the end of A's chain: A from its beginning, at once",
         1.0,
         {{1500ms, 10200ms, 1.0}},
         5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr auto kLength = 5000ms;
        TwoFeeds feeds(kLength, c.aLastMs);
        ASSERT_TRUE(feeds.Playback().SetSpeed(c.from, {}));
        for (const Jump& jump : c.jumps) {
            feeds.Clock().At(jump.at, [&feeds, jump](Clock::time_point now) {
                PlaybackClock& playback = feeds.Playback();
                if (jump.seekTo) {
                    EXPECT_TRUE(playback.Seek(*jump.seekTo, now));
                }
                if (jump.pause > 0ms) playback.Pause(now);
                playback.SetSpeed(jump.speed, now);
                if (jump.pause > 0ms) playback.Resume(now + jump.pause);
            });
        }
        const auto sent = feeds.Play();
        std::vector<std::pair<std::string, Clock::duration>> left;
        for (const auto& record : sent)
            left.emplace_back(record.payload, record.at - feeds.Clock().Start());
        std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        const auto expected = ExpectedSends(c.from, c.jumps, kLength, c.aLastMs);
        ASSERT_EQ(left.size(), expected.size());
        for (std::size_t i = 0; i < left.size(); ++i) {
            SCOPED_TRACE(expected[i].first);
            EXPECT_EQ(left[i].first, expected[i].first);
            EXPECT_LE(std::chrono::abs(left[i].second - expected[i].second), 1us)
                << "left " << std::chrono::duration<double, std::milli>(left[i].second).count()
                << " ms after the start, due at "
                << std::chrono::duration<double, std::milli>(expected[i].second).count();
        }
    }
}

// No seek without a timeline to seek on (before the feeds have gathered); at max speed the clock
// is sought as at any other.
TEST(PlaybackClock, RefusesASeekBeforeTheStartGatheringOnly) {
    PlaybackClock clock;
    const Clock::time_point now{};
    clock.Restart(now);
    EXPECT_FALSE(clock.Seek(1s, now));
    test::SteppedClock pacing(0, 1s);
    {
        auto seats = clock.TakeSeats(1, pacing);
        EXPECT_EQ(seats.front().Arrive(seats.front().JoinedAt(), {}),
                  PlaybackClock::Arrived::kCounted);
    }
    ASSERT_TRUE(clock.GetTimeline());
    EXPECT_TRUE(clock.Seek(1s, now));
    EXPECT_EQ(clock.Position(now), 1s);
    ASSERT_TRUE(clock.SetSpeed(PlaybackClock::kMaxSpeed, now));
    EXPECT_TRUE(clock.Seek(2s, now));
    EXPECT_EQ(clock.Position(now), 2s);
}

// A pause counts from the moment it began, however long the start's gathering took: a feed paced
// by a poll interval shifts its schedule by the whole pause.
TEST(PlaybackClock, APauseThroughTheGatheringCountsWhole) {
    PlaybackClock clock;
    test::FakeClock pacing(0);
    const Clock::time_point start = pacing.Start();
    clock.Restart(start);
    auto seats = clock.TakeSeats(1, pacing);
    clock.Pause(start + 1s);
    pacing.AdvanceTo(start + 5s);
    ASSERT_EQ(seats.front().Arrive(seats.front().JoinedAt(), {}), PlaybackClock::Arrived::kCounted);
    seats.front().Ready();
    EXPECT_EQ(clock.PausedTotal(start + 8s), 7s);
    clock.Resume(start + 9s);
    EXPECT_EQ(clock.PausedTotal(start + 20s), 8s);
    EXPECT_EQ(clock.Position(start + 9s), 0s);
    EXPECT_EQ(clock.Position(start + 12s), 3s);
}

// A feed whose thread wakes late from the gathering still stands where the gathering left the
// clock: its first record leaves late, and its later ones keep to the run's clock instead of
// carrying that lateness along. A feed that joins a running clock stands where the clock is.
TEST(PlaybackClock, AFeedWokenLateFromTheGatheringStandsWhereItLeftTheClock) {
    PlaybackClock clock;
    test::FakeClock pacing(0);
    const Clock::time_point start = pacing.Start();
    clock.Restart(start);
    auto seats = clock.TakeSeats(2, pacing);
    for (auto& seat : seats) {
        ASSERT_EQ(seat.Arrive(seat.JoinedAt(), {}), PlaybackClock::Arrived::kCounted);
    }
    EXPECT_EQ(seats[0].Placed({}, start), 0s);
    EXPECT_EQ(seats[1].Placed({}, start + 40ms), 0s);  // woke late
    PlaybackClock::Arrival found;
    found.foundMs = 3000;  // a record 3 s into the timeline (its origin is 0 here)
    EXPECT_EQ(seats[1].Placed(found, start + 40ms), 3s);
    for (auto& seat : seats) seat.Ready();

    auto late = clock.TakeSeats(1, pacing);  // no gathering is on: it joins the running clock
    EXPECT_EQ(late.front().Arrive(late.front().JoinedAt(), {}), PlaybackClock::Arrived::kLate);
    EXPECT_EQ(late.front().Placed({}, start + 40ms), 40ms);
}

}  // namespace
}  // namespace sondrel

namespace sondrel {
namespace {

constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;
constexpr std::int64_t kHour = 60LL * 60 * 1000;
constexpr std::int64_t kMinute = 60LL * 1000;

// The recorded moment (as RecordedMs counts it) of a date and time of day.
std::int64_t Moment(int year, unsigned month, unsigned day, std::int64_t timeOfDayMs) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(month),
                              std::chrono::day(day)};
    return sys_days(date).time_since_epoch().count() * kDay + timeOfDayMs;
}

// A record whose date does not scan counts from its day of the year.
std::int64_t Undated(int dayOfYear, std::int64_t timeOfDayMs) {
    return dayOfYear * kDay + timeOfDayMs;
}

// What a feed brings to the start's gathering with a start time: its found record, the start
// time on that record's day (as the worker works it out) and its chain's span.
PlaybackClock::Arrival StartArrival(std::int64_t startAtMs, std::int64_t foundMs,
                                    std::int64_t chainFirstMs, std::int64_t chainLastMs) {
    PlaybackClock::Arrival arrival;
    arrival.foundMs = foundMs;
    arrival.startTimeMs = foundMs - ((foundMs - startAtMs) % kDay + kDay) % kDay;
    arrival.chainFirstMs = chainFirstMs;
    arrival.chainLastMs = chainLastMs;
    return arrival;
}

// Each feed is placed by its own found record, at its recorded distance from the start time on
// that record's own day, and never further than one capped wait: a gap after the start time,
// recordings of consecutive dates, a date that does not scan, midnight and the new year.
TEST(PlaybackClock, AStartTimePlacesEachFeedWithinOneCappedWait) {
    const std::int64_t jan5 = Moment(2003, 1, 5, 0);
    const std::int64_t jan6 = Moment(2003, 1, 6, 0);
    const struct {
        const char* what;
        std::int64_t startAt;  // time of day
        std::vector<PlaybackClock::Arrival> feeds;
        std::vector<std::chrono::milliseconds> placed;  // from where the clock starts
        std::int64_t clockAtMs;                         // the recorded moment the clock starts at
    } cases[] = {
        {"a 20-minute gap after the start time: one capped wait",
         8 * kHour + kMinute,
         {StartArrival(8 * kHour + kMinute, jan5 + 8 * kHour + 20 * kMinute, jan5 + 7 * kHour,
                       jan5 + 9 * kHour)},
         {300s},
         jan5 + 8 * kHour + kMinute},
        {"two feeds of consecutive dates: each by its own day",
         8 * kHour + 5 * kMinute,
         {StartArrival(8 * kHour + 5 * kMinute, jan5 + 8 * kHour + 5 * kMinute + 500,
                       jan5 + 8 * kHour, jan5 + 9 * kHour),
          StartArrival(8 * kHour + 5 * kMinute, jan6 + 8 * kHour + 5 * kMinute + 2000,
                       jan6 + 8 * kHour, jan6 + 9 * kHour)},
         {500ms, 2s},
         jan5 + 8 * kHour + 5 * kMinute},
        {"a feed whose dates do not scan beside a well-dated one: neither far out",
         8 * kHour,
         {StartArrival(8 * kHour, Undated(5, 8 * kHour + 3000), Undated(5, 7 * kHour),
                       Undated(5, 9 * kHour)),
          StartArrival(8 * kHour, jan5 + 8 * kHour + 1000, jan5 + 7 * kHour, jan5 + 9 * kHour)},
         {3s, 1s},
         jan5 + 8 * kHour},
        {"across midnight",
         23 * kHour + 59 * kMinute,
         {StartArrival(23 * kHour + 59 * kMinute, jan6 + 30 * 1000, jan5 + 23 * kHour,
                       jan6 + kHour)},
         {90s},
         jan5 + 23 * kHour + 59 * kMinute},
        {"across the new year, beyond the cap",
         23 * kHour + 59 * kMinute,
         {StartArrival(23 * kHour + 59 * kMinute, Moment(2004, 1, 1, 10 * kMinute),
                       Moment(2003, 12, 31, 23 * kHour), Moment(2004, 1, 1, kHour)),
          StartArrival(23 * kHour + 59 * kMinute, Moment(2003, 12, 31, 23 * kHour + 59 * kMinute),
                       Moment(2003, 12, 31, 22 * kHour), Moment(2004, 1, 1, kHour))},
         {300s, 0s},
         Moment(2003, 12, 31, 23 * kHour + 59 * kMinute)},
        {"a start time before every recording: the clock moves on to the first record",
         6 * kHour,
         {StartArrival(6 * kHour, jan5 + 7 * kHour, jan5 + 7 * kHour, jan5 + 9 * kHour),
          StartArrival(6 * kHour, jan5 + 7 * kHour + 4000, jan5 + 7 * kHour + 4000,
                       jan5 + 9 * kHour)},
         {0s, 4s},
         jan5 + 7 * kHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaybackClock clock;
        test::FakeClock pacing(0);
        const Clock::time_point start = pacing.Start();
        clock.Restart(start);
        auto seats = clock.TakeSeats(c.feeds.size(), pacing);
        for (std::size_t i = 0; i < seats.size(); ++i) {
            ASSERT_EQ(seats[i].Arrive(seats[i].JoinedAt(), c.feeds[i]),
                      PlaybackClock::Arrived::kCounted);
        }
        const auto timeline = clock.GetTimeline();
        ASSERT_TRUE(timeline);
        const PlaybackClock::Recorded at = clock.Position(start);
        EXPECT_EQ(
            timeline->originMs + std::chrono::duration_cast<std::chrono::milliseconds>(at).count(),
            c.clockAtMs);
        // The timeline spans the dated recordings only: no 33 years of slider.
        EXPECT_LE(timeline->length, std::chrono::hours(48));
        for (std::size_t i = 0; i < seats.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seats[i].Placed(c.feeds[i], start) - at, c.placed[i]);
        }
    }
}

// A seek places each feed's found record at its distance from the moment sought, capped alike:
// a feed whose next record is a day later waits one capped wait, not a day.
TEST(PlaybackClock, ASeekPlacesEachFeedWithinOneCappedWait) {
    PlaybackClock clock;
    test::FakeClock pacing(0);
    const Clock::time_point start = pacing.Start();
    clock.Restart(start);
    auto seats = clock.TakeSeats(2, pacing);
    PlaybackClock::Arrival first;
    first.chainFirstMs = 1000LL * kDay;
    first.chainLastMs = 1002LL * kDay;
    for (auto& seat : seats)
        ASSERT_EQ(seat.Arrive(seat.JoinedAt(), first), PlaybackClock::Arrived::kCounted);
    for (auto& seat : seats) seat.Ready();
    ASSERT_TRUE(clock.Seek(std::chrono::hours(10), start));
    const auto sought = clock.LatestSeek();
    ASSERT_TRUE(sought.recordedMs);
    PlaybackClock::Arrival near;
    near.foundMs = *sought.recordedMs + 2500;
    PlaybackClock::Arrival nextDay;
    nextDay.foundMs = *sought.recordedMs + kDay;
    EXPECT_EQ(seats[0].Arrive(sought.gathering, near), PlaybackClock::Arrived::kCounted);
    EXPECT_EQ(seats[1].Arrive(sought.gathering, nextDay), PlaybackClock::Arrived::kCounted);
    EXPECT_EQ(seats[0].Placed(near, start) - std::chrono::hours(10), 2500ms);
    EXPECT_EQ(seats[1].Placed(nextDay, start) - std::chrono::hours(10),
              PlaybackClock::kPlacementCap);
}

// The clock starts when the last feed the gathering counted is ready to send its first record,
// not when the last one arrived: the time a feed takes to open its file and read its record
// does not come out of the first gap. A feed that ends before it is ready holds nothing up.
TEST(PlaybackClock, TheClockStartsWhenEveryFeedIsReady) {
    PlaybackClock clock;
    test::FakeClock pacing(0);
    const Clock::time_point start = pacing.Start();
    clock.Restart(start);
    auto seats = clock.TakeSeats(3, pacing);
    for (auto& seat : seats)
        ASSERT_EQ(seat.Arrive(seat.JoinedAt(), {}), PlaybackClock::Arrived::kCounted);
    pacing.AdvanceTo(start + 30ms);
    seats[0].Ready();
    EXPECT_FALSE(clock.MomentOf(0s, start + 30ms));  // still held
    seats.pop_back();                                // the third feed ends unready
    pacing.AdvanceTo(start + 70ms);
    EXPECT_FALSE(clock.MomentOf(0s, start + 70ms));
    seats[1].Ready();
    const auto first = clock.MomentOf(0s, start + 70ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, start + 70ms);
    EXPECT_EQ(clock.MomentOf(25ms, start + 70ms), start + 95ms);  // the recorded gap, whole
}

// At max speed the clock stands where the slowest feed does, and a feed's record waits while it
// stands more than kMaxLead ahead of every other feed's; the slowest feed never waits.
TEST(PlaybackClock, AtMaxSpeedNoFeedRunsMoreThanTheLeadAhead) {
    PlaybackClock clock;
    test::FakeClock pacing(0);
    const Clock::time_point start = pacing.Start();
    clock.Restart(start);
    ASSERT_TRUE(clock.SetSpeed(PlaybackClock::kMaxSpeed, start));
    auto seats = clock.TakeSeats(2, pacing);
    for (auto& seat : seats) {
        ASSERT_EQ(seat.Arrive(seat.JoinedAt(), {}), PlaybackClock::Arrived::kCounted);
    }
    for (auto& seat : seats) seat.Ready();
    seats[0].Stand(5s);
    seats[1].Stand(3s);
    EXPECT_EQ(clock.Position(start), 3s);
    EXPECT_FALSE(seats[0].MomentOf(5s, start));  // 2 s ahead of the other
    EXPECT_EQ(seats[1].MomentOf(3s, start), start);
    EXPECT_EQ(seats[0].Lead(), 4s);
    seats[1].Stand(4s);
    EXPECT_EQ(seats[0].MomentOf(5s, start), start);
    EXPECT_EQ(clock.Position(start), 4s);

    // A held feed goes on once the slowest one has caught up with it, so that its next write
    // can carry a whole lead's worth of records.
    std::atomic<bool> released{false};
    StopSignal stop;
    std::jthread held([&] {
        EXPECT_TRUE(seats[0].WaitWhileHeld(6s, clock.Gathering(), stop));
        released = true;
    });
    seats[1].Stand(5s);
    EXPECT_FALSE(released.load());
    seats[1].Stand(6s);
    if (!test::WaitUntil([&] { return released.load(); })) {
        ADD_FAILURE() << "still held";
        stop.Raise();
        clock.WakeAll();
    }
    held.join();
    seats[1].Stand(5s);

    // Leaving at max speed takes the clock back to the recorded pace where the slowest stood.
    ASSERT_TRUE(clock.SetSpeed(1.0, start + 1s));
    EXPECT_EQ(clock.Position(start + 1s), 5s);
    EXPECT_EQ(clock.Position(start + 2s), 6s);
}

}  // namespace
}  // namespace sondrel

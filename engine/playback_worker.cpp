#include "engine/playback_worker.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/pacing.h"
#include "engine/raw_file_name.h"
#include "engine/raw_record_reader.h"
#include "engine/record_urgency.h"
#include "engine/start_point.h"

namespace sondrel {
namespace {

using Clock = std::chrono::steady_clock;

// A chain whose files yield no record at all would otherwise reopen them without pause.
constexpr auto kIdlePassPause = std::chrono::seconds(1);

std::string FileAt(const RawFileIndex& files, std::int32_t key) {
    const auto found = files.find(key);
    return found == files.end() ? std::string() : found->second;
}

// The keys of the chain that begins at `startKey`: it goes on through the following keys while
// their names begin with the start file's chain prefix (byte for byte, letter case significant).
std::vector<std::int32_t> ChainKeys(const RawFileIndex& files, std::int32_t startKey,
                                    std::string_view prefix) {
    std::vector<std::int32_t> keys{startKey};
    for (std::int32_t key = startKey; key != std::numeric_limits<std::int32_t>::max();) {
        const auto next = files.find(++key);
        if (next == files.end() || !next->second.starts_with(prefix)) break;
        keys.push_back(key);
    }
    return keys;
}

struct Sent {
    SendResult result;
    Clock::time_point began;  // when the record began to leave (the lock held)
};

// One payload under the lock shared by every copy of the program, held for this send only.
Sent GuardedSend(WriteLock& lock, Output& output, PacingClock& clock, const std::string& payload,
                 const StopSignal& stop, bool keepsMoment) {
    const auto hold = lock.TakeUnlessStopped(stop, keepsMoment);
    if (!hold) return {SendResult::kStopped, {}};
    const Clock::time_point began = clock.Now();
    return {output.Send(payload, stop), began};
}

}  // namespace

void RunPlaybackWorker(std::int32_t startKey, const PlaybackContext& context, Output* output,
                       const StopSignal& stop, FeedStatusBoard::Slot& status, LineLoad& load) {
    RawRecordReader reader;
    RecordPacer pacer;
    DueTimeSchedule schedule;
    RecordUrgency urgency(context.scheduling);
    PacingClock& clock = context.clock;
    PlaybackControl& control = context.control;
    const auto end = [&status](std::string reason) {
        status.Update([&](FeedStatus& s) {
            s.state = FeedState::kEnded;
            s.endReason = std::move(reason);
        });
    };

    const std::string startName = FileAt(context.files, startKey);
    const std::string chainPrefix(ChainPrefix(startName));
    const std::vector<std::int32_t> chain = ChainKeys(context.files, startKey, chainPrefix);
    status.Update([&](FeedStatus& s) { s.category = chainPrefix; });

    // The first pass may begin further on, at the start time.
    std::size_t link = 0;
    std::uint64_t skip = 0;
    if (context.startAtMs) {
        if (const auto start =
                FindStartPoint(context.files, chain, context.dataDirectory, *context.startAtMs)) {
            link = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), start->key) -
                                            chain.begin());
            skip = start->skipped;
        }
    }
    bool playedThisPass = false;
    bool anySent = false;

    while (!stop.Raised()) {
        const std::string fileName = FileAt(context.files, chain[link]);
        status.Update([&](FeedStatus& s) {
            s.file = fileName;
            s.position = 0;
            s.size = 0;
        });
        const RawFileOpen opened =
            reader.Open(fileName.empty() ? std::string() : context.dataDirectory + fileName);
        if (opened != RawFileOpen::kOpened) {
            const bool empty = opened == RawFileOpen::kEmpty;
            end(empty ? "empty file" : "cannot open the file");
            context.events.FileProblemFound(empty ? FileProblem::kEmpty : FileProblem::kCannotOpen,
                                            fileName);
            return;
        }
        status.Update([&](FeedStatus& s) { s.size = reader.Size(); });

        bool firstOfFile = true;
        while (auto record = reader.Next()) {
            if (skip > 0) {  // before the start time: neither paced, sent nor shown
                --skip;
                continue;
            }
            const RecordTime& t = record->time;
            const std::int32_t poll = context.pollInterval.load(std::memory_order_relaxed);
            const std::chrono::milliseconds wait(pacer.WaitBefore(
                poll, firstOfFile,
                RecordTimeMs(t.dayOfYear, t.hour, t.minute, t.second, t.millisecond)));
            firstOfFile = false;
            // A poll interval is taken as written; recorded gaps go at the chosen speed.
            // The speed is read once a record, for its wait and its urgency alike.
            const double speed = control.Speed();
            const Clock::duration scaled =
                poll > 0 ? Clock::duration(wait) : PlaybackControl::Scaled(wait, speed);
            const Clock::time_point now = clock.Now();
            Clock::duration pausedBefore = control.PausedTotal(now);
            Clock::time_point due = schedule.Next(now, scaled);
            const bool keepsMoment =
                urgency.ForRecord(due, now, poll <= 0 && speed == PlaybackControl::kMaxSpeed);
            load.Wanted(record->payload.size(), due);
            status.Update([&](FeedStatus& s) {
                s.state = FeedState::kWaiting;
                s.due = due;
            });

            // A pause that falls into the wait moves this record (and the schedule) by its
            // length; one that comes after the moment holds the record until Resume.
            for (;;) {
                if (!clock.SleepUntil(due, stop)) return end("stopped");
                if (control.Paused()) {
                    status.Update([](FeedStatus& s) { s.state = FeedState::kPaused; });
                    if (!control.WaitWhilePaused(stop)) return end("stopped");
                }
                const Clock::duration shift = control.PausedTotal(clock.Now()) - pausedBefore;
                if (shift <= Clock::duration::zero()) break;
                pausedBefore += shift;
                due += shift;
                schedule.Shift(shift);
                status.Update([&](FeedStatus& s) {
                    s.state = FeedState::kWaiting;
                    s.due = due;
                });
            }

            if (output == nullptr) return end("no output");
            const Sent sent =
                GuardedSend(context.writeLock, *output, clock, record->payload, stop, keepsMoment);
            urgency.Left();
            if (sent.result == SendResult::kStopped) return end("stopped");
            // A record dropped while the line is down still had its moment: the schedule goes
            // on as if it had been sent, and the pass is no idle one.
            playedThisPass = true;
            const std::uint64_t position = reader.Position();
            if (sent.result != SendResult::kSent) {
                status.Update([&](FeedStatus& s) { s.position = position; });
                continue;
            }
            if (!anySent) schedule.FirstLeftAt(sent.began);
            anySent = true;
            load.Sent(record->payload.size(), sent.began);
            const auto lateness = std::chrono::duration_cast<std::chrono::microseconds>(
                std::max(Clock::duration::zero(), sent.began - due));
            status.Update([&](FeedStatus& s) {
                s.anySent = true;
                s.lastRecordTime = record->time;
                ++s.records;
                s.bytes += record->payload.size();
                s.lastLateness = lateness;
                s.worstLateness = std::max(s.worstLateness, lateness);
                s.position = position;
            });
            context.events.RecordSent(record->payload);
        }
        reader.Close();
        skip = 0;

        if (++link == chain.size()) {
            link = 0;
            if (context.once) return end("played once");
            if (!playedThisPass && !clock.SleepUntil(clock.Now() + kIdlePassPause, stop)) {
                return end("stopped");
            }
            playedThisPass = false;
        }
    }
    end("stopped");
}

}  // namespace sondrel

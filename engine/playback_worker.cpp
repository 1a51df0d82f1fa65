#include "engine/playback_worker.h"

#include <limits>
#include <string>

#include "engine/pacing.h"
#include "engine/raw_file_name.h"
#include "engine/raw_record_reader.h"

namespace sondrel {
namespace {

// A chain whose files yield no record at all would otherwise reopen them without pause.
constexpr auto kIdlePassPause = std::chrono::seconds(1);

std::string FileAt(const RawFileIndex& files, std::int32_t key) {
    const auto found = files.find(key);
    return found == files.end() ? std::string() : found->second;
}

// One payload under the lock shared by every copy of the program, held for this send only.
SendResult GuardedSend(WriteLock& lock, Output& output, const std::string& payload,
                       const StopSignal& stop) {
    if (!lock.LockUnlessStopped(stop)) return SendResult::kStopped;
    const SendResult result = output.Send(payload, stop);
    lock.unlock();
    return result;
}

}  // namespace

void RunPlaybackWorker(std::int32_t startKey, const PlaybackContext& context, Output* output,
                       const StopSignal& stop) {
    RawRecordReader reader;
    RecordPacer pacer;
    DueTimeSchedule schedule;
    PacingClock& clock = context.clock;

    const std::string startName = FileAt(context.files, startKey);
    const std::string chainPrefix(ChainPrefix(startName));
    std::int32_t key = startKey;
    bool playedThisPass = false;

    while (!stop.Raised()) {
        const std::string fileName = FileAt(context.files, key);
        const RawFileOpen opened =
            reader.Open(fileName.empty() ? std::string() : context.dataDirectory + fileName);
        if (opened != RawFileOpen::kOpened) {
            context.events.FileProblemFound(
                opened == RawFileOpen::kEmpty ? FileProblem::kEmpty : FileProblem::kCannotOpen,
                fileName);
            return;
        }

        bool firstOfFile = true;
        while (auto record = reader.Next()) {
            const RecordTime& t = record->time;
            const std::int64_t waitMs = pacer.WaitBefore(
                context.pollInterval.load(std::memory_order_relaxed), firstOfFile,
                RecordTimeMs(t.dayOfYear, t.hour, t.minute, t.second, t.millisecond));
            firstOfFile = false;
            const auto due = schedule.Next(clock.Now(), std::chrono::milliseconds(waitMs));
            if (!clock.SleepUntil(due, stop)) return;

            if (output == nullptr) return;
            const SendResult result =
                GuardedSend(context.writeLock, *output, record->payload, stop);
            if (result == SendResult::kStopped) return;
            // A record dropped while the line is down still had its moment: the schedule goes
            // on as if it had been sent, and the pass is no idle one.
            playedThisPass = true;
            if (result == SendResult::kSent) context.events.RecordSent(record->payload);
        }
        reader.Close();

        const bool last = key == std::numeric_limits<std::int32_t>::max();
        key = last ? startKey : key + 1;
        const auto next = context.files.find(key);
        if (last || next == context.files.end() || !next->second.starts_with(chainPrefix)) {
            key = startKey;
            if (!playedThisPass && !clock.SleepUntil(clock.Now() + kIdlePassPause, stop)) return;
            playedThisPass = false;
        }
    }
}

}  // namespace sondrel

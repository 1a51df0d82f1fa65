#include "engine/playback_worker.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/feed_chain.h"
#include "engine/feed_status_writer.h"
#include "engine/log_record_reader.h"
#include "engine/nmea/record_treatment.h"
#include "engine/pacing.h"
#include "engine/pausable_wait.h"
#include "engine/record_urgency.h"
#include "engine/start_point.h"

namespace sondrel {
namespace {

using Clock = std::chrono::steady_clock;

// A chain whose files yield no record at all would otherwise reopen them without pause.
constexpr auto kIdlePassPause = std::chrono::seconds(1);

// At max speed the records a worker has ready leave joined, up to this many bytes in one write
// under one hold of the locks; a longer record leaves alone.
constexpr std::size_t kBatchBytes = 64 * 1024;

// A re-timed record held past the moment its time was worked out for by more than this (a pause,
// a line that was busy) is re-timed again as it leaves.
constexpr auto kRetimeSlack = std::chrono::milliseconds(20);

// What a send carries: one record, or several joined (`ends`: where each ends in `bytes`).
struct Payload {
    std::string_view bytes;
    const std::vector<std::size_t>* ends = nullptr;  // none: one record
};

struct Sent {
    SendResult result;
    Clock::time_point began;  // when the record began to leave, or was queued for its line
    bool sought = false;      // not sent: the run was sought after the record's moment
};

// One payload handed to every line of a feed (engine/line_writer.h): stopped when any line is,
// sought when the run was sought before it went out, sent when any line took or queued it
// (`began` of the first that did), dropped otherwise.
Sent HandToLines(const std::vector<LineTarget>& lines, LineWriter::Record record) {
    std::optional<Sent> first;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        record.lineOfFeed = i;
        const LineWriter::Handed handed = lines[i].writer->Take(record);
        switch (handed.result) {
            case LineWriter::Handed::Result::kStopped:
                return {SendResult::kStopped, {}};
            case LineWriter::Handed::Result::kSought:
                return {SendResult::kLineDown, {}, true};
            case LineWriter::Handed::Result::kWritten:
            case LineWriter::Handed::Result::kQueued:
                if (!first) first = Sent{SendResult::kSent, handed.began};
                break;
            case LineWriter::Handed::Result::kLineDown:
                break;
        }
    }
    return first ? *first : Sent{SendResult::kLineDown, {}};
}

// How a step of a feed's way ended.
enum class Step {
    kGoOn,
    kEnded,  // the worker ends; its status says why
    kSought  // the run was sought: the feed goes to the moment sought
};

// A record's moment, as the pacing gave it before the wait.
struct Moment {
    Clock::time_point due;
    // Paced by the recorded time: where the run's playback clock stands when the record is due.
    std::optional<PlaybackClock::Recorded> position;
    Clock::duration pausedBefore;  // by a poll interval: the run's pauses when the wait began
    bool keepsMoment;              // due now or later, not long overdue
};

// One worker's way through its chain: file by file, record by record, each record paced,
// waited for, sent under the lock and counted. Each step returns whether the worker goes on;
// where it ends, the status says why.
class FeedPlayback {
  public:
    FeedPlayback(const PlaybackContext& context, const std::vector<LineTarget>& lines,
                 const StopSignal& stop, FeedStatusBoard::Slot& slot, FeedStatusWriter& status,
                 LineLoad& load, PlaybackClock::Seat& seat, std::string category)
        : context_(context),
          lines_(lines),
          stop_(stop),
          slot_(slot),
          category_(std::move(category)),
          status_(status),
          load_(load),
          seat_(seat),
          urgency_(context.scheduling),
          treatment_(context.settings.nmea),
          wait_{context.clock, context.playbackClock, stop, status, &seat} {}

    // Plays `chain` pass after pass until the worker ends: from where the start time puts it,
    // and after each seek from the moment sought.
    void Play(const FeedChain& chain) {
        ChainStart start = FirstPassStart(context_.files, chain, context_.dataDirectory,
                                          context_.settings.startAtMs, context_.settings.logs);
        if (context_.settings.startAtMs && !start.foundMs && !start.fileProblem) {
            context_.events.StartTimeNotReached(chain.category, *context_.settings.startAtMs);
        }
        ShowPlace(chain, start);
        PlaybackClock::Arrival arrival = StartArrival(chain, start);
        std::uint64_t gathering = seat_.JoinedAt();
        for (;;) {
            Step step = Gather(gathering, arrival);
            if (step == Step::kGoOn) step = PlayFrom(chain, start);
            if (step == Step::kEnded) return;
            // Sought: every feed goes to its first record at or after the moment sought.
            const PlaybackClock::Sought sought = context_.playbackClock.LatestSeek();
            gathering = sought.gathering;
            start = sought.recordedMs ? SoughtStart(context_.files, chain, context_.dataDirectory,
                                                    *sought.recordedMs, context_.settings.logs)
                                      : ChainStart{};
            ShowPlace(chain, start);
            arrival = PlaybackClock::Arrival{};
            arrival.foundMs = start.foundMs;
        }
    }

  private:
    // Where a found record puts the feed shows before the feed gathers with the others (which
    // a pause may hold): a seek while paused moves the progress at once.
    void ShowPlace(const FeedChain& chain, const ChainStart& start) {
        if (!start.foundMs) return;
        status_.Placed(FileNameAt(context_.files, chain.keys[start.link]), start.fileSize,
                       start.offset);
    }

    // What the feed brings to the start's gathering: its first record, the recorded time the
    // start time stands for on that record's day, and its chain's span.
    PlaybackClock::Arrival StartArrival(const FeedChain& chain, const ChainStart& start) const {
        PlaybackClock::Arrival arrival;
        arrival.foundMs = start.foundMs;
        if (start.foundMs && context_.settings.startAtMs) {
            const std::int64_t ahead =
                ((*start.foundMs - *context_.settings.startAtMs) % kDayMs + kDayMs) % kDayMs;
            arrival.startTimeMs = *start.foundMs - ahead;
        }
        if (const auto span = ReadChainSpan(context_.files, chain.keys, context_.dataDirectory,
                                            context_.settings.logs)) {
            arrival.chainFirstMs = span->firstMs;
            arrival.chainLastMs = span->lastMs;
        }
        return arrival;
    }

    // Arrives at gathering number `gathering` and waits for the other feeds; the feed's next
    // record then stands where the clock places it.
    Step Gather(std::uint64_t gathering, const PlaybackClock::Arrival& arrival) {
        switch (seat_.Arrive(gathering, arrival)) {
            case PlaybackClock::Arrived::kStale:
                return Step::kSought;
            case PlaybackClock::Arrived::kLate:
                break;
            case PlaybackClock::Arrived::kCounted: {
                const auto gathered = seat_.WaitGathered(stop_);
                if (!gathered) {
                    End("stopped");
                    return Step::kEnded;
                }
                if (*gathered == PlaybackClock::Arrived::kStale) return Step::kSought;
                break;
            }
        }
        gathering_ = gathering;
        placed_ = seat_.Placed(arrival, context_.clock.Now());
        anySent_ = false;  // the first record after a gathering may leave late, as at the start
        readyDue_ = true;
        return Step::kGoOn;
    }

    // Plays the chain from `start` on, pass after pass.
    Step PlayFrom(const FeedChain& chain, const ChainStart& start) {
        std::size_t link = start.link;
        // On the first pass only: the record found begins it, where the search found it.
        const ChainStart* from = start.foundMs ? &start : nullptr;
        while (!stop_.Raised()) {
            const Step step = PlayFile(FileNameAt(context_.files, chain.keys[link]), from);
            if (step != Step::kGoOn) return step;
            from = nullptr;
            if (++link == chain.keys.size()) {
                link = 0;
                if (!EndPass()) return Step::kEnded;
            }
        }
        End("stopped");
        return Step::kEnded;
    }

    // Plays the records of one file: from its start, or from the record `from` found in it.
    Step PlayFile(const std::string& fileName, const ChainStart* from) {
        status_.Opening(fileName);
        fileName_ = fileName;
        const RawFileOpen opened =
            reader_.Open(fileName.empty() ? std::string() : context_.dataDirectory + fileName);
        if (opened != RawFileOpen::kOpened) {
            const bool empty = opened == RawFileOpen::kEmpty;
            End(empty ? "empty file" : "cannot open the file");
            context_.events.FileProblemFound(empty ? FileProblem::kEmpty : FileProblem::kCannotOpen,
                                             fileName);
            return Step::kEnded;
        }
        status_.Opened(reader_.Size());
        // The records before the one found are neither paced, sent nor shown. A RAW file goes
        // to the record's offset; a log of another tool is read past them, since its records'
        // times are worked out from the lines before them.
        std::uint64_t skip = 0;
        if (from != nullptr) {
            if (from->recordIndex) {
                skip = *from->recordIndex;
            } else if (!reader_.SeekTo(from->offset, from->time)) {
                reader_.Close();
                return Step::kGoOn;
            }
            status_.Placed(fileName, reader_.Size(), from->offset);
        }

        bool firstOfFile = true;
        while (auto record = reader_.Next()) {
            TellLineNotOfForm();
            if (skip > 0) {  // a log's records before the one found: neither paced, sent nor shown
                --skip;
                continue;
            }
            const Step step = PlayRecord(*record, firstOfFile);
            if (step != Step::kGoOn) {
                batch_.Clear();
                reader_.Close();
                return step;
            }
            firstOfFile = false;
        }
        TellLineNotOfForm(true);
        const Step sent = SendBatch();
        batch_.Clear();
        reader_.Close();
        if (sent != Step::kGoOn) return sent;
        return Step::kGoOn;
    }

    Step PlayRecord(const RawRecord& record, bool firstOfFile) {
        if (JoinsRecords()) return AddToBatch(record, firstOfFile);
        if (const Step step = SendBatch(); step != Step::kGoOn) return step;
        Moment moment = Pace(record, firstOfFile);
        // Filtered and re-timed before the wait, so none of it lies between moment and write. A
        // record filtered out still waits for its moment: the feed's schedule stays as it was,
        // and a feed that sends nothing never spins through its files.
        nmea::TreatedRecord treated = Treat(record, moment.due);
        status_.Waiting(moment.due);
        ReadyOnce();
        if (moment.position) {
            if (const auto ended = WaitForRecorded(moment)) return *ended;
            // A poll interval that comes next counts from the moment this record was due.
            schedule_.Restart(moment.due);
        } else if (!wait_.Until(moment.due, moment.pausedBefore, schedule_)) {
            End("stopped");
            return Step::kEnded;
        }

        // Wanted at its due moment, counted once that has come: a count under a moment still
        // ahead would fall in a second the line load does not read yet.
        if (treated.passes) {
            load_.Wanted(treated.retimed ? treated.retimed->size() : record.payload.size(),
                         std::min(moment.due, context_.clock.Now()));
        }
        if (lines_.empty()) {
            End("no output");
            return Step::kEnded;
        }
        if (!treated.passes) {
            if (treated.badChecksum) CountBadChecksum(record.payload);
            urgency_.Left();
            return Filtered();
        }
        RetimeIfHeld(record, treated, moment.due);
        const std::string& payload = treated.retimed ? *treated.retimed : record.payload;
        const bool first = !anySent_;
        const Delivered delivered =
            Deliver({payload}, 1, record.time, reader_.Position(), moment.due, moment.keepsMoment);
        if (delivered.step == Step::kGoOn && treated.badChecksum) CountBadChecksum(record.payload);
        if (!delivered.left) return delivered.step;
        if (first) FirstLeftAt(moment, delivered.began);
        context_.events.RecordSent(payload);
        return Step::kGoOn;
    }

    // Waits until the run's clock reaches the record's position; none then, else how the step
    // ends (stopped, or the run was sought meanwhile).
    std::optional<Step> WaitForRecorded(Moment& moment) {
        switch (wait_.UntilRecorded(moment.position.value_or(PlaybackClock::Recorded{}), moment.due,
                                    gathering_)) {
            case PausableWait::End::kStopped:
                End("stopped");
                return Step::kEnded;
            case PausableWait::End::kSought:
                return Step::kSought;
            case PausableWait::End::kReached:
                break;
        }
        return std::nullopt;
    }

    // At max speed, paced by the recorded times, the records leave joined (kBatchBytes).
    bool JoinsRecords() const {
        return !lines_.empty() && context_.pollInterval.load(std::memory_order_relaxed) <= 0 &&
               context_.playbackClock.Speed() == PlaybackClock::kMaxSpeed;
    }

    // Joins `record` to the batch; a full batch leaves first. The batch's first record waits as
    // any record does, so a pause holds the next batch and a stop ends the worker.
    Step AddToBatch(const RawRecord& record, bool firstOfFile) {
        const Clock::time_point now = context_.clock.Now();
        nmea::TreatedRecord treated = Treat(record, now);
        if (!treated.passes) {
            const RecordTime& t = record.time;  // its moment passes as any record's does
            const std::chrono::milliseconds wait(pacer_.WaitBefore(
                0, firstOfFile,
                RecordTimeMs(t.dayOfYear, t.hour, t.minute, t.second, t.millisecond)));
            if (position_ && !placed_) *position_ += wait;
            ReadyOnce();
            if (treated.badChecksum) CountBadChecksum(record.payload);
            return Filtered();
        }
        const std::size_t size = treated.retimed ? treated.retimed->size() : record.payload.size();
        if (!batch_.ends.empty() && batch_.bytes.size() + size > kBatchBytes) {
            const Step step = SendBatch();
            if (step != Step::kGoOn) return step;
        }
        if (!batch_.ends.empty()) {
            // The records of a batch keep their recorded gaps on the clock; one that would stand
            // further ahead of the other feeds than max speed allows leaves in the next batch.
            const RecordTime& t = record.time;
            const std::chrono::milliseconds wait(pacer_.WaitBefore(
                0, firstOfFile,
                RecordTimeMs(t.dayOfYear, t.hour, t.minute, t.second, t.millisecond)));
            if (position_) *position_ += wait;
            if (position_ && batchLead_ && *position_ > *batchLead_) {
                const Step step = SendBatch();
                if (step != Step::kGoOn) return step;
                if (const auto ended = OpenBatch(record, treated, now, false)) return *ended;
            }
        } else if (const auto ended = OpenBatch(record, treated, now, true)) {
            return *ended;
        }
        if (treated.badChecksum) {
            if (batch_.badChecksums == 0) batch_.firstBadChecksum = batch_.ends.size();
            ++batch_.badChecksums;
        }
        batch_.bytes += treated.retimed ? *treated.retimed : record.payload;
        batch_.ends.push_back(batch_.bytes.size());
        batch_.last = record.time;
        batch_.position = reader_.Position();
        return Step::kGoOn;
    }

    // The first record of a batch: paced (when `paces`; else its position is already laid on
    // the clock), held while it stands too far ahead of the other feeds, then due.
    std::optional<Step> OpenBatch(const RawRecord& record, nmea::TreatedRecord& treated,
                                  Clock::time_point now, bool paces) {
        Moment moment{};
        if (paces || !position_) {
            moment = Pace(record, paces);
        } else {
            seat_.Stand(*position_);
            moment.position = position_;
            moment.due = context_.clock.Now();
        }
        status_.Waiting(moment.due);
        ReadyOnce();
        if (const auto ended = WaitForRecorded(moment)) return ended;
        batch_.due = moment.due;
        batchLead_ = seat_.Lead();
        RetimeIfHeld(record, treated, now);
        return std::nullopt;
    }

    // The first record after a gathering is in hand and about to wait: the clock may start.
    void ReadyOnce() {
        if (!std::exchange(readyDue_, false)) return;
        seat_.Ready();
    }

    // Sends the batch in one write (one datagram per record where the output keeps them
    // apart), under one hold of the locks; status, load and events count every record in it.
    Step SendBatch() {
        if (batch_.ends.empty()) return Step::kGoOn;
        load_.Wanted(batch_.bytes.size(), std::min(batch_.due, context_.clock.Now()));
        const Delivered delivered = Deliver({batch_.bytes, &batch_.ends}, batch_.ends.size(),
                                            batch_.last, batch_.position, batch_.due, false);
        if (delivered.step != Step::kGoOn) return delivered.step;
        std::vector<std::string_view> payloads;
        payloads.reserve(batch_.ends.size());
        std::size_t begin = 0;
        for (const std::size_t end : batch_.ends) {
            payloads.push_back(std::string_view(batch_.bytes).substr(begin, end - begin));
            begin = end;
        }
        if (batch_.badChecksums > 0) {  // a record whose checksum does not match is never re-timed
            CountBadChecksum(payloads[batch_.firstBadChecksum]);
            for (std::size_t i = 1; i < batch_.badChecksums; ++i) status_.BadChecksum();
        }
        if (delivered.left) context_.events.RecordsSent(payloads);
        batch_.Clear();
        return Step::kGoOn;
    }

    // How a send of a feed's records ended: the step, and whether they left (`began`: when).
    struct Delivered {
        Step step;
        bool left = false;
        Clock::time_point began{};
    };

    // Sends `payload` (`records` of them, the last recorded at `last`, the file read up to
    // `position`) to the feed's lines and counts it where it left.
    Delivered Deliver(const Payload& payload, std::size_t records, const RecordTime& last,
                      std::uint64_t position, Clock::time_point due, bool keepsMoment) {
        LineWriter::Record handed;
        handed.bytes = payload.bytes;
        handed.ends = payload.ends;
        handed.records = records;
        handed.due = due;
        handed.paced = !JoinsRecords();
        handed.keepsMoment = keepsMoment;
        handed.gathering = gathering_;
        handed.feed = &slot_;
        handed.category = &category_;
        const Sent sent = HandToLines(lines_, handed);
        urgency_.Left();
        if (sent.result == SendResult::kStopped) {
            End("stopped");
            return {Step::kEnded};
        }
        if (sent.sought) return {Step::kSought};
        // Records dropped while the line is down still had their moment: the schedule goes on
        // as if they had been sent, and the pass is no idle one.
        playedThisPass_ = true;
        if (sent.result != SendResult::kSent) {
            status_.Dropped(position);
            return {Step::kGoOn};
        }
        anySent_ = true;
        load_.Sent(payload.bytes.size(), sent.began);
        status_.SentMany(last, records, payload.bytes.size(),
                         std::chrono::duration_cast<std::chrono::microseconds>(
                             std::max(Clock::duration::zero(), sent.began - due)),
                         position);
        return {Step::kGoOn, true, sent.began};
    }

    // The record's treatment for leaving at `due`: kept or filtered out, re-timed when the run
    // asks, and whether its checksum matched.
    nmea::TreatedRecord Treat(const RawRecord& record, Clock::time_point due) {
        return treatment_.Treat(record.payload, record.time,
                                treatment_.Retimes() ? WallMoment(due) : nmea::Moment{});
    }

    // A record whose checksum does not match is counted once its moment has passed (sent,
    // dropped or filtered out), so a record a seek or a stop took back is never counted twice;
    // the feed's first such record is told.
    void CountBadChecksum(std::string_view payload) {
        status_.BadChecksum();
        if (badChecksumTold_) return;
        badChecksumTold_ = true;
        context_.events.BadChecksumFound(fileName_, payload);
    }

    // The feed's first line that is not of its log's form is told, once; how many a file has,
    // once it has been read through (on the first pass only).
    void TellLineNotOfForm(bool fileRead = false) {
        const LogLineCounts& counts = reader_.Counts();
        if (counts.firstNotOfForm == 0) return;
        const std::string_view form = LogFormName(reader_.Form());
        if (!notOfFormTold_) {
            notOfFormTold_ = true;
            context_.events.LineNotOfFormFound(fileName_, form, counts.firstNotOfForm);
        }
        if (fileRead && notOfFormCounted_.insert(fileName_).second) {
            context_.events.LinesNotOfFormCounted(fileName_, form, counts.notOfForm,
                                                  counts.firstNotOfForm);
        }
    }

    // A re-timed record held well past `foreseen` (a pause) is re-timed for now.
    void RetimeIfHeld(const RawRecord& record, nmea::TreatedRecord& treated,
                      Clock::time_point foreseen) {
        if (!treated.retimed) return;
        const Clock::time_point now = context_.clock.Now();
        if (now - foreseen <= kRetimeSlack) return;
        treated.retimed = treatment_.Retime(record.payload, record.time, WallMoment(now));
    }

    // The wall-clock moment of the steady clock's `moment`.
    nmea::Moment WallMoment(Clock::time_point moment) {
        return std::chrono::floor<std::chrono::microseconds>(context_.clock.WallNow() +
                                                             (moment - context_.clock.Now()));
    }

    // A record the sentence filter keeps off the wire: its moment passed like any other's.
    Step Filtered() {
        playedThisPass_ = true;
        status_.Filtered(reader_.Position());
        return Step::kGoOn;
    }

    // The record's moment and urgency. A poll interval is taken as written, in wall-clock
    // seconds; recorded gaps are laid on the run's playback clock, so they go at its speed and
    // stop with its pauses. The speed is read once a record, for its wait and its urgency alike.
    Moment Pace(const RawRecord& record, bool firstOfFile) {
        const RecordTime& t = record.time;
        const std::int32_t poll = context_.pollInterval.load(std::memory_order_relaxed);
        const std::chrono::milliseconds wait(pacer_.WaitBefore(
            poll, firstOfFile,
            RecordTimeMs(t.dayOfYear, t.hour, t.minute, t.second, t.millisecond)));
        PlaybackClock& playback = context_.playbackClock;
        const double speed = playback.Speed();
        const Clock::time_point now = context_.clock.Now();
        Moment moment{};
        if (poll > 0) {
            moment.pausedBefore = playback.PausedTotal(now);
            moment.due = schedule_.Next(now, Clock::duration(wait));
            position_.reset();  // recorded pacing, when it comes back, counts from then
            placed_.reset();
        } else {
            // The first record after a gathering stands where the clock placed it, a record
            // after poll pacing where the clock stands; every other keeps its recorded gap, at
            // max speed too, where the clock follows the slowest feed.
            if (placed_) {
                position_ = std::exchange(placed_, std::nullopt);
            } else if (!position_) {
                position_ = playback.Position(now) + wait;
            } else {
                *position_ += wait;
            }
            // A feed held up for its own reasons (a slow disk, a thread that got no processor)
            // sends what fell due meanwhile at once and is back on the clock: no feed stays
            // behind it. Its lines never hold it up (engine/line_writer.h).
            moment.due = playback.MomentOf(*position_, now).value_or(now);
            moment.position = position_;
            seat_.Stand(*position_);
        }
        const bool keepsMoment =
            urgency_.ForRecord(moment.due, now, poll <= 0 && speed == PlaybackClock::kMaxSpeed);
        moment.keepsMoment = keepsMoment;
        return moment;
    }

    // The first record under a poll interval actually began to leave at `began`: when that is
    // after its moment (a thread that just started is often scheduled late), the later records
    // count from there, so one late start does not pull every later record early against the
    // first. Records paced by the recorded times keep to the run's clock instead, which starts
    // only once every feed has its first record in hand: a late first record moves nothing, so
    // feeds that start together stay together.
    void FirstLeftAt(const Moment& moment, Clock::time_point began) {
        if (!moment.position) schedule_.FirstLeftAt(began);
    }

    // The chain has come round: the worker ends when it plays once; a pass that played nothing
    // pauses before the next.
    bool EndPass() {
        ReadyOnce();  // a pass without a record to send holds no other feed back
        if (context_.settings.once) return End("played once");
        if (!playedThisPass_ &&
            !context_.clock.SleepUntil(context_.clock.Now() + kIdlePassPause, stop_)) {
            return End("stopped");
        }
        playedThisPass_ = false;
        return true;
    }

    // The worker ends; its status says why. False, so that a step can return it.
    bool End(std::string reason) {
        status_.Ended(std::move(reason));
        return false;
    }

    const PlaybackContext& context_;
    const std::vector<LineTarget>& lines_;  // each with an output
    const StopSignal& stop_;
    FeedStatusBoard::Slot& slot_;  // what the lines count their drops against
    const std::string category_;
    FeedStatusWriter& status_;
    LineLoad& load_;
    PlaybackClock::Seat& seat_;
    LogRecordReader reader_{std::nullopt, context_.settings.logs};  // RAW files and logs alike
    bool notOfFormTold_ = false;
    std::set<std::string> notOfFormCounted_;  // the files whose count has been told
    RecordPacer pacer_;
    DueTimeSchedule schedule_;  // under a poll interval
    // Under recorded pacing, the playback clock's position at which the last record was due.
    std::optional<PlaybackClock::Recorded> position_;
    // Where the clock placed the first record after the latest gathering, until it is paced.
    std::optional<PlaybackClock::Recorded> placed_;
    std::uint64_t gathering_ = 0;  // the latest gathering the feed went on from
    bool readyDue_ = false;        // its first record since then has not been in hand yet
    // At max speed: how far the batch being joined may reach (none: no other feed limits it).
    std::optional<PlaybackClock::Recorded> batchLead_;
    RecordUrgency urgency_;
    nmea::RecordTreatment treatment_;
    std::string fileName_;          // the file playing now
    bool badChecksumTold_ = false;  // the feed's first bad checksum has been told
    PausableWait wait_;
    // Records joined at max speed, not sent yet.
    struct Batch {
        std::string bytes;
        std::vector<std::size_t> ends;
        RecordTime last;
        std::uint64_t position = 0;        // in the file, after the last
        Clock::time_point due;             // of the first
        std::size_t badChecksums = 0;      // records whose checksum does not match
        std::size_t firstBadChecksum = 0;  // the first of them
        void Clear() {
            bytes.clear();
            ends.clear();
            badChecksums = 0;
        }
    } batch_;
    bool playedThisPass_ = false;
    bool anySent_ = false;
};

}  // namespace

void RunPlaybackWorker(std::int32_t startKey, const PlaybackContext& context,
                       const std::vector<LineTarget>& lines, const StopSignal& stop,
                       FeedStatusBoard::Slot& slot, LineLoad& load, PlaybackClock::Seat seat) {
    std::vector<LineTarget> writable;
    for (const LineTarget& line : lines) {
        if (line.output != nullptr && line.writer != nullptr) writable.push_back(line);
    }
    FeedStatusWriter status(slot);
    const FeedChain chain = ChainFrom(context.files, startKey);
    status.Category(chain.category);
    // The category as messages name it: a chain given by its path ("/srv/ship/GPS") is "GPS".
    const std::string category = chain.category.substr(chain.category.rfind('/') + 1);
    FeedPlayback(context, writable, stop, slot, status, load, seat, category).Play(chain);
}

}  // namespace sondrel

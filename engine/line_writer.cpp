/*
 * Moves records to an output by two paths: the handing feed's own thread (Take, then WriteNow) or
 * the writer's thread (Run, then WriteQueued). feedWriting_ and threadWriting_, both changed under
 * lock_, let only one path write at a time, while lock_ itself is let go during the write so that
 * others can queue. Tickets number the hand-overs, and taken_ tells a waiting feed that its own
 * has been dealt with. News is gathered under lock_ and told without it.
 */
#include "engine/line_writer.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace sondrel {

namespace {

// A queued record at most this late still keeps its moment when it takes the line's locks (the
// locks' gate lets such records pass overdue ones).
constexpr auto kKeepsMomentSlack = std::chrono::milliseconds(5);

// The line's locks, taken in order for one write; none when the run stopped first.
std::optional<std::vector<WriteLock::Hold>> TakeLocks(const std::vector<WriteLock*>& locks,
                                                      const StopSignal& stop, bool keepsMoment) {
    std::vector<WriteLock::Hold> holds;
    holds.reserve(locks.size());
    for (WriteLock* lock : locks) {
        auto hold = lock->TakeUnlessStopped(stop, keepsMoment);
        // Leaving here lets go of the locks already taken.
        if (!hold) return std::nullopt;
        holds.push_back(std::move(*hold));
    }
    return holds;
}

}  // namespace

// thread_ is the last member declared, so the queue, the flags and the conditions exist before Run
// first uses them. A member declared after it would not be ready yet.
LineWriter::LineWriter(Output& output, std::vector<WriteLock*> locks, LineEvents* events,
                       PacingClock& clock, const PlaybackClock& playbackClock,
                       const StopSignal& stop, Clock::duration backlog)
    : output_(output),
      locks_(std::move(locks)),
      events_(events),
      clock_(clock),
      playbackClock_(playbackClock),
      stop_(stop),
      backlog_(backlog),
      thread_([this] { Run(); }) {}

LineWriter::~LineWriter() {
    Stop();
    Join();
}

void LineWriter::Stop() {
    {
        // Set under lock_, so a thread that has just tested its condition and is about to sleep
        // can't miss the wake-up.
        std::lock_guard guard(lock_);
        stopped_ = true;
    }
    work_.notify_all();
    idle_.notify_all();
    done_.notify_all();
    turn_.notify_all();
}

void LineWriter::Join() {
    // The test lets the destructor join again after an explicit Join.
    if (thread_.joinable()) thread_.join();
}

void LineWriter::Drain() {
    std::unique_lock held(lock_);
    // An empty queue isn't enough: the thread takes an entry out before writing it, and a feed's
    // own write may never have been in the queue.
    idle_.wait(held,
               [&] { return stopped_ || (queue_.empty() && !feedWriting_ && !threadWriting_); });
}

LineWriter::Handed LineWriter::Take(const Record& record) {
    News news;
    Handed handed{Handed::Result::kQueued};
    {
        std::unique_lock held(lock_);
        if (stopped_) return {Handed::Result::kStopped};
        // Tickets start at 1, so a taken_ of 0 means nothing has been dealt with yet.
        const std::uint64_t ticket = ++handed_;
        if (record.paced && record.due > newestDue_) newestDue_ = record.due;
        // Waiting for a turn pays only while nothing is queued; otherwise this record has to go
        // behind the queue anyway.
        if (feedWriting_ && queue_.empty() && !threadWriting_) {
            turn_.wait_for(held, kFeedTurn, [&] {
                return stopped_ || !feedWriting_ || !queue_.empty() || threadWriting_;
            });
            if (stopped_) return {Handed::Result::kStopped};
        }
        // Tested again after the wait, which may have run out or ended because another record was
        // queued. Writing now in that case would overtake it.
        if (queue_.empty() && !feedWriting_ && !threadWriting_) {
            handed = WriteNow(record, ticket, held);
        } else {
            if (!record.paced && leftBehind_) {
                // Left behind at max speed: what it keeps is bounded, the oldest go first.
                while (queuedBytes_ + record.bytes.size() > kMaxSpeedQueueBytes &&
                       !queue_.empty() && !queue_.front().finish) {
                    CountDropped(queue_.front());
                    queuedBytes_ -= queue_.front().bytes.size();
                    taken_ = std::max(taken_, queue_.front().ticket);
                    queue_.pop_front();
                }
            }
            // `record` only points at the caller's bytes, ends and category, so the entry takes
            // copies that last until the thread writes it.
            Queued entry{std::string(record.bytes),
                         record.ends != nullptr ? *record.ends : std::vector<std::size_t>{},
                         record.records,
                         record.due,
                         record.paced,
                         record.gathering,
                         record.feed,
                         record.lineOfFeed,
                         record.category != nullptr ? *record.category : std::string(),
                         false,
                         ticket};
            queuedBytes_ += entry.bytes.size();
            queue_.push_back(std::move(entry));
            work_.notify_one();
            handed.began = clock_.Now();
        }
        // This also covers a record that WriteNow could write only in part and queued the rest of.
        if (handed.result == Handed::Result::kQueued && !record.paced) WaitTaken(ticket, held);
        if (stopped_ && handed.result == Handed::Result::kQueued) return {Handed::Result::kStopped};
        const Clock::time_point now = clock_.Now();
        // Dropping comes first, so that LookBehind judges the records that remain and can tell of
        // the drops just made.
        DropOlderThanBacklog();
        LookBehind(now, news);
    }
    Tell(news);
    return handed;
}

void LineWriter::WaitTaken(std::uint64_t ticket, std::unique_lock<std::mutex>& held) {
    if (leftBehind_) return;
    // The wait lets go of lock_, which the thread needs to move taken_ on. Dropped entries raise
    // taken_ too, so a feed doesn't wait for a record that will not be written.
    const bool taken = done_.wait_until(held, Clock::now() + backlog_,
                                        [&] { return stopped_ || taken_ >= ticket; });
    if (!taken) leftBehind_ = true;
}

LineWriter::Handed LineWriter::WriteNow(const Record& record, std::uint64_t ticket,
                                        std::unique_lock<std::mutex>& held) {
    // The feed writes itself; records handed meanwhile queue behind it.
    feedWriting_ = true;
    // lock_ isn't held while waiting for the line's locks or writing; feedWriting_ keeps the line
    // reserved meanwhile.
    held.unlock();
    Handed handed{Handed::Result::kStopped};
    // Stays kStopped if the locks could not be had, which leads to the stop case below.
    Attempt attempt{SendResult::kStopped};
    if (auto holds = TakeLocks(locks_, stop_, record.keepsMoment)) {
        // Checked under the locks, so the check and the write are one step against a seek.
        if (playbackClock_.Gathering() != record.gathering) {
            handed.result = Handed::Result::kSought;
        } else {
            handed.began = clock_.Now();
            attempt = output_.TrySend(record.bytes, record.ends);
        }
    }
    held.lock();
    feedWriting_ = false;
    turn_.notify_one();
    // After a seek nothing was tried and `attempt` still reads kStopped; going through the switch
    // would stop the line for good.
    if (handed.result != Handed::Result::kSought) {
        switch (attempt.result) {
            case SendResult::kSent:
                handed.result = Handed::Result::kWritten;
                break;
            case SendResult::kBusy:
                QueueRest(record, attempt, ticket);
                handed.result = Handed::Result::kQueued;
                break;
            case SendResult::kLineDown:
                handed.result = Handed::Result::kLineDown;
                break;
            case SendResult::kStopped:
                // The run stopped, or the output takes nothing more for good (a stream whose
                // reader left): every later hand-over is refused, so the line's feeds end.
                stopped_ = true;
                idle_.notify_all();
                done_.notify_all();
                handed.result = Handed::Result::kStopped;
                break;
        }
    }
    // The thread sleeps while feedWriting_ is set, even with records queued, so it has to be woken
    // once the flag is cleared.
    if (!queue_.empty()) {
        work_.notify_one();
    } else {
        idle_.notify_all();
    }
    return handed;
}

void LineWriter::QueueRest(const Record& record, const Attempt& attempt, std::uint64_t ticket) {
    Queued rest;
    rest.ticket = ticket;
    rest.due = record.due;
    rest.paced = record.paced;
    rest.gathering = record.gathering;
    rest.feed = record.feed;
    rest.lineOfFeed = record.lineOfFeed;
    if (record.category != nullptr) rest.category = *record.category;
    if (attempt.restHeld) {
        // The output keeps the rest of a record it began; it goes before anything else.
        rest.finish = true;
        rest.records = 0;
    } else {
        rest.bytes = std::string(record.bytes.substr(attempt.taken));
        rest.records = 0;
        // With ends at 100, 180 and 250 and 100 bytes taken, the first record is gone and the rest
        // has ends 80 and 150, two records.
        if (record.ends != nullptr) {
            for (const std::size_t end : *record.ends) {
                if (end <= attempt.taken) continue;
                rest.ends.push_back(end - attempt.taken);
                ++rest.records;
            }
        } else {
            rest.records = 1;
        }
        // A single end says no more than the length does; empty `ends` makes WriteQueued send it
        // as one record.
        if (rest.ends.size() == 1) rest.ends.clear();
    }
    queuedBytes_ += rest.bytes.size();
    // Records handed while the feed wrote came after this one.
    queue_.push_front(std::move(rest));
}

void LineWriter::DropOlderThanBacklog() {
    // With a backlog of 10 s and the newest record due at 60 s, one due at 49.9 s is dropped and
    // one due at 50 s stays.
    const Clock::time_point oldest = newestDue_ - backlog_;
    // A finish at the front is a record begun: it stays, and the records after it are looked at.
    const std::size_t from = !queue_.empty() && queue_.front().finish ? 1 : 0;
    bool dropped = false;
    while (queue_.size() > from) {
        Queued& entry = queue_[from];
        // Stops at the first record that may stay; an older one behind it is caught by Run when
        // its turn comes.
        if (!entry.paced || entry.due >= oldest) break;
        CountDropped(entry);
        queuedBytes_ -= entry.bytes.size();
        taken_ = std::max(taken_, entry.ticket);
        // The next entry moves into this place, so `from` stays as it is.
        queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(from));
        dropped = true;
    }
    if (dropped) done_.notify_all();
}

void LineWriter::CountDropped(const Queued& entry) {
    // An entry with no records is the rest of one already begun, not a loss to count.
    if (entry.records == 0) return;
    if (!dropping_) {
        dropping_ = true;
        droppedTold_ = {};  // told at the next look
    }
    dropped_ += entry.records;
    if (entry.feed == nullptr) return;
    const std::size_t line = entry.lineOfFeed;
    const std::uint64_t records = entry.records;
    // Runs with lock_ held, so the slot's lock is taken inside it; the lambda must not call back
    // into this writer.
    entry.feed->Update([&](FeedStatus& s) {
        if (s.droppedOnLine.size() <= line) s.droppedOnLine.resize(line + 1);
        s.droppedOnLine[line] += records;
    });
}

void LineWriter::LookBehind(Clock::time_point now, News& news) {
    std::optional<Clock::time_point> oldest;
    const std::string* category = nullptr;
    // The entry being written has left the queue but was ahead of everything in it, so its due
    // moment is the one to judge by.
    if (threadWriting_) {
        oldest = writingDue_;
        category = &writingCategory_;
    } else if (!queue_.empty()) {
        oldest = queue_.front().due;
        category = &queue_.front().category;
    }
    if (!behindTold_ && oldest && now - *oldest > kBehindTold) {
        behindTold_ = true;
        news.behindCategory = category->empty() ? std::string("?") : *category;
        news.behindBy = now - *oldest;
    }
    if (dropping_ &&
        (droppedTold_ == Clock::time_point{} || now - droppedTold_ >= kDropCountEvery)) {
        droppedTold_ = now;
        news.dropping = dropped_;
    }
}

void LineWriter::Tell(const News& news) {
    // Called without lock_, so a slow listener holds up neither the feeds' hand-overs nor the
    // queue. One News can carry both trouble and recovery; the trouble is told first.
    if (events_ == nullptr) return;
    if (!news.behindCategory.empty()) {
        events_->Behind(news.behindCategory,
                        std::chrono::duration_cast<std::chrono::milliseconds>(news.behindBy));
    }
    if (news.dropping > 0) events_->Dropping(news.dropping);
    if (news.again) events_->TakingAgain(news.againDropped);
}

void LineWriter::Run() {
    std::unique_lock held(lock_);
    for (;;) {
        work_.wait(held, [&] { return stopped_ || (!queue_.empty() && !feedWriting_); });
        if (stopped_) return;  // what is still queued is let go with the run
        // Taken out before lock_ is let go, because feeds may add to or drop from the queue during
        // the write.
        Queued entry = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= entry.bytes.size();
        News news;
        if (!entry.finish && entry.paced && entry.due < newestDue_ - backlog_) {
            CountDropped(entry);
            taken_ = std::max(taken_, entry.ticket);
        } else {
            threadWriting_ = true;
            // Copies for LookBehind, which a feed may run from Take while this thread is writing
            // the entry without lock_.
            writingDue_ = entry.due;
            writingCategory_ = entry.category;
            held.unlock();
            const SendResult result = WriteQueued(entry);
            held.lock();
            threadWriting_ = false;
            // Raised whatever the result, so that a feed at max speed also goes on when the line
            // is down or the record was handed before a seek.
            taken_ = std::max(taken_, entry.ticket);
            if (result == SendResult::kStopped) {
                stopped_ = true;
                idle_.notify_all();
                done_.notify_all();
                return;
            }
        }
        done_.notify_all();
        const Clock::time_point now = clock_.Now();
        LookBehind(now, news);
        // Catching up means an empty queue, not merely a shorter one. It ends the spell: feeds at
        // max speed wait for the line again, and the drop count starts over from 0.
        if (queue_.empty()) {
            // A line that was told to be behind or to drop is told once it has caught up.
            leftBehind_ = false;
            if (behindTold_ || dropping_) {
                news.again = true;
                news.againDropped = dropped_;
                behindTold_ = false;
                dropping_ = false;
                dropped_ = 0;
            }
            if (!feedWriting_) idle_.notify_all();
        }
        if (!news.behindCategory.empty() || news.dropping > 0 || news.again) {
            // Feeds may queue records while this is told; the wait at the top of the loop tests
            // the queue afresh, so none is missed.
            held.unlock();
            Tell(news);
            held.lock();
        }
    }
}

SendResult LineWriter::WriteQueued(Queued& entry) {
    const bool keepsMoment = entry.paced && clock_.Now() - entry.due <= kKeepsMomentSlack;
    const auto holds = TakeLocks(locks_, stop_, keepsMoment);
    if (!holds) return SendResult::kStopped;
    // Comes before the seek check: a record partly on the line has to be completed even after a
    // seek, or the next one would follow half a record.
    if (entry.finish) return output_.FinishHeld(stop_);
    // A record handed before a seek is not written after it.
    if (playbackClock_.Gathering() != entry.gathering) return SendResult::kLineDown;
    return entry.ends.empty() ? output_.Send(entry.bytes, stop_)
                              : output_.SendJoined(entry.bytes, entry.ends, stop_);
}

}  // namespace sondrel

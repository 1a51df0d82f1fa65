/*
 * Moves records from the reading thread to the writer through a queue guarded by lock_. Hand
 * appends a batch to queued_, waiting while it is full; Write takes the whole queue into batch_
 * and releases the lock before it appends and syncs, so Hand can go on queueing during disk work.
 * The behind_ state spans both threads: Hand sets it at the first wait and CatchUp ends it. A
 * failure ends the loop through Fail, and Finish joins the thread and returns that failure.
 */
#include "recorder/record_writing_thread.h"

#include <cstdio>
#include <utility>

namespace sondrel::recorder {
namespace {

std::string Seconds(RecordWritingThread::Clock::duration length) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(length).count());
    return text;
}

}  // namespace

RecordWritingThread::RecordWritingThread(RawFileWriter& writer, Settings settings, Report report)
    : writer_(writer),
      settings_(settings),
      report_(std::move(report)),
      thread_([this] { Write(); }) {}

RecordWritingThread::~RecordWritingThread() {
    Finish();
}

bool RecordWritingThread::Hand(RecordBatch& records) {
    if (records.Empty()) return true;
    std::unique_lock hold(lock_);
    if (failure_) {
        records.Clear();
        return false;
    }
    // Checked before adding, so the queue may pass the capacity by one batch: with 15 MiB queued
    // of 16, a 2 MiB batch is still taken whole.
    if (queued_.Bytes() >= settings_.capacity) {
        if (!behind_) {
            behind_ = true;
            behindSince_ = Clock::now();
            heldRecords_ = 0;
            paused_ = {};
            const std::size_t waiting = queued_.Count();
            hold.unlock();
            report_("the disk is slower than the line: " + std::to_string(waiting) +
                    " records wait to be written into " + writer_.PathPattern() +
                    ", and reading pauses until there is room (lines that arrive meanwhile are "
                    "stamped when they are read)");
            hold.lock();
        }
        const auto began = Clock::now();
        readerPaused_ = true;
        room_.wait(hold, [this] { return queued_.Bytes() < settings_.capacity || failure_; });
        readerPaused_ = false;
        paused_ += Clock::now() - began;
    }
    // The wait also ends when writing fails, so failure_ is looked at again before anything is
    // queued.
    if (failure_) {
        records.Clear();
        return false;
    }
    queued_.Take(records);
    work_.notify_one();
    return true;
}

void RecordWritingThread::SyncSoon() {
    std::lock_guard hold(lock_);
    syncRequested_ = true;
    work_.notify_one();
}

std::optional<Failure> RecordWritingThread::Finish() {
    {
        std::lock_guard hold(lock_);
        finishing_ = true;
        work_.notify_one();
    }
    // The lock is released before joining, since the writing thread needs it to finish. A second
    // call finds nothing to join.
    if (thread_.joinable()) thread_.join();
    std::lock_guard hold(lock_);
    return failure_;
}

void RecordWritingThread::Write() {
    // Due at once: the first record reaches the disk as soon as it is written.
    auto syncAt = Clock::now();
    std::unique_lock hold(lock_);
    for (;;) {
        const auto ready = [this] { return !queued_.Empty() || syncRequested_ || finishing_; };
        if (writer_.HasUnsynced()) {
            work_.wait_until(hold, syncAt, ready);
        } else {
            work_.wait(hold, ready);
        }
        // Everything queued is taken at once; the reading thread fills the queue again
        // meanwhile.
        batch_.Clear();
        batch_.Take(queued_);
        const bool syncNow = std::exchange(syncRequested_, false);
        // Read under the same lock that took the queue, so the last batch holds everything handed
        // over before Finish.
        const bool last = finishing_;  // nothing is handed over after Finish
        room_.notify_all();
        hold.unlock();

        std::optional<Failure> failure = WriteBatch();
        if (!failure && writer_.HasUnsynced() && (syncNow || last || Clock::now() >= syncAt)) {
            const auto began = Clock::now();
            failure = writer_.Sync();
            // Counted from the sync's start: one begun at 10.0 s that takes 0.4 s leaves the next
            // due at 11.0 s with the default interval.
            syncAt = began + settings_.syncInterval;
        }
        if (failure) {
            Fail(std::move(*failure));
            return;
        }
        hold.lock();
        if (behind_) CatchUp(hold);
        if (last) return;
    }
}

void RecordWritingThread::CatchUp(std::unique_lock<std::mutex>& hold) {
    // batch_ still holds what was just written, as it is cleared only at the next turn.
    heldRecords_ += batch_.Count();
    // Not while the reader, woken, has yet to hand over what it held: its pause is not over.
    if (!queued_.Empty() || readerPaused_) return;
    behind_ = false;
    const std::string message = "the disk caught up after " + Seconds(Clock::now() - behindSince_) +
                                " s: " + std::to_string(heldRecords_) +
                                " records waited for it, and " + "reading paused " +
                                Seconds(paused_) + " s in all";
    hold.unlock();
    report_(message);
    hold.lock();
}

std::optional<Failure> RecordWritingThread::WriteBatch() {
    std::optional<Failure> failure;
    batch_.ForEach([&](const CivilTime& stamp, std::string_view line) {
        failure = writer_.Append(stamp, line);
        return !failure;
    });
    return failure;
}

void RecordWritingThread::Fail(Failure failure) {
    // The records written before the failure are whole: they at least reach the disk.
    writer_.Sync();
    std::lock_guard hold(lock_);
    failure_ = std::move(failure);
    // Drops also what was handed over during the sync above; a reader waiting in Hand then wakes,
    // sees failure_ and returns false.
    queued_.Clear();
    room_.notify_all();
    failed_.Notify();
}

}  // namespace sondrel::recorder

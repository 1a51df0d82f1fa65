// The thread that puts a recording's records on the disk, so the thread that reads and stamps
// lines never waits for a write or a sync.
//
// The reading thread hands its stamped records over a turn at a time (Hand); this thread writes
// each with one write() (RawFileWriter) and syncs the file at least once a `syncInterval` while
// some are unsynced, at once when asked (SyncSoon: the source was lost, nothing may come for a
// while), and at the end (Finish: everything handed over is written first).
//
// The queue is bounded by `capacity` bytes of lines. A hand-over that finds it full waits until
// the disk has made room, so memory stays bounded and no record is dropped; the reading thread
// then reads nothing, and the source's own buffer (a TCP sender's flow control, a socket's or a
// tty's buffer in the kernel) holds what arrives. Growing the queue instead would only put the
// end off: a disk that never catches up would take all memory, and the records held in it would
// die with the process. The report says it twice, not once a record: when reading first has to
// wait (on the reading thread), and when the writing thread has written everything queued again
// (on the writing thread), with how many records the disk held up and how long reading paused.
// Lines read after such a pause carry the time they were read, not the time they arrived.
//
// A record that cannot be written or a sync that fails (a full disk, a write error) ends the
// writing: what was written before is synced, nothing more is taken, Hand returns false, the
// failure descriptor becomes readable for the reading thread's poll(), and Finish returns the
// failure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/wakeup_event.h"
#include "recorder/raw_file_writer.h"
#include "recorder/record_batch.h"

namespace sondrel::recorder {

class RecordWritingThread {
  public:
    using Clock = std::chrono::steady_clock;
    using Report = std::function<void(const std::string& message)>;

    struct Settings {
        Clock::duration syncInterval = std::chrono::seconds(1);
        std::size_t capacity = 16 * 1024 * 1024;
    };

    // `writer` is open; from now until Finish returns only this thread uses it (but for its
    // paths, which never change). `report` is called on the thread that calls Hand and on the
    // writing thread, so it must be safe to call from both at once.
    RecordWritingThread(RawFileWriter& writer, Settings settings, Report report);
    ~RecordWritingThread();  // Finish, its failure unheard: the caller has one of its own
    RecordWritingThread(const RecordWritingThread&) = delete;
    RecordWritingThread& operator=(const RecordWritingThread&) = delete;

    // Queues `records` (left empty) to be written, waiting while the queue is full. False when
    // writing has failed; the records are then dropped with the failure Finish returns.
    bool Hand(RecordBatch& records);
    // Asks for a sync as soon as what is queued now is written.
    void SyncSoon();
    // Writes everything handed over, syncs it and ends the thread; the failure of the writing,
    // if any. Called again, returns the same.
    std::optional<Failure> Finish();

    // Readable once writing has failed.
    int FailedDescriptor() const { return failed_.Descriptor(); }

  private:
    void Write();
    // Writes `batch_`; the failure of the record that could not be written.
    std::optional<Failure> WriteBatch();
    void Fail(Failure failure);
    // While behind: counts the batch just written, and reports the disk caught up once the
    // queue is empty.
    void CatchUp(std::unique_lock<std::mutex>& hold);

    RawFileWriter& writer_;
    const Settings settings_;
    const Report report_;
    WakeupEvent failed_;

    std::mutex lock_;
    std::condition_variable work_;  // for the writing thread: records, a sync request, the end
    std::condition_variable room_;  // for the reading thread: the queue was taken
    RecordBatch queued_;            // handed over, not yet taken by the writing thread
    bool syncRequested_ = false;
    bool finishing_ = false;
    std::optional<Failure> failure_;
    bool behind_ = false;  // reading has had to wait since the queue was last empty
    Clock::time_point behindSince_{};
    std::size_t heldRecords_ = 0;
    Clock::duration paused_{};
    bool readerPaused_ = false;  // the reading thread waits in Hand

    RecordBatch batch_;    // the writing thread's own: what it writes now
    std::jthread thread_;  // last: started once everything it uses is made
};

}  // namespace sondrel::recorder

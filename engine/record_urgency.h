// Which records have a moment to keep, and the worker thread's scheduling for them.
//
// A record keeps a moment when it is due now or later, or became due only a little while ago
// (the later records of a burst recorded at one moment). One overdue by more than that belongs to
// a feed that cannot keep up (a flood, a line slower than the recording) and a feed at full
// speed has no moments at all: such records gain nothing from leaving early and give way.
//
// The thread holds real-time priority from before the wait for such a record until the record
// has left, no longer: after the write the kernel still has to carry the bytes on (a
// pseudo-terminal's are moved by a kernel worker of ordinary priority), and a real-time thread
// reading its next record meanwhile would keep that work off its CPU. Only once the system has
// granted real-time priority does the thread step down for overdue records, because stepping
// back up from the largest nice value needs that same permission (a real-time thread ignores
// its nice value). When the system refuses, the thread stays as it was made and asks no more.
#pragma once

#include <chrono>

#include "platform/thread_scheduling.h"

namespace sondrel {

class RecordUrgency {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kMomentSlack = std::chrono::milliseconds(5);

    // `scheduling` (may be null: the thread is left as it is) acts on the calling thread, so
    // this object lives on the worker's thread.
    explicit RecordUrgency(ThreadScheduling* scheduling) : scheduling_(scheduling) {}
    ~RecordUrgency();  // the thread back to ordinary
    RecordUrgency(const RecordUrgency&) = delete;
    RecordUrgency& operator=(const RecordUrgency&) = delete;

    // For the record due at `due`, at `now`; `fullSpeed`: the feed plays without waits. True
    // when the record keeps a moment; the thread is then scheduled for it.
    bool ForRecord(Clock::time_point due, Clock::time_point now, bool fullSpeed);
    // The record has left (or could not): ordinary again until the next one with a moment.
    void Left();

  private:
    void Take(ThreadRole role);

    ThreadScheduling* scheduling_;
    ThreadRole role_ = ThreadRole::kOrdinary;
    bool granted_ = false;  // the system has granted real-time priority
    bool refused_ = false;  // the system refused real-time priority
};

}  // namespace sondrel

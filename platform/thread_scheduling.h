// How the calling thread is scheduled while it plays a feed.
//
// A record with a moment to keep leaves from a thread at real-time priority where the system
// permits it (root, CAP_SYS_NICE, or an rtprio limit of the kind audio users are given), so that
// feeds flooding the line, the screen and the kernel's own work cannot make it late. A thread
// sending records that are long overdue (a flood, a feed at full speed) gives way to every other
// thread at the largest nice value meanwhile. Without the permission threads are scheduled as
// they were made.
#pragma once

namespace sondrel {

enum class ThreadRole {
    kOrdinary,  // as threads are made: normal scheduling at the program's nice value
    kMoment,    // first-in first-out real-time scheduling at the lowest real-time priority
    kBulk,      // normal scheduling at the largest nice value
};

class ThreadScheduling {
  public:
    virtual ~ThreadScheduling() = default;
    // Schedules the calling thread for `role`; false when the system refuses it. kBulk and
    // kOrdinary leave real-time scheduling even then: only the nice value can be refused.
    virtual bool Assume(ThreadRole role) = 0;
};

// The kernel's scheduler. A thread the program forks from keeps none of the real-time priority
// in the child.
class PosixThreadScheduling final : public ThreadScheduling {
  public:
    // The program's nice value is the calling thread's now (`nice sondrel-play` is respected).
    PosixThreadScheduling();
    bool Assume(ThreadRole role) override;

  private:
    int ordinaryNice_;
};

}  // namespace sondrel

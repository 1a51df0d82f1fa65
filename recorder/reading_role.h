// How the thread that reads and stamps lines is scheduled.
//
// A line's stamp is the moment the thread reads its first bytes, so the thread waits for its
// input at real-time priority where the system permits it (root, CAP_SYS_NICE or an rtprio
// limit), as a player's thread waits for a record's moment: builds, the screen and other
// programs then cannot make a stamp late. It sleeps in poll() between lines and hands what it
// read to the writing thread without waiting for the disk, so it holds a CPU only as long as
// reading takes. A flood (a turn that reads all it may at once) has no moments to keep: the
// thread is ordinary meanwhile, so it cannot keep everything else off a CPU, and waits at
// real-time priority again once its source is idle. When the system refuses, the thread stays
// as it was made and asks no more.
#pragma once

#include "platform/thread_scheduling.h"

namespace sondrel::recorder {

class ReadingRole {
  public:
    // `scheduling` (may be null: the thread is left as it is) acts on the calling thread, so
    // this object lives on the reading thread.
    explicit ReadingRole(ThreadScheduling* scheduling) : scheduling_(scheduling) {}
    ~ReadingRole();  // the thread back to ordinary
    ReadingRole(const ReadingRole&) = delete;
    ReadingRole& operator=(const ReadingRole&) = delete;

    // The source has nothing more for now: the next line has a moment to be stamped at.
    void Waiting();
    // Lines come faster than they are read.
    void Flooded();

  private:
    void Take(ThreadRole role);

    ThreadScheduling* scheduling_;
    ThreadRole role_ = ThreadRole::kOrdinary;
    bool refused_ = false;
};

}  // namespace sondrel::recorder

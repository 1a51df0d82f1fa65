// The write lock shared by every copy of Sondrel on the machine.
//
// A process-wide mutex orders the threads of this process; flock() on the lock file orders the
// processes (flock alone would let two threads of one process in at once, since they share the
// open file). The lock file is Sondrel.lock in $XDG_RUNTIME_DIR, else /tmp/Sondrel-<uid>.lock;
// SONDREL_LOCK names another file. A holder that dies releases it.
//
// Held for exactly one payload's write. Usable with std::lock_guard / std::unique_lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "stop_signal.h"
#include "unique_fd.h"

namespace sondrel {

class WriteLock {
  public:
    // Opens (creating if need be) the machine-wide lock file. Without a usable lock file the
    // lock still orders this process's threads.
    WriteLock();
    explicit WriteLock(const std::string& lockFilePath);

    void lock();
    void unlock();
    // lock(), except that waiting for another process to let go ends when `stop` is raised
    // (false, nothing held), so a copy of the program stuck behind a held-up port never keeps
    // this one from stopping.
    bool LockUnlessStopped(const StopSignal& stop);

    static std::string DefaultPath();

  private:
    std::mutex threads_;
    UniqueFd file_;
};

}  // namespace sondrel

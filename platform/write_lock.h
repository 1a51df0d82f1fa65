// The write lock shared by every copy of Sondrel on the machine.
//
// An in-process gate orders the threads of this process; flock() on the lock file orders the
// processes (flock alone would let two threads of one process in at once, since they share the
// open file). The site settings name the lock file; a holder that dies releases it.
//
// The gate is handed over in the order the threads asked for it: a feed that floods the line
// (records 0 ms apart) would otherwise take it back each time it lets go, before the woken
// waiter runs, and a paced feed would leave late behind it. A thread whose record has a moment
// to keep goes ahead of those sending overdue records, in its own first-come order: overdue
// records have missed their moment already, and records that keep moments are paced, so the
// overdue ones still get the time between them.
//
// Held for exactly one payload's write: TakeUnlessStopped gives a Hold, the write is made, the
// Hold goes out of scope. Only a Hold lets go, so no return or exception can leave the lock held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel {

class WriteLock {
  public:
    // Opens (creating if need be) the machine-wide lock file. Without a usable lock file the
    // lock still orders this process's threads.
    explicit WriteLock(const std::string& lockFilePath);

    // The lock held: let go when the Hold is destroyed. A moved-from Hold holds nothing.
    class Hold {
      public:
        Hold(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

      private:
        friend class WriteLock;
        explicit Hold(WriteLock& lock) : lock_(&lock) {}
        WriteLock* lock_;
    };

    // Takes the lock, waiting as long as it takes unless `stop` is raised: then the wait ends
    // within milliseconds (nothing, nothing held). A writer held up by flow control, of another
    // run of this process or of another copy of the program, therefore never keeps a stopped one
    // waiting. `keepsMoment`: the record to be written is due now or later, not long overdue.
    [[nodiscard]] std::optional<Hold> TakeUnlessStopped(const StopSignal& stop,
                                                        bool keepsMoment = false);

    // Threads of this process waiting for the lock now.
    std::size_t Waiters() const;

  private:
    bool EnterGate(const StopSignal& stop, bool keepsMoment);
    void LeaveGate();
    void Release();  // by the Hold only

    mutable std::mutex gateLock_;
    std::condition_variable gateOpened_;
    bool held_ = false;  // a thread of this process holds the lock
    // Tickets of the threads waiting, first come first: those keeping a moment, the others.
    std::deque<std::uint64_t> momentWaiting_;
    std::deque<std::uint64_t> overdueWaiting_;
    std::uint64_t nextTicket_ = 1;
    std::uint64_t handedTo_ = 0;  // the ticket the last holder gave the gate to (0: none)
    UniqueFd file_;
};

}  // namespace sondrel

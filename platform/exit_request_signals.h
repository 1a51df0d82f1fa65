// SIGINT, SIGTERM and SIGHUP, the requests to end a program, read from a descriptor instead of
// run as handlers. A hang-up ends a program as SIGTERM does, cleanly and with status 0 (a
// service re-reads its rig file when restarted, not on SIGHUP); a program started with SIGHUP
// ignored (nohup) keeps ignoring it.
//
// Open blocks the signals in the calling thread and returns a signalfd on which they arrive.
// Made first thing in main(), before any thread exists (the toolkit's included), every thread
// started later inherits the block: none is ever interrupted mid-write, none can be picked for
// the default action that would end the program, and the request reaches the one loop that polls
// the descriptor beside its other waits. No handler, no global, no self-pipe.
//
// The descriptor is readable while a signal is pending. Raised asks without taking it (raised
// stays raised, for a loop that looks more than once); Take reads it, for a loop that must wait
// again, such as a toolkit's notifier.
//
// The block is never undone, not even by the destructor: a second SIGTERM that comes while the
// program winds down after the first must not end it with the signal's own status. A child
// started after Open inherits the block across exec; a program that starts children that are
// not Sondrel's own gives them back an empty mask.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <optional>

#include "platform/outcome.h"
#include "platform/unique_fd.h"

namespace sondrel {

class ExitRequestSignals {
  public:
    static Outcome<ExitRequestSignals> Open() { return Open({SIGINT, SIGTERM, SIGHUP}); }
    // The same for other signals (the tests use SIGUSR1 and SIGUSR2).
    static Outcome<ExitRequestSignals> Open(std::initializer_list<int> which);

    int Descriptor() const { return descriptor_.Get(); }
    // True while one of the signals is pending on the descriptor.
    bool Raised() const;
    // The signal waiting, if any, read off the descriptor (without blocking).
    std::optional<int> Take() const;

  private:
    explicit ExitRequestSignals(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {}
    UniqueFd descriptor_;
};

}  // namespace sondrel

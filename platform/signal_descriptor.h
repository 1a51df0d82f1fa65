// Signals read from a descriptor instead of run as handlers.
//
// Open blocks the given signals in the calling thread (threads it starts later inherit that)
// and returns a signalfd on which they arrive: it becomes readable once one of them is pending
// and stays so, since nothing here reads it. A program that waits in poll() puts it beside its
// other descriptors, so a SIGTERM ends the wait without a handler, a global or a self-pipe.
// Destruction takes any of them still pending as handled (the program has seen the descriptor
// readable and acted on it), closes the descriptor and unblocks them again.
#pragma once

#include <signal.h>

#include <initializer_list>

#include "platform/outcome.h"
#include "platform/unique_fd.h"

namespace sondrel {

class SignalDescriptor {
  public:
    static Outcome<SignalDescriptor> Open(std::initializer_list<int> signals);

    SignalDescriptor(SignalDescriptor&& other) noexcept;
    SignalDescriptor& operator=(SignalDescriptor&&) = delete;
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;
    ~SignalDescriptor();

    int Descriptor() const { return descriptor_.Get(); }
    // True once one of the signals is pending.
    bool Raised() const;

  private:
    SignalDescriptor(UniqueFd descriptor, const sigset_t& blocked);

    UniqueFd descriptor_;
    sigset_t blocked_{};  // the signals this object blocked (and unblocks again)
    bool owns_ = false;
};

}  // namespace sondrel

// Ctrl-C (SIGINT) or SIGTERM asking a benchmark to end early.
//
// The program measured runs in a process group of its own, so the terminal's Ctrl-C never
// reaches it; a benchmark killed by the signal would leave it running. While an Interruption
// exists the two signals only mark it raised and make its descriptor readable, so the benchmark
// can stop the program, print what it has and end.
#pragma once

#include "platform/unique_fd.h"

namespace sondrel::bench {

class Interruption {
  public:
    Interruption();   // catches SIGINT and SIGTERM
    ~Interruption();  // puts their previous handling back
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    bool Raised() const;
    // Readable once raised, for poll() beside other descriptors.
    int Descriptor() const { return readEnd_.Get(); }

  private:
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
};

// A descriptor that becomes readable when process `pid` ends (pidfd); invalid if unsupported.
UniqueFd ProcessEndDescriptor(int pid);

}  // namespace sondrel::bench

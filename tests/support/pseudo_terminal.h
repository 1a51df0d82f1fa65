// A pseudo-terminal pair standing in for a serial line: the program opens the slave by its
// path as it would a serial device; the test reads what arrived from the master.
#pragma once

#include <chrono>
#include <string>

#include "platform/unique_fd.h"

namespace sondrel::test {

class PseudoTerminal {
  public:
    PseudoTerminal();  // the slave end is closed again, so only the program holds it open

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_.Get(); }

    // Reads from the master until `count` bytes have arrived or `timeout` passes; never more, so
    // whatever follows is left for the next read.
    std::string ReadExactly(std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads until `text` has arrived (returns everything read) or `timeout` passes.
    std::string ReadUntil(const std::string& text,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whatever is waiting now, without blocking.
    std::string ReadAvailable();

  private:
    UniqueFd master_;
    std::string slavePath_;
};

}  // namespace sondrel::test

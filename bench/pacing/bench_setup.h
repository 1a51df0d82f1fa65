// What the pacing benchmark plays into: a data directory of generated RAW files and a
// pseudo-terminal standing in for the serial line.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {

// A data root (ZYLShip) in a fresh temporary directory, removed with its files on destruction.
class DataRoot {
  public:
    DataRoot() : root_(dir_.Root()) {}

    const std::string& Root() const { return root_; }  // ends with "/"
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        dir_.Write("SondrelData/" + name, bytes);
    }

  private:
    test::TempDir dir_;
    std::string root_;
};

// A pseudo-terminal in raw mode; the program opens the slave by path, the benchmark reads the
// master and stamps every line with its arrival time.
class LineReader {
  public:
    using Clock = std::chrono::steady_clock;
    struct Line {
        std::string text;  // without its LF
        Clock::time_point arrived;
    };

    const std::string& SlavePath() const { return terminal_.SlavePath(); }
    // Reads lines until `done(lines)` holds or `timeout` passes; false on timeout.
    template <typename Done>
    bool ReadLines(std::vector<Line>& lines, Done done, std::chrono::seconds timeout);

  private:
    bool ReadSome(std::vector<Line>& lines, int timeoutMs);
    test::PseudoTerminal terminal_;
    std::string partial_;
};

template <typename Done>
bool LineReader::ReadLines(std::vector<Line>& lines, Done done, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done(lines)) {
        if (Clock::now() >= deadline) return false;
        ReadSome(lines, 100);
    }
    return true;
}

// Peak resident set size of this process in KiB.
long PeakRssKiB();

}  // namespace sondrel::bench

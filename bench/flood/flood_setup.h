// What the flood benchmark plays: a data root with five feeds whose records all carry the same
// time (no gap between them), and a pseudo-terminal whose far end a thread reads as fast as the
// bytes come.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {

inline const std::vector<std::string> kFeeds = {"GPS", "GYRO", "DEPTH", "WIND", "LOG"};
inline constexpr char kTimeStamp[] = "FLOOD";

// A temporary data root (ending with "/") with SondrelData/<feed>_FLOOD.raw; removed at the end.
class FloodData {
  public:
    explicit FloodData(int recordsPerFeed);
    const std::string& Root() const { return root_; }

  private:
    test::TempDir dir_;
    std::string root_;
};

// A pseudo-terminal; the slave path goes to the program, the master is drained by a thread.
class DrainedTerminal {
  public:
    DrainedTerminal();
    ~DrainedTerminal();
    DrainedTerminal(const DrainedTerminal&) = delete;
    DrainedTerminal& operator=(const DrainedTerminal&) = delete;
    const std::string& SlavePath() const { return terminal_.SlavePath(); }
    std::uint64_t BytesRead() const { return bytes_.load(); }

  private:
    test::PseudoTerminal terminal_;
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> done_{false};
    std::thread reader_;
};

}  // namespace sondrel::bench

// One case of the benchmark: sondrel-play at full speed and cut(1) over the same files, timed
// round after round in turn, each from its spawn to its exit, with the player's peak memory.
#pragma once

#include <string>
#include <vector>

#include "bench/timing/timed_process.h"

namespace sondrel::bench {

struct AgainstCut {
    std::string name;  // printed before each of its lines
    std::vector<std::string> play;
    std::vector<std::string> cut;
    StandardOutput output;
};

struct AgainstCutFigures {
    bool ran = false;        // false when a run failed (already told on standard error)
    double playSeconds = 0;  // medians
    double cutSeconds = 0;
    double ratio = 0;        // the median of the rounds' ratios play/cut
    long playPeakRssKb = 0;  // the largest of the rounds
};

// Prints every round and the case's medians.
AgainstCutFigures RunAgainstCut(const AgainstCut& bench, int rounds);

double Median(std::vector<double> values);

}  // namespace sondrel::bench

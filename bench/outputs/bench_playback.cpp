/*
 * Keeps the generated files and their index in step, and holds the duration and percentile
 * arithmetic the output benchmarks share.
 */
#include "bench/outputs/bench_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sondrel::bench {

std::int32_t BenchPlayback::AddFile(const std::string& name, const std::string& contents) {
    dir_.Write("SondrelData/" + name, contents);
    // The index size before insertion is the next key, so keys run 0, 1, 2 in the order of the
    // calls.
    const auto key = static_cast<std::int32_t>(files_.size());
    files_.insert_or_assign(key, name);
    return key;
}

void BenchPlayback::FileProblemFound(FileProblem, const std::string& fileName) {
    std::fprintf(stderr, "cannot play %s\n", fileName.c_str());
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Five values at p = 0.5 give ceil(2.5) = 3, so index 2; rank 0 is held at the first value.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

}  // namespace sondrel::bench

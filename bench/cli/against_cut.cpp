/*
 * Times the player and cut over the same files in alternating rounds and reduces the rounds to
 * medians. Both are timed to their exit, with no marker to wait for. One failed run ends the case.
 */
#include "bench/cli/against_cut.h"

#include <algorithm>
#include <cstdio>

namespace sondrel::bench {

// Sorts its own copy. An even count gives the upper of the two middle values, {1, 2, 3, 4} giving
// 3; no values give 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

AgainstCutFigures RunAgainstCut(const AgainstCut& bench, int rounds) {
    AgainstCutFigures figures;
    std::vector<double> playSeconds, cutSeconds, ratios;
    for (int round = 1; round <= rounds; ++round) {
        const ProcessTiming played = TimeProcess(bench.play, "", bench.output);
        const ProcessTiming floor = TimeProcess(bench.cut, "", bench.output);
        if (!played.started || played.exitStatus != 0 || !floor.started || floor.exitStatus != 0) {
            std::fprintf(stderr, "bench_cli: %s: a run failed (sondrel-play status %d, cut %d)\n%s",
                         bench.name.c_str(), played.exitStatus, floor.exitStatus,
                         played.errorOutput.c_str());
            // `ran` is still false here, which tells the caller to disregard the other figures.
            return figures;
        }
        playSeconds.push_back(played.exitSeconds);
        cutSeconds.push_back(floor.exitSeconds);
        ratios.push_back(played.exitSeconds / floor.exitSeconds);
        figures.playPeakRssKb = std::max(figures.playPeakRssKb, played.peakRssKb);
        std::printf("%s round %d: play %.3f s, cut %.3f s, ratio %.2f, play peak RSS %ld KiB\n",
                    bench.name.c_str(), round, played.exitSeconds, floor.exitSeconds, ratios.back(),
                    played.peakRssKb);
    }
    figures.ran = true;
    figures.playSeconds = Median(playSeconds);
    figures.cutSeconds = Median(cutSeconds);
    // Not the quotient of the two medians: play {2, 3, 4} against cut {1, 2, 1} has ratios {2,
    // 1.5, 4} and gives 2, while the medians 3 and 1 would give 3.
    figures.ratio = Median(ratios);
    std::printf("%s median: play %.3f s, cut %.3f s, ratio %.2f; play peak RSS %ld KiB\n",
                bench.name.c_str(), figures.playSeconds, figures.cutSeconds, figures.ratio,
                figures.playPeakRssKb);
    return figures;
}

}  // namespace sondrel::bench

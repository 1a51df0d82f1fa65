// Reads rig files of 100,000 lines the way sondrel-play does (the whole option reading: the
// file, each line's check, one parse of every word) and prints the time each takes, the best of
// five. The goal is under a second for each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "cli/play_options.h"
#include "cli/rig_file.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    std::string text;
};

std::string Repeat(const std::string& lines, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += lines;
    return text;
}

}  // namespace

int main() {
    using namespace sondrel;
    const test::TempDir dir;
    const Case cases[] = {
        // Ten bytes a line: 100,000 lines fit the limit.
        {"100,000 --speed lines", Repeat("--speed=2\n", 100'000) + "GPS_1.raw\n"},
        {"100,000 --to lines, 2 routes", Repeat("--to G=-\n--to=/a\n", 50'000) + "G_1.raw\n"},
        {"100,000 lines of every kind",
         Repeat("--once\n--poll 1\n--only=GGA\n# note\n\n--to=COM1\n--start-at=01:00:00\n"
                "--retime\n--speed max\n-q\n",
                10'000) +
             "GPS_1.raw\n"},
        {"just under 1 MiB of comments, then what to play",
         Repeat("# " + std::string(97, 'c') + "\n", 10'400) + "--once\nGPS_1.raw\n"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        if (c.text.size() > play::kRigFileMaxBytes) {
            std::printf("%s: %zu bytes, over the limit\n", c.name, c.text.size());
            return 2;
        }
        const std::string path = dir.Write("bench.rig", c.text).string();
        double best = 1e9;
        double bestCpu = 1e9;  // the CPU time the process took, less the machine's load
        std::string error;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            const std::clock_t cpuStart = std::clock();
            const play::OptionsRead read = play::ReadPlayOptions({"--rig", path});
            const std::chrono::duration<double> took = Clock::now() - start;
            best = std::min(best, took.count());
            bestCpu = std::min(bestCpu, double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            error = read.error;
        }
        std::printf("%-50s %8zu bytes  %7.3f s (CPU %.3f s)%s%s\n", c.name, c.text.size(), best,
                    bestCpu, error.empty() ? "" : "  refused: ", error.c_str());
        if (!error.empty() || best >= 1.0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// catalogue_bench [--root DIR] [--categories N] [--timestamps N] [--runs N] [--mode lists|sondrel]
//
// Writes the data root (a fresh temporary one unless --root names one to keep and reuse), then
// times `ls -f` on its data directory and the start-up of a process that catalogues it and fills
// the lists, in turn, --runs pairs after one warm-up pair, and prints each one's median, the
// median of the pairs' ratios (goal <= 1.5) and the peak RSS of the start-up process.
//
// --mode sondrel times the real executable: it starts unattended on the data root with a launch
// argument that has no "@", so right after the catalogue fill and the port selection it reports
// "Cannot find the serial port setting" on standard error and ends; that line marks the dialog
// ready. --mode lists (the default when the executable is not built) times this program's own
// stand-in: catalogue and bulk-add to two list widgets.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/catalogue/bench_data.h"
#include "bench/catalogue/fill_child.h"
#include "bench/timing/timed_process.h"

namespace {

using sondrel::bench::ProcessTiming;

struct Options {
    std::string root;
    sondrel::bench::DataShape shape;
    int runs = 5;
    std::string mode;
};

const char* const kSondrelReadyMarker = "Cannot find the serial port setting";

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--root") {
            options.root = value;
            if (!options.root.empty() && options.root.back() != '/') options.root += '/';
        } else if (arg == "--categories") {
            options.shape.categories = std::strtoul(value.c_str(), nullptr, 10);
        } else if (arg == "--timestamps") {
            options.shape.timeStamps = std::strtoul(value.c_str(), nullptr, 10);
        } else if (arg == "--runs") {
            options.runs = std::max(1, std::atoi(value.c_str()));
        } else if (arg == "--mode") {
            options.mode = value;
        } else {
            return false;
        }
    }
    return true;
}

std::string SelfPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The goal: start-up (process start to lists filled) at most this many times `ls -f`.
constexpr double kGoal = 1.5;

struct RunTimes {
    std::vector<double> times;
    long peakRssKb = 0;
    double Median() const { return Sorted()[times.size() / 2]; }
    double Fastest() const { return Sorted().front(); }
    std::vector<double> Sorted() const {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

// One run of the command; the first run of each (run 0) only warms caches and is not counted.
bool TimeRun(const std::vector<std::string>& argv, const std::string& marker, bool counted,
             RunTimes& result, std::string& lastError) {
    const ProcessTiming timing = sondrel::bench::TimeProcess(argv, marker);
    if (!timing.started || (!marker.empty() && !timing.sawMarker)) {
        lastError = timing.started ? timing.errorOutput : "cannot start " + argv[0];
        return false;
    }
    if (counted) result.times.push_back(timing.readySeconds);
    result.peakRssKb = std::max(result.peakRssKb, timing.peakRssKb);
    return true;
}

// Runs `ls -f` and the start-up in turn, so that both meet the same machine load as it drifts;
// the ratio is the median of each pair's.
bool TimePairs(const std::vector<std::string>& ls, const std::vector<std::string>& start,
               const std::string& marker, int runs, RunTimes& lsTimes, RunTimes& startTimes,
               RunTimes& ratios, std::string& lastError) {
    for (int run = 0; run <= runs; ++run) {
        if (!TimeRun(ls, "", run > 0, lsTimes, lastError) ||
            !TimeRun(start, marker, run > 0, startTimes, lastError)) {
            return false;
        }
        if (run > 0) ratios.times.push_back(startTimes.times.back() / lsTimes.times.back());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") {
        return sondrel::bench::RunFillChild(argc, argv, argv[2]);
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: catalogue_bench [--root DIR] [--categories N] [--timestamps N] "
                     "[--runs N] [--mode lists|sondrel]\n");
        return 2;
    }
#ifdef SONDREL_BENCH_EXECUTABLE
    const std::string sondrel = SONDREL_BENCH_EXECUTABLE;
#else
    const std::string sondrel;
#endif
    if (options.mode.empty()) options.mode = sondrel.empty() ? "lists" : "sondrel";
    if (options.mode == "sondrel" && sondrel.empty()) {
        std::fprintf(stderr, "catalogue_bench: the Sondrel executable is not part of this build\n");
        return 2;
    }

    bool temporaryRoot = false;
    if (options.root.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/sondrel-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("catalogue_bench: mkdtemp");
            return 1;
        }
        options.root = pattern + "/";
        temporaryRoot = true;
    }
    const std::string dataDirectory = options.root + "SondrelData/";
    std::error_code ignored;
    std::filesystem::create_directories(options.root, ignored);
    const std::size_t files = options.shape.Files();
    if (sondrel::bench::CountRawEntries(dataDirectory) != files) {
        std::printf("writing %zu files to %s ...\n", files, dataDirectory.c_str());
        std::fflush(stdout);
        const std::string error = sondrel::bench::WriteDataDirectory(dataDirectory, options.shape);
        if (!error.empty()) {
            std::fprintf(stderr, "catalogue_bench: %s\n", error.c_str());
            return 1;
        }
    }

    // The child processes read these; this process has no other threads.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ZYLSHIP", options.root.c_str(), 1);
    setenv("SONDREL_UNATTENDED", "1", 1);
    const std::string lockFile = options.root + "Sondrel.lock";
    setenv("SONDREL_LOCK", lockFile.c_str(), 1);

    int status = 0;
    RunTimes ls;
    RunTimes start;
    RunTimes ratios;
    std::string error;
    const std::vector<std::string> lsCommand = {"/bin/ls", "-f", dataDirectory};
    std::vector<std::string> startCommand;
    std::string marker;
    if (options.mode == "sondrel") {
        startCommand = {sondrel, "NO-PORT-SETTING"};
        marker = kSondrelReadyMarker;
    } else {
        startCommand = {SelfPath(), "--child", options.root};
        marker = sondrel::bench::kReadyMarker;
    }
    if (!TimePairs(lsCommand, startCommand, marker, options.runs, ls, start, ratios, error)) {
        std::fprintf(stderr, "catalogue_bench: run failed:\n%s\n", error.c_str());
        status = 1;
    } else {
        const double ratio = ratios.Median();
        double load = 0;
        getloadavg(&load, 1);
        std::printf("files:      %zu (%zu categories x %zu time stamps), load average %.2f\n",
                    files, options.shape.categories, options.shape.timeStamps, load);
        std::printf("ls -f:      median %.1f ms, fastest %.1f ms (%d runs)\n", ls.Median() * 1e3,
                    ls.Fastest() * 1e3, options.runs);
        std::printf(
            "start-up:   median %.1f ms, fastest %.1f ms (%s: process start to lists "
            "filled)\n",
            start.Median() * 1e3, start.Fastest() * 1e3, options.mode.c_str());
        std::printf("ratio:      %.2f median of the pairs, %.2f lowest (goal <= %.1f) %s\n", ratio,
                    ratios.Fastest(), kGoal, ratio <= kGoal ? "MET" : "MISSED");
        std::printf("peak RSS:   %.1f MiB start-up (ls -f %.1f MiB)\n",
                    static_cast<double>(start.peakRssKb) / 1024.0,
                    static_cast<double>(ls.peakRssKb) / 1024.0);
        if (ratio > kGoal) status = 3;
    }
    if (temporaryRoot) std::filesystem::remove_all(options.root, ignored);
    return status;
}

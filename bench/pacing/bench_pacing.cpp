// bench_pacing: plays generated recordings to a pseudo-terminal through the real engine and
// measures how closely the records arrive to their recorded timing.
//
//   bench_pacing [single|multi|all]   (default all)
//
// single: one worker, 400 records 25 ms apart. Each record's error is its arrival minus its due
//         moment (the first record's arrival plus its recorded offset). Prints the median and
//         99th percentile of the absolute error, the drift (error of the last record) and the
//         process's peak RSS. Goals: median <= 1 ms, p99 <= 5 ms, drift <= 10 ms.
// multi:  five workers on one port at once, each 400 records at 200 records/s with groups of
//         records sharing one time stamp (0 ms gaps); every stream must arrive complete and in
//         order.
// Exit status 0 when every goal of the modes run was met.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/pacing/bench_setup.h"
#include "engine/pacing_clock.h"
#include "engine/playback_run.h"
#include "tests/support/serial_output.h"

namespace sondrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The benchmark looks at the wire only; a file problem is worth a line.
class SilentEvents : public PlaybackEvents {
  public:
    void RecordSent(const std::string&) override {}
    void FileProblemFound(FileProblem, const std::string& fileName) override {
        std::fprintf(stderr, "cannot play %s\n", fileName.c_str());
    }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

struct Setup {
    DataRoot data;
    LineReader line;
    RawFileIndex files;
    SilentEvents events;
    std::atomic<std::int32_t> pollInterval{0};
    WriteLock lock{data.Root() + "Sondrel.lock"};
    PlaybackControl control;
    SteadyPacingClock clock;

    PlaybackContext Context() {
        return {files, data.Root() + "SondrelData/", pollInterval, events, lock, clock, control};
    }
};

bool Single() {
    constexpr int kRecords = 400;
    constexpr int kGapMs = 25;
    Setup setup;
    std::string file;
    for (int i = 0; i < kRecords; ++i) {
        char payload[32];
        std::snprintf(payload, sizeof payload, "$BENCH,%03d", i);
        file += test::RawRecord(static_cast<long long>(i) * kGapMs, payload);
    }
    setup.data.WriteRaw("PACE_T1.raw", file);
    setup.files[0] = "PACE_T1.raw";

    auto port = test::OpenSerialOutput(setup.line.SlavePath());
    if (!port) {
        std::perror("open COM1");
        return false;
    }
    std::vector<LineReader::Line> lines;
    bool complete;
    {
        PlaybackRun run(port, setup.Context());
        run.StartWorker(0);
        complete = setup.line.ReadLines(
            lines, [&](const auto& got) { return got.size() >= kRecords; },
            std::chrono::seconds(60));
    }
    if (!complete) {
        std::printf("single: only %zu of %d records arrived\n", lines.size(), kRecords);
        return false;
    }
    std::vector<double> errors;
    bool inOrder = true;
    for (int i = 0; i < kRecords; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "$BENCH,%03d", i);
        inOrder = inOrder && lines[static_cast<std::size_t>(i)].text == expected;
        const auto due = lines[0].arrived + std::chrono::milliseconds(i * kGapMs);
        errors.push_back(std::fabs(Ms(lines[static_cast<std::size_t>(i)].arrived - due)));
    }
    const double median = Percentile(errors, 0.5);
    const double p99 = Percentile(errors, 0.99);
    const double drift = Ms(lines[kRecords - 1].arrived - lines[0].arrived) -
                         static_cast<double>((kRecords - 1) * kGapMs);
    const bool met = inOrder && median <= 1.0 && p99 <= 5.0 && std::fabs(drift) <= 10.0;
    std::printf("single: %d records %d ms apart, %s\n", kRecords, kGapMs,
                inOrder ? "in order" : "OUT OF ORDER");
    std::printf("  median error %.3f ms (goal <= 1)\n", median);
    std::printf("  p99 error    %.3f ms (goal <= 5)\n", p99);
    std::printf("  drift        %+.3f ms after %d records (goal <= 10)\n", drift, kRecords);
    std::printf("  goals %s\n", met ? "met" : "MISSED");
    return met;
}

bool Multi() {
    static constexpr int kWorkers = 5;
    static constexpr int kRecords = 400;
    Setup setup;
    for (int w = 0; w < kWorkers; ++w) {
        std::string file;
        for (int i = 0; i < kRecords; ++i) {
            // 200 records/s; in every group of 20 the last five share one time stamp.
            const long long ms = 5LL * (i - i % 20 + std::min(i % 20, 15));
            file += test::RawRecord(ms, "W" + std::to_string(w) + " " + std::to_string(i));
        }
        const std::string name = "MULTI" + std::to_string(w) + "_T1.raw";
        setup.data.WriteRaw(name, file);
        setup.files[w] = name;
    }
    auto port = test::OpenSerialOutput(setup.line.SlavePath());
    if (!port) {
        std::perror("open COM1");
        return false;
    }
    std::vector<int> next(kWorkers, 0);  // the sequence number each stream must send next
    bool inOrder = true;
    std::size_t checked = 0;
    const auto start = Clock::now();
    std::vector<LineReader::Line> lines;
    bool complete;
    {
        PlaybackRun run(port, setup.Context());
        for (int w = 0; w < kWorkers; ++w) run.StartWorker(w);
        complete = setup.line.ReadLines(
            lines,
            [&](const auto& got) {
                for (; checked < got.size(); ++checked) {
                    int worker = -1;
                    int sequence = -1;
                    if (std::sscanf(got[checked].text.c_str(), "W%d %d", &worker, &sequence) != 2 ||
                        worker < 0 || worker >= kWorkers) {
                        inOrder = false;
                        continue;
                    }
                    auto& expected = next[static_cast<std::size_t>(worker)];
                    if (expected >= kRecords) continue;  // the stream has started over
                    if (sequence != expected) inOrder = false;
                    expected = sequence + 1;
                }
                return std::all_of(next.begin(), next.end(), [](int n) { return n >= kRecords; });
            },
            std::chrono::seconds(60));
    }
    const double elapsed = Ms(Clock::now() - start);
    const bool met = complete && inOrder;
    std::printf("multi: %d workers x %d records at 200/s (0 ms gaps in places) on one port\n",
                kWorkers, kRecords);
    std::printf("  streams %s, %s, %.0f ms for a %d ms recording\n",
                complete ? "complete" : "INCOMPLETE", inOrder ? "in order" : "OUT OF ORDER",
                elapsed, 5 * (kRecords - 5));
    std::printf("  goals %s\n", met ? "met" : "MISSED");
    return met;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "all";
    if (mode != "single" && mode != "multi" && mode != "all") {
        std::fprintf(stderr, "usage: %s [single|multi|all]\n", argv[0]);
        return 2;
    }
    bool met = true;
    if (mode != "multi") met = sondrel::bench::Single() && met;
    if (mode != "single") met = sondrel::bench::Multi() && met;
    std::printf("peak RSS %ld KiB\n", sondrel::bench::PeakRssKiB());
    return met ? 0 : 1;
}

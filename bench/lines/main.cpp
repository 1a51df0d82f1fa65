// bench_lines: one sondrel-play driving many lines at the recorded pace, and its keys under load.
//
//   bench_lines [--lines N] [--feeds-per-line F] [--seconds S]     (default 64, 4, 20)
//
// Writes N x F recordings of 10 records a second, all recorded from the same moment, and a rig
// file that sends each line's F feeds to a UDP socket of its own on 127.0.0.1
// (`--to CATEGORY=udp://127.0.0.1:PORT`). The player runs with a pseudo-terminal as its
// controlling terminal and standard input, as from a shell, so it takes keys; a thread stamps
// every datagram as it is read. The run:
//   S seconds at 1x      every record's error from its due moment (the schedule fitted to all
//                        of them by the median), goals: median <= 0.5 ms, 99th percentile
//                        <= 2 ms; the spread of each moment's records over every feed and over
//                        the lines (each line's first record); records missing or doubled
//   "]" (2x), 10 s       the time from the key to the first moment whose records all arrived
//                        within 2 ms of the new schedule
//   Right (+10 s), 10 s  the records each feed goes on with (the same on every feed), and the
//                        time from the key to the first moment in step, likewise
//   q                    the player's exit status, CPU time per record and peak resident memory
// Exit status 0 when the goals were met.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/lines/line_figures.h"
#include "bench/lines/player_on_terminal.h"
#include "bench/lines/udp_arrivals.h"
#include "bench/support/generated_sentence.h"
#include "bench/support/machine_load.h"
#include "bench/support/schedule_figures.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kGap = 100ms;  // 10 records a second
constexpr auto kAfterKey = 10s;
constexpr auto kSettle = 2s;  // after a key, before the new schedule is fitted
constexpr double kInStepMs = 2.0;
constexpr double kMedianGoalMs = 0.5;
constexpr double kP99GoalMs = 2.0;

struct Options {
    int lines = 64;
    int feedsPerLine = 4;
    int seconds = 20;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        int* target = name == "--lines"            ? &options.lines
                      : name == "--feeds-per-line" ? &options.feedsPerLine
                      : name == "--seconds"        ? &options.seconds
                                                   : nullptr;
        int value = 0;
        const std::string_view text = i + 1 < argc ? argv[i + 1] : "";
        if (target == nullptr ||
            std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() ||
            value < 1 || value > 1000) {
            std::fprintf(stderr,
                         "usage: bench_lines [--lines N] [--feeds-per-line F] [--seconds S]\n");
            return std::nullopt;
        }
        *target = value;
        ++i;
    }
    return options;
}

// "LAAA", "LAAB", ...: letters only, all as long, so none is a prefix of another.
std::string Category(int feed) {
    std::string name = "L";
    for (int place = 676; place >= 1; place /= 26)
        name += static_cast<char>('A' + feed / place % 26);
    return name;
}

void WriteRecordings(const test::TempDir& dir, const std::vector<std::string>& categories,
                     int records) {
    for (const std::string& category : categories) {
        std::string file;
        for (int i = 0; i < records; ++i) {
            char sequence[16];
            std::snprintf(sequence, sizeof sequence, "%06d", i);
            file += test::RawRecord(
                static_cast<long long>(i) * kGap.count(),
                Sentence(category + "," + sequence + ",4916.45,N,12311.12,W,225444,A,0.9,545.4,M") +
                    "\r");
        }
        dir.Write(category + "_1.raw", file);
    }
}

std::string RigFile(const test::TempDir& dir, const std::vector<std::string>& categories,
                    const UdpArrivals& arrivals, int feedsPerLine) {
    std::string rig = "# one UDP line per " + std::to_string(feedsPerLine) + " feeds\n";
    for (std::size_t feed = 0; feed < categories.size(); ++feed) {
        const int line = static_cast<int>(feed) / feedsPerLine;
        rig += "--to " + categories[feed] +
               "=udp://127.0.0.1:" + std::to_string(arrivals.Port(line)) + "\n";
    }
    for (const std::string& category : categories)
        rig += (dir.Path() / (category + "_1.raw")).string() + "\n";
    return dir.Write("bench.rig", rig).string();
}

void PrintSpread(const char* name, const std::vector<double>& values) {
    std::printf("  %-24s median %.3f ms  p99 %.3f ms  worst %.3f ms\n", name,
                Percentile(values, 0.5), Percentile(values, 0.99),
                values.empty() ? 0 : *std::max_element(values.begin(), values.end()));
}

void PrintInStep(const char* what, const std::optional<InStep>& step) {
    if (!step) {
        std::printf("  %s: no moment in step within %g ms before the next key\n", what, kInStepMs);
        return;
    }
    std::printf(
        "  %s: in step %.1f ms after the key (moment %d, every feed within %g ms of the "
        "new schedule, spread %.3f ms)\n",
        what, step->afterMs, step->sequence, kInStepMs, step->spreadMs);
}

int MaxSequence(const std::vector<Arrival>& arrivals) {
    int most = -1;
    for (const Arrival& a : arrivals) most = std::max(most, a.sequence);
    return most;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    const auto options = ParseOptions(argc, argv);
    if (!options) return 2;
    const int feeds = options->lines * options->feedsPerLine;
    const Layout layout{feeds, options->feedsPerLine, kGap};
    std::vector<std::string> categories;
    for (int feed = 0; feed < feeds; ++feed) categories.push_back(Category(feed));
    // Recorded time for the whole run: the steady part, two stretches at 2x and the seek, with
    // room to spare.
    const auto recorded = std::chrono::seconds(options->seconds) + 4 * kAfterKey + 30s;
    const int records = static_cast<int>(recorded / kGap);

    const sondrel::test::TempDir dir;
    WriteRecordings(dir, categories, records);
    UdpArrivals arrivals(options->lines, categories);
    const std::string rig = RigFile(dir, categories, arrivals, options->feedsPerLine);
    std::printf(
        "bench_lines: %d lines x %d feeds = %d feeds at %lld records/s each, %d records a "
        "feed; reader at real-time priority: %s\n%s\n",
        options->lines, options->feedsPerLine, feeds, static_cast<long long>(1000 / kGap.count()),
        records, arrivals.RealTime() ? "yes" : "no", MachineLoad().c_str());

    const std::string output = (dir.Path() / "player.out").string();
    PlayerOnTerminal player({SONDREL_PLAY_EXECUTABLE, "--rig", rig},
                            {"SONDREL_LOCK=" + (dir.Path() / "lock").string()}, output);
    const auto startDeadline = Clock::now() + 60s;
    while (arrivals.Count() < static_cast<std::size_t>(feeds) && Clock::now() < startDeadline) {
        std::this_thread::sleep_for(10ms);
    }
    if (arrivals.Count() < static_cast<std::size_t>(feeds)) {
        std::fprintf(stderr, "bench_lines: the player sent too little within 60 s\n%s",
                     sondrel::test::ReadFile(output).c_str());
        return 1;
    }
    const Clock::time_point began = arrivals.Taken().front().stamp;
    std::this_thread::sleep_until(began + std::chrono::seconds(options->seconds));
    const Clock::time_point faster = Clock::now();
    player.Type("]");
    std::this_thread::sleep_until(faster + kAfterKey);
    const int beforeSeek = MaxSequence(arrivals.Taken());
    const Clock::time_point sought = Clock::now();
    player.Type("\033[C");
    std::this_thread::sleep_until(sought + kAfterKey);
    const Clock::time_point quit = Clock::now();
    const std::size_t recordsSent = arrivals.Count();
    player.Type("q");
    const PlayerOnTerminal::Ended ended = player.WaitForExit(30s);
    const std::vector<Arrival> all = arrivals.Taken();

    bool met = true;
    const std::vector<Arrival> steady = Between(all, began, faster);
    const ScheduleFigures pacing = Figures(PacingErrors(steady, layout, 1.0));
    const Gaps gaps = CountGaps(steady, layout);
    std::printf("1x for %d s: %zu records, %zu missing, %zu doubled; error from the due moment:\n",
                options->seconds, steady.size(), gaps.missing, gaps.doubled);
    met &= GoalLine("median", pacing.medianMs, kMedianGoalMs);
    met &= GoalLine("p99", pacing.p99Ms, kP99GoalMs);
    std::printf("  worst %.3f ms\n", pacing.worstMs);
    const Spreads spreads = MomentSpreads(steady, layout);
    std::printf("same-moment records (%zu complete moments):\n", spreads.moments);
    PrintSpread("over every feed", spreads.allFeedsMs);
    PrintSpread("between lines", spreads.linesMs);

    std::printf("speed 1x -> 2x (key ]):\n");
    PrintInStep("every feed",
                FirstInStep(all, layout, faster, faster + kSettle, sought, 0, 2.0, kInStepMs));
    const ScheduleFigures atDouble =
        Figures(PacingErrors(Between(all, faster + kSettle, sought), layout, 2.0));
    std::printf("  then: median %.3f ms, p99 %.3f ms from the due moment\n", atDouble.medianMs,
                atDouble.p99Ms);

    // The seek moves 10 s of recorded time on: 100 moments.
    const int afterSeek = beforeSeek + static_cast<int>(kAfterKey / kGap) / 2;
    std::vector<int> firstAfter(static_cast<std::size_t>(feeds), -1);
    for (const Arrival& a : Between(all, sought, quit, afterSeek)) {
        int& first = firstAfter[static_cast<std::size_t>(a.feed)];
        if (first < 0) first = a.sequence;
    }
    const auto [low, high] = std::minmax_element(firstAfter.begin(), firstAfter.end());
    std::printf("seek +10 s (key Right) at record %d: every feed goes on from record %d..%d%s\n",
                beforeSeek, *low, *high, *low == *high ? " (the same on every feed)" : "");
    PrintInStep("every feed", FirstInStep(all, layout, sought, sought + kSettle, quit, afterSeek,
                                          2.0, kInStepMs));
    const std::vector<Arrival> afterSought = Between(all, sought + kSettle, quit, afterSeek);
    const ScheduleFigures sinceSeek = Figures(PacingErrors(afterSought, layout, 2.0));
    std::printf("  then: median %.3f ms, p99 %.3f ms from the due moment\n", sinceSeek.medianMs,
                sinceSeek.p99Ms);
    const Spreads seekSpreads = MomentSpreads(afterSought, layout);
    PrintSpread("over every feed", seekSpreads.allFeedsMs);
    PrintSpread("between lines", seekSpreads.linesMs);

    if (!ended.status) {
        std::printf("player: still running 30 s after q\n");
        return 1;
    }
    std::printf(
        "player: exit status %d; CPU %.2f s for %zu records = %.1f us a record; peak "
        "resident %.1f MiB\n",
        *ended.status, ended.cpuSeconds, recordsSent,
        ended.cpuSeconds * 1e6 / static_cast<double>(std::max<std::size_t>(recordsSent, 1)),
        static_cast<double>(ended.peakResidentKiB) / 1024.0);
    if (arrivals.Strangers() > 0)
        std::printf("%zu datagrams were no record\n", arrivals.Strangers());
    const std::string said = sondrel::test::ReadFile(output);
    if (said.find("sondrel-play: ") != std::string::npos)
        std::printf("player said:\n%s", said.c_str());
    met &= *ended.status == 0;
    std::printf("%s\n", met ? "all goals MET" : "goals MISSED");
    return met ? 0 : 1;
}

// bench_pacing: how closely the real Sondrel keeps the recorded timing on the wire.
//
// Each case writes a data root, starts the Sondrel executable on it as a rig does (offscreen,
// unattended, COM1 a pseudo-terminal whose far end a reader thread drains, stamping every line
// on the steady clock) with a launch argument that selects the feeds and presses Start, and
// takes the paced feed's records as they arrive; then it stops the program with SIGTERM.
//
// Every paced record is measured against the schedule fitted from the first one: record i is due
// at the first record's arrival plus i wire gaps. Figures: median and 99th percentile of the
// absolute error (the first record, error 0, included), and the drift after the last record (the
// median signed error of the last 20, so one late record is not taken for drift).
// For information, the p99 against the schedule fitted to every record: a first record that
// left late moves every error alike; this figure does not see that, only records that wander.
// Goals: median <= 0.5 ms, p99 <= 2 ms, drift within 2 ms. The paced records must all arrive,
// in order, and the program must end with status 0. The case "speed10" plays records recorded
// 100 ms apart at --speed=10, so they leave 10 ms apart, under the same goals.
//
// The case "max" plays at --speed=max through the real dialog in this process (max_speed.h):
// records per second to the drained pseudo-terminal, and the event loop's lateness meanwhile,
// goal p99 <= 50 ms.
//
//   bench_pacing [CASE...]      cases: alone, flood, speed10, max (default: all)
//
// Before the cases, for information: the machine's own floor, a bare writer in this process
// sending 200 lines 25 ms apart to a drained pseudo-terminal (bare_writer.h). A machine whose
// own writes stall shows it there, and the cases cannot do better.
//
// Exit status 0 when every goal of every case run was met.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pacing/bare_writer.h"
#include "bench/pacing/max_speed.h"
#include "bench/pacing/paced_lines.h"
#include "bench/support/machine_load.h"
#include "bench/support/recorded_feed.h"
#include "bench/support/schedule_figures.h"
#include "bench/support/sondrel_process.h"
#include "bench/support/stamped_line_reader.h"

namespace sondrel::bench {
namespace {

constexpr double kMedianGoalMs = 0.5;
constexpr double kP99GoalMs = 2.0;
constexpr double kDriftGoalMs = 2.0;
constexpr char kTimeStamp[] = "BENCH";
const std::string kPacedCategory = "PACE";

struct PacingCase {
    const char* name;
    const char* summary;
    int records;        // of the paced feed
    int recordedGapMs;  // between its recorded times
    int wireGapMs;      // between its records on the wire
    int floodFeeds;     // other feeds on the same port, sending with no gap between records
    std::vector<std::string> switches;  // placed before the launch argument
};

const std::vector<PacingCase> kCases = {
    {"alone", "one feed", 400, 25, 25, 0, {}},
    {"flood", "beside four feeds sending without pause", 400, 25, 25, 4, {}},
    {"speed10", "recorded 100 ms apart, played at --speed=10", 400, 100, 10, 0, {"--speed=10"}},
};
constexpr char kMaxSpeedCase[] = "max";

// The flooding feeds: long enough that a feed reopens its file a few times a second, not more.
const std::vector<std::string> kFloodCategories = {"GPS", "GYRO", "DEPTH", "WIND"};
constexpr int kFloodRecords = 2000;

bool InOrder(const std::vector<PacedLines::Arrival>& paced, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (paced[i].sequence != static_cast<int>(i)) return false;
    }
    return true;
}

bool RunCase(const PacingCase& pacing, const ExitRequestSignals& interruption) {
    std::printf("%s: %d records %d ms apart, %s\n", pacing.name, pacing.records, pacing.wireGapMs,
                pacing.summary);

    std::vector<RecordedFeed> feeds = {{kPacedCategory, pacing.records, pacing.recordedGapMs}};
    for (int i = 0; i < pacing.floodFeeds; ++i) {
        feeds.push_back({kFloodCategories[static_cast<std::size_t>(i)], kFloodRecords, 0});
    }
    test::TempDir root;
    WriteRecordings(root, feeds, kTimeStamp);

    PacedLines lines(kPacedCategory);
    StampedLineReader wire(lines);
    if (!wire.RealTime()) std::printf("  (the reader thread runs at normal priority)\n");
    std::vector<std::string> arguments = pacing.switches;
    arguments.push_back(LaunchArgument(feeds, kTimeStamp));

    const auto count = static_cast<std::size_t>(pacing.records);
    const auto deadline = Clock::now() +
                          std::chrono::milliseconds(pacing.records) * pacing.wireGapMs +
                          std::chrono::seconds(30);
    SondrelProcess sondrel(root.Root(), wire.SlavePath(), arguments);
    bool complete = false;
    std::optional<int> endedEarly;
    while (!complete && !endedEarly && !interruption.Raised() && Clock::now() < deadline) {
        complete = lines.WaitFor(count, std::chrono::milliseconds(200));
        if (!complete) endedEarly = sondrel.WaitForExit(std::chrono::milliseconds(0));
    }
    const SondrelProcess::Ending ending = endedEarly ? SondrelProcess::Ending{endedEarly, 0}
                                                     : sondrel.Terminate(std::chrono::seconds(10));
    const std::vector<PacedLines::Arrival> paced = lines.Paced();
    const bool ordered = complete && InOrder(paced, count);
    const bool endedWell = ending.status == 0;
    if (!complete || !ordered || !endedWell) {
        std::printf("  the program's standard error:\n%s", sondrel.Errors().c_str());
    }

    if (!complete) {
        std::printf("  only %zu of %zu paced records arrived%s   MISSED\n", paced.size(), count,
                    endedEarly              ? " (the program ended)"
                    : interruption.Raised() ? " (interrupted)"
                                            : "");
        return false;
    }
    std::vector<Clock::time_point> arrivals;
    std::vector<Clock::duration> offsets;
    for (std::size_t i = 0; i < count; ++i) {
        arrivals.push_back(paced[i].arrived);
        offsets.push_back(std::chrono::milliseconds(pacing.wireGapMs) * static_cast<int>(i));
    }
    const ScheduleFigures figures = Figures(ScheduleErrors(arrivals, offsets));
    bool met = GoalLine("median error", figures.medianMs, kMedianGoalMs);
    met = GoalLine("p99 error", figures.p99Ms, kP99GoalMs) && met;
    met = GoalLine("drift", figures.driftMs, kDriftGoalMs) && met;

    std::printf("  first gap %.3f ms, worst error %.3f ms at record %zu, records %s\n",
                Milliseconds(arrivals[1] - arrivals[0]), figures.worstMs, figures.worstRecord,
                ordered ? "in order" : "OUT OF ORDER   MISSED");
    std::printf(
        "  p99 error %.3f ms against the schedule fitted to every record (for information)\n",
        figures.p99EveryRecordFitMs);
    if (pacing.floodFeeds > 0) {
        const double seconds = Milliseconds(arrivals.back() - arrivals.front()) / 1000.0;
        std::printf("  other feeds: %llu records, about %.0f a second; %llu lines of no feed%s\n",
                    static_cast<unsigned long long>(lines.Others()),
                    static_cast<double>(lines.Others()) / seconds,
                    static_cast<unsigned long long>(lines.Unreadable()),
                    lines.Unreadable() > 0 ? "   MISSED" : "");
    }
    if (ending.status) {
        std::printf("  SIGTERM: exit status %d after %.1f ms%s\n", *ending.status,
                    ending.milliseconds, endedWell ? "" : "   MISSED");
    } else {
        std::printf("  SIGTERM: still running after %.0f ms   MISSED\n", ending.milliseconds);
    }
    return met && ordered && lines.Unreadable() == 0 && endedWell;
}

void PrintBareWriter() {
    constexpr int kLines = 200;
    constexpr int kGapMs = 25;
    const auto floor = MeasureBareWriter(kLines, kGapMs);
    if (!floor) {
        std::printf(
            "machine floor: no figures (the bare writer's port did not open, or lines were "
            "lost)\n");
        return;
    }
    std::printf(
        "machine floor (for information): a bare %swriter, %d lines %d ms apart: median %.3f ms, "
        "p99 %.3f ms, drift %+.3f ms; %d writes took over 1 ms (slowest %.3f ms)\n",
        floor->realTime ? "real-time " : "", floor->lines, kGapMs, floor->schedule.medianMs,
        floor->schedule.p99Ms, floor->schedule.driftMs, floor->slowWrites, floor->slowestWriteMs);
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    std::vector<const PacingCase*> chosen;
    bool maxSpeed = argc == 1;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == kMaxSpeedCase) {
            maxSpeed = true;
            continue;
        }
        const PacingCase* found = nullptr;
        for (const PacingCase& pacing : kCases) {
            if (name == pacing.name) found = &pacing;
        }
        if (found == nullptr) {
            std::fprintf(stderr,
                         "bench_pacing: no case \"%s\" (cases: alone, flood, speed10, max)\n",
                         name.c_str());
            return 2;
        }
        chosen.push_back(found);
    }
    if (argc == 1) {
        for (const PacingCase& pacing : kCases) chosen.push_back(&pacing);
    }
    // Before any thread: Ctrl-C or SIGTERM then only marks the benchmark interrupted, so it
    // stops the program it started (in a process group of its own, out of the terminal's reach)
    // and prints what it has.
    const auto interruptionOpened = sondrel::ExitRequestSignals::Open();
    if (!interruptionOpened) {
        std::fprintf(stderr, "bench_pacing: %s\n", interruptionOpened.Fault().reason.c_str());
        return 1;
    }
    const sondrel::ExitRequestSignals& interruption = interruptionOpened.Value();
    if (const std::string cfg = SiteConfigurationInTheWay(); !cfg.empty()) {
        std::fprintf(stderr, "bench_pacing: %s may override the settings given to Sondrel\n",
                     cfg.c_str());
    }
    std::printf("Sondrel: %s\n", SondrelExecutable().c_str());
    std::printf("%s\n", MachineLoad().c_str());
    if (!chosen.empty()) PrintBareWriter();
    bool met = true;
    for (const PacingCase* pacing : chosen) {
        if (interruption.Raised()) {
            met = false;
            break;
        }
        met = RunCase(*pacing, interruption) && met;
    }
    if (maxSpeed && !interruption.Raised()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        met = RunMaxSpeedCase(interruption) && met;
    }
    std::printf("%s\n", MachineLoad().c_str());
    std::printf("bench_pacing: %s\n", met ? "every goal met" : "goals MISSED");
    return met ? 0 : 1;
}

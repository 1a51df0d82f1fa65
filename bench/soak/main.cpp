// bench_soak: the real Sondrel playing five feeds for a long time, watched every minute.
//
//   bench_soak [--minutes N]      (default 60)
//
// One Sondrel process, started as a rig starts it (offscreen, unattended, a launch argument that
// presses Start), plays five feeds to one pseudo-terminal, since the dialog plays every feed of
// a run to its one port; a reader thread drains the far end and stamps each line. The feeds: a
// paced one, a record every 25 ms, and four busier ones, every 5, 10, 20 and 50 ms. Every file
// lasts a minute or less and plays over and over, so each feed reopens its file many times.
//
// Each minute: the process's resident memory (VmRSS) and open descriptors (/proc/PID/fd), and
// the paced feed's drift, the median signed error of that minute's records against the
// schedule fitted from its first record; one line per minute. Goals, checked in the summary:
//   memory       VmRSS grows by at most 1024 KiB from the end of the warm-up to the end
//   descriptors  no growth over the same span
//   drift        every minute's drift within 1 ms of the first minute's (a first record that
//                itself left late shifts every minute alike: that is no drift, and is shown)
//   records      none lost, doubled or out of order, on any feed
// The warm-up is the first two minutes (the first one in runs shorter than three). Ctrl-C ends
// the run early, with the summary of the minutes so far. Exit status 0 when every goal was met.
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/soak/soak_lines.h"
#include "bench/support/machine_load.h"
#include "bench/support/process_end.h"
#include "bench/support/process_sample.h"
#include "bench/support/recorded_feed.h"
#include "bench/support/schedule_figures.h"
#include "bench/support/sondrel_process.h"
#include "bench/support/stamped_line_reader.h"
#include "platform/exit_request_signals.h"

namespace sondrel::bench {
namespace {

constexpr long kMemoryGrowthGoalKiB = 1024;
constexpr double kDriftGoalMs = 1.0;
constexpr char kTimeStamp[] = "SOAK";
const std::string kPacedCategory = "PACE";
const std::vector<RecordedFeed> kFeeds = {
    {kPacedCategory, 2400, 25}, {"GPS", 1000, 5},   {"GYRO", 1000, 10},
    {"DEPTH", 1000, 20},        {"WIND", 1000, 50},
};

std::optional<int> ParseMinutes(int argc, char** argv) {
    if (argc == 1) return 60;
    std::string_view value;
    if (argc == 3 && std::strcmp(argv[1], "--minutes") == 0) {
        value = argv[2];
    } else if (argc == 2 && std::string_view(argv[1]).starts_with("--minutes=")) {
        value = std::string_view(argv[1]).substr(10);
    } else {
        return std::nullopt;
    }
    int minutes = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    if (fault != std::errc() || end != value.data() + value.size() || minutes < 1 ||
        minutes > 10000) {
        std::fprintf(stderr, "bench_soak: \"%.*s\" is no number of minutes (1 to 10000)\n",
                     static_cast<int>(value.size()), value.data());
        return std::nullopt;
    }
    return minutes;
}

enum class Wake { kTime, kInterrupted, kProgramEnded };

// Waits until `until`, or until Ctrl-C or the program's end, whichever comes first.
Wake WaitUntil(Clock::time_point until, const ExitRequestSignals& interruption, int programEnd) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return Wake::kTime;
        pollfd waits[2] = {{interruption.Descriptor(), POLLIN, 0}, {programEnd, POLLIN, 0}};
        if (::poll(waits, 2, static_cast<int>(left.count())) > 0) {
            if (waits[0].revents != 0) return Wake::kInterrupted;
            if (waits[1].revents != 0) return Wake::kProgramEnded;
        }
    }
}

struct Sample {
    int minute = 0;
    ProcessSample process;
};

int Soak(int minutes) {
    // Before any thread: Ctrl-C or SIGTERM then only marks the soak interrupted, so it stops the
    // program it started (in a process group of its own, out of the terminal's reach) and prints
    // what it has.
    const auto interruptionOpened = ExitRequestSignals::Open();
    if (!interruptionOpened) {
        std::fprintf(stderr, "bench_soak: %s\n", interruptionOpened.Fault().reason.c_str());
        return 1;
    }
    const ExitRequestSignals& interruption = interruptionOpened.Value();
    std::printf(
        "bench_soak: %d minute%s, one Sondrel process playing five feeds to one "
        "pseudo-terminal\n%s\n",
        minutes, minutes == 1 ? "" : "s", MachineLoad().c_str());
    for (const RecordedFeed& feed : kFeeds) {
        std::printf("  %-6s a record every %2d ms, %d records a pass%s\n", feed.category.c_str(),
                    feed.gapMs, feed.records,
                    feed.category == kPacedCategory ? " (paced: drift measured)" : "");
    }
    test::TempDir root;
    WriteRecordings(root, kFeeds, kTimeStamp);
    SoakLines lines(kFeeds, kPacedCategory);
    StampedLineReader wire(lines);
    if (!wire.RealTime()) std::printf("(the reader thread runs at normal priority)\n");
    std::fflush(stdout);
    SondrelProcess sondrel(root.Root(), wire.SlavePath(), {LaunchArgument(kFeeds, kTimeStamp)});
    const UniqueFd programEnd = ProcessEndDescriptor(sondrel.Pid());

    // Minute 0 is when the first paced record arrived: the program is up and playing.
    const auto startDeadline = Clock::now() + std::chrono::seconds(30);
    Wake wake = Wake::kTime;
    while (!lines.FirstPaced() && Clock::now() < startDeadline && wake == Wake::kTime) {
        wake =
            WaitUntil(Clock::now() + std::chrono::milliseconds(50), interruption, programEnd.Get());
    }
    const auto start = lines.FirstPaced();
    if (!start) {
        std::printf("%s; the program said: %s   MISSED\n",
                    wake == Wake::kInterrupted    ? "interrupted before the first paced record"
                    : wake == Wake::kProgramEnded ? "the program ended before its first record"
                                                  : "no paced record within 30 s",
                    sondrel.Errors().c_str());
        return 1;
    }

    std::vector<Sample> samples;
    std::vector<double> drifts;
    std::vector<double> allErrors;
    std::uint64_t breaks = 0;
    int silentMinutes = 0;  // without a paced record: no drift to show, and a goal missed
    const auto takeSample = [&](int minute) {
        const auto process = SampleProcess(sondrel.Pid());
        if (!process) return false;
        samples.push_back({minute, *process});
        return true;
    };
    if (!takeSample(0)) {
        std::printf("the program ended as it started; it said: %s   MISSED\n",
                    sondrel.Errors().c_str());
        return 1;
    }
    lines.TakeMinute();  // the first records belong to minute 1
    std::printf("minute   0  VmRSS %7ld KiB  fds %3d\n", samples[0].process.residentKiB,
                samples[0].process.descriptors);

    for (int minute = 1; minute <= minutes && wake == Wake::kTime; ++minute) {
        wake = WaitUntil(*start + std::chrono::minutes(minute), interruption, programEnd.Get());
        if (wake != Wake::kTime) break;
        SoakLines::Minute taken = lines.TakeMinute();
        breaks += taken.breaks;
        if (!takeSample(minute)) {
            wake = Wake::kProgramEnded;
            break;
        }
        const double drift = Percentile(taken.pacedErrorsMs, 0.5);
        std::vector<double> absolute;
        for (const double error : taken.pacedErrorsMs) absolute.push_back(std::abs(error));
        const bool paced = !taken.pacedErrorsMs.empty();
        if (paced) drifts.push_back(drift);
        allErrors.insert(allErrors.end(), absolute.begin(), absolute.end());
        const ProcessSample& now = samples.back().process;
        std::printf(
            "minute %3d  VmRSS %7ld KiB  fds %3d  drift %+7.3f ms  p99 %6.3f ms  "
            "records %7llu  breaks %llu%s\n",
            minute, now.residentKiB, now.descriptors, drift, Percentile(absolute, 0.99),
            static_cast<unsigned long long>(taken.records),
            static_cast<unsigned long long>(taken.breaks), paced ? "" : "  (no paced record)");
        std::fflush(stdout);
        if (!paced) ++silentMinutes;
    }

    bool met = true;
    if (wake == Wake::kInterrupted) std::printf("interrupted: the summary covers what ran\n");
    if (wake == Wake::kProgramEnded) {
        const auto status = sondrel.WaitForExit(std::chrono::seconds(1));
        std::printf("the program ended by itself (status %d); it said: %s   MISSED\n",
                    status.value_or(-1), sondrel.Errors().c_str());
        met = false;
    }
    const int last = samples.back().minute;
    const int warmUp = std::min(minutes >= 3 ? 2 : 1, last);
    const ProcessSample& from = samples[static_cast<std::size_t>(warmUp)].process;
    const ProcessSample& to = samples.back().process;
    const long growth = to.residentKiB - from.residentKiB;
    const int opened = to.descriptors - from.descriptors;
    std::printf("summary, minute %d (end of warm-up) to minute %d:\n", warmUp, last);
    const bool memoryFlat = growth <= kMemoryGrowthGoalKiB;
    std::printf("  memory       VmRSS %ld -> %ld KiB (%+ld KiB)   goal growth <= %ld KiB   %s\n",
                from.residentKiB, to.residentKiB, growth, kMemoryGrowthGoalKiB,
                memoryFlat ? "MET" : "MISSED");
    const bool descriptorsFlat = opened <= 0;
    std::printf("  descriptors  %d -> %d (%+d)   goal no growth   %s\n", from.descriptors,
                to.descriptors, opened, descriptorsFlat ? "MET" : "MISSED");
    // The schedule is fitted from the first record, so a first record that itself left late
    // shifts every minute alike; drift is how far the minutes move from the first one.
    bool driftHeld = !drifts.empty() && silentMinutes == 0;
    if (drifts.empty()) {
        std::printf("  drift        no whole minute ran   MISSED\n");
    } else {
        double lowest = 0;
        double highest = 0;
        for (const double drift : drifts) {
            lowest = std::min(lowest, drift - drifts.front());
            highest = std::max(highest, drift - drifts.front());
        }
        driftHeld = driftHeld && std::max(-lowest, highest) <= kDriftGoalMs;
        std::printf(
            "  drift        %+.3f ms in minute 1 against the first record; the minutes "
            "after it within %+.3f .. %+.3f ms of that%s   goal within %g ms   %s\n",
            drifts.front(), lowest, highest, silentMinutes > 0 ? ", some without records" : "",
            kDriftGoalMs, driftHeld ? "MET" : "MISSED");
        std::printf("  paced error  median %.3f ms, p99 %.3f ms over the run (for information)\n",
                    Percentile(allErrors, 0.5), Percentile(allErrors, 0.99));
    }
    std::printf("  records     ");
    for (const auto& [category, count] : lines.RecordsPerFeed()) {
        std::printf(" %s %llu", category.c_str(), static_cast<unsigned long long>(count));
    }
    std::printf("; breaks %llu   goal none   %s\n", static_cast<unsigned long long>(breaks),
                breaks == 0 ? "MET" : "MISSED");

    if (wake != Wake::kProgramEnded) {
        const SondrelProcess::Ending ending = sondrel.Terminate(std::chrono::seconds(10));
        std::printf("  SIGTERM      exit status %d after %.1f ms   %s\n",
                    ending.status.value_or(-1), ending.milliseconds,
                    ending.status == 0 ? "MET" : "MISSED");
        met = met && ending.status == 0;
    }
    met = met && memoryFlat && descriptorsFlat && driftHeld && breaks == 0 && wake == Wake::kTime;
    std::printf("%s\nbench_soak: %s\n", MachineLoad().c_str(),
                met ? "every goal met" : "goals MISSED");
    return met ? 0 : 1;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    const auto minutes = sondrel::bench::ParseMinutes(argc, argv);
    if (!minutes) {
        std::fprintf(stderr, "usage: bench_soak [--minutes N]   (default 60)\n");
        return 2;
    }
    if (const std::string cfg = sondrel::bench::SiteConfigurationInTheWay(); !cfg.empty()) {
        std::fprintf(stderr, "bench_soak: %s may override the settings given to Sondrel\n",
                     cfg.c_str());
    }
    return sondrel::bench::Soak(*minutes);
}

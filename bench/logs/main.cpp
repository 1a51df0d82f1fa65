// bench_logs: how closely sondrel-play keeps the times of the logs other tools write.
//
//   bench_logs [--seconds S] [--rounds R]     (defaults: 120 s of each log, 3 rounds)
//
// Writes the sample logs of each form (scripts/sample-data: a plain NMEA log with RMC and GGA
// each second and an AIS line between the fixes, a tag-block log, an ISO-stamped log; S seconds
// each) and plays each, round after round, with
//   sondrel-play --speed=10 --once --quiet --to - LOG
// its standard output a FIFO read here, each line stamped on the steady clock as read() returns
// (this thread at real-time priority where the system allows it, so the stamps say
// when the player wrote rather than when the reader got a turn; the player keeps its own
// scheduling). Every line must arrive as it stands in the log (a CR before the LF dropped, a
// stamped line's payload only), in order. A timed line (a sentence time, a "c:" time, a stamp)
// is due at its recorded distance from the first one, divided by ten, counted from that first
// line's arrival. Prints, per form and round, the median, p99 and worst absolute error of the
// timed lines against that schedule and the goal p99 <= 2 ms; the machine's load before and
// after. Exit status 0 when every goal was met.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/machine_load.h"
#include "bench/support/schedule_figures.h"
#include "engine/log_form.h"
#include "platform/unique_fd.h"
#include "scripts/sample-data/sample_logs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace sondrel;
using namespace std::chrono_literals;
using bench::Clock;

constexpr double kSpeed = 10;
constexpr double kGoalP99Ms = 2;
constexpr auto kRunLimit = 600s;

// One line of a log: what should arrive, and its recorded time when it has one of its own.
struct Expected {
    std::string text;
    std::optional<std::int64_t> us;
};

std::vector<Expected> ExpectedLines(const std::string& log, LogForm form) {
    std::vector<Expected> lines;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        start = end == std::string::npos ? log.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Expected expected{line + "\n", std::nullopt};
        if (form == LogForm::kStamped) {
            if (const auto stamped = ReadStampedLine(line)) {
                expected = {std::string(stamped->payload) + "\n", stamped->unixUs};
            }
        } else if (form == LogForm::kTagged) {
            expected.us = TagBlockTimeUs(line);
        } else if (const auto clock = ReadSentenceClock(line)) {
            expected.us = clock->timeOfDayUs;  // the sample logs stay within one day
        }
        lines.push_back(std::move(expected));
    }
    return lines;
}

// This thread one step above the lowest real-time priority, the player's for records that keep
// their moment (docs/timing.md), as the other benchmarks' readers stand; only after the player
// is started (a child inherits its parent's scheduling). Or back to the ordinary one.
bool ReaderPriority(bool realTime) {
    sched_param param{};
    param.sched_priority = realTime ? ::sched_get_priority_min(SCHED_FIFO) + 1 : 0;
    return ::pthread_setschedparam(::pthread_self(), realTime ? SCHED_FIFO : SCHED_OTHER, &param) ==
           0;
}

struct Arrived {
    std::string text;
    Clock::time_point at;
};

// Plays `log` and reads what arrives; empty when the player failed (said on standard error).
std::vector<Arrived> Play(const std::string& log, const std::string& fifo, bool& realTime) {
    std::filesystem::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) return {};
    const UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    test::ChildProcess player(
        {"/bin/bash", "-c", "exec \"$0\" \"$@\" >\"" + fifo + "\"", SONDREL_PLAY_EXECUTABLE,
         "--speed=10", "--once", "--quiet", "--to", "-", log},
        {}, "/");
    realTime = ReaderPriority(true);
    std::vector<Arrived> arrived;
    std::string partial;
    bool opened = false;
    const auto deadline = Clock::now() + kRunLimit;
    while (Clock::now() < deadline) {
        pollfd wait{reader.Get(), POLLIN, 0};
        ::poll(&wait, 1, 100);
        char buffer[4096];
        const ssize_t n = ::read(reader.Get(), buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        if (n > 0) {
            opened = true;
            partial.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
                arrived.push_back({partial.substr(0, end + 1), now});
                partial.erase(0, end + 1);
            }
        } else if (n == 0 && (opened || player.WaitForExit(0ms))) {
            break;
        }
    }
    ReaderPriority(false);
    const auto status = player.WaitForExit(kRunLimit);
    if (status != std::optional<int>(0)) {
        std::fprintf(stderr, "bench_logs: %s: sondrel-play ended with status %d\n%s", log.c_str(),
                     status.value_or(-1), player.Errors().c_str());
        return {};
    }
    return arrived;
}

struct Form {
    const char* name;
    LogForm form;
    std::string (*log)(const sample::UtcTime&, int);
};

}  // namespace

int main(int argc, char** argv) {
    int seconds = 120;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--seconds" && value > 0) {
            seconds = value;
        } else if (option == "--rounds" && value > 0) {
            rounds = value;
        } else {
            std::fprintf(stderr, "usage: bench_logs [--seconds S] [--rounds R]\n");
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: bench_logs [--seconds S] [--rounds R]\n");
        return 2;
    }
    std::printf(
        "bench_logs: sondrel-play --speed=10 --once --quiet --to - LOG, %d s of each "
        "log (%.1f s a run), %d rounds\n",
        seconds, seconds / kSpeed, rounds);
    std::printf("%s\n", bench::MachineLoad().c_str());

    const Form forms[] = {
        {"plain NMEA (RMC+GGA each s, AIS between)", LogForm::kNmea, sample::PlainNmeaLog},
        {"tag blocks (c: each s)", LogForm::kTagged, sample::TaggedLog},
        {"ISO stamps (each s)", LogForm::kStamped, sample::StampedLog},
    };
    test::TempDir dir;
    const sample::UtcTime start{2026, 1, 15, 8, 0, 0, 0};
    bool allMet = true;
    bool anyRealTime = false;
    for (const Form& form : forms) {
        const std::string text = form.log(start, seconds);
        const std::string log = dir.Write("log", text).string();
        const std::vector<Expected> expected = ExpectedLines(text, form.form);
        std::printf("%s: %zu lines\n", form.name, expected.size());
        for (int round = 1; round <= rounds; ++round) {
            bool realTime = false;
            const std::vector<Arrived> arrived = Play(log, dir.Root() + "out.fifo", realTime);
            anyRealTime = anyRealTime || realTime;
            std::size_t wrong = arrived.size() == expected.size() ? 0 : 1;
            std::vector<Clock::time_point> arrivals;
            std::vector<Clock::duration> offsets;
            std::optional<std::int64_t> firstUs;
            for (std::size_t i = 0; i < std::min(arrived.size(), expected.size()); ++i) {
                if (arrived[i].text != expected[i].text) ++wrong;
                if (!expected[i].us) continue;
                if (!firstUs) firstUs = expected[i].us;
                arrivals.push_back(arrived[i].at);
                offsets.push_back(std::chrono::microseconds(static_cast<std::int64_t>(
                    static_cast<double>(*expected[i].us - *firstUs) / kSpeed)));
            }
            const bench::ScheduleFigures figures =
                bench::Figures(bench::ScheduleErrors(arrivals, offsets));
            std::printf(
                "  round %d: %zu of %zu lines arrived, %zu out of place; %zu timed: "
                "median %.3f ms, p99 %.3f ms, worst %.3f ms (timed line %zu), p99 against "
                "the fit to every line %.3f ms\n",
                round, arrived.size(), expected.size(), wrong, arrivals.size(), figures.medianMs,
                figures.p99Ms, figures.worstMs, figures.worstRecord + 1,
                figures.p99EveryRecordFitMs);
            allMet = bench::GoalLine("p99", figures.p99Ms, kGoalP99Ms) && wrong == 0 && allMet;
        }
    }
    std::printf("reader thread at real-time priority: %s\n", anyRealTime ? "yes" : "no");
    std::printf("%s\n", bench::MachineLoad().c_str());
    return allMet ? 0 : 1;
}

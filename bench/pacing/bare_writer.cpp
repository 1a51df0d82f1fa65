/*
 * Measures how late lines reach a pseudo-terminal's reader when a bare thread writes them at fixed
 * moments. The writer numbers its lines and sleeps until each one's due time, while the reader
 * hands what arrives to a PacedLines collector. Once the writer is joined and the lines are in,
 * their sequence numbers are turned back into offsets and compared with the arrival times.
 */
#include "bench/pacing/bare_writer.h"

#include <fcntl.h>
#include <sched.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "bench/pacing/paced_lines.h"
#include "bench/support/stamped_line_reader.h"
#include "platform/unique_fd.h"

namespace sondrel::bench {
namespace {

constexpr char kCategory[] = "BARE";

// The result goes to clock_nanosleep on CLOCK_MONOTONIC, so Clock must count from that clock's
// epoch. 2,500,000,000 ns becomes 2 s and 500,000,000 ns.
timespec AsTimespec(Clock::time_point moment) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

std::optional<BareWriterFigures> MeasureBareWriter(int lines, int gapMs) {
    PacedLines arrived(kCategory);
    StampedLineReader reader(arrived);
    UniqueFd port(::open(reader.SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!port.Valid()) return std::nullopt;
    termios mode{};
    ::tcgetattr(port.Get(), &mode);
    ::cfmakeraw(&mode);  // bytes as written, as the player's serial output sets the line
    ::tcsetattr(port.Get(), TCSANOW, &mode);

    BareWriterFigures figures;
    figures.lines = lines;
    std::thread writer([&] {
        sched_param lowest{};
        lowest.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
        // Pid 0 means the calling thread. A refusal is only recorded, and the run goes on at
        // normal priority.
        figures.realTime = ::sched_setscheduler(0, SCHED_FIFO, &lowest) == 0;
        const std::string filler(48, 'x');
        const Clock::time_point start = Clock::now() + std::chrono::milliseconds(gapMs);
        for (int i = 0; i < lines; ++i) {
            const timespec due = AsTimespec(start + std::chrono::milliseconds(gapMs) * i);
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            const std::string line =
                std::string("$") + kCategory + "," + std::to_string(i) + "," + filler + "\n";
            const Clock::time_point before = Clock::now();
            [[maybe_unused]] const auto written = ::write(port.Get(), line.data(), line.size());
            const double took = Milliseconds(Clock::now() - before);
            if (took > 1.0) ++figures.slowWrites;
            figures.slowestWriteMs = std::max(figures.slowestWriteMs, took);
        }
    });
    // The writer fills in figures without a lock, so nothing here may read them before this join.
    writer.join();
    const auto count = static_cast<std::size_t>(lines);
    if (!arrived.WaitFor(count, std::chrono::seconds(5))) return std::nullopt;

    std::vector<Clock::time_point> arrivals;
    std::vector<Clock::duration> offsets;
    for (const PacedLines::Arrival& line : arrived.Paced()) {
        arrivals.push_back(line.arrived);
        offsets.push_back(std::chrono::milliseconds(gapMs) * line.sequence);
    }
    figures.schedule = Figures(ScheduleErrors(arrivals, offsets));
    return figures;
}

}  // namespace sondrel::bench

// bench_line_stall: a serial line whose reader stops, beside a UDP copy and another feed.
//
//   bench_line_stall [--stall S] [--seconds T]     (default 8, 30)
//
// Writes two recordings of 100 records a second (GPS of 200-byte records, GYRO of short ones)
// and runs one sondrel-play: GPS to a pseudo-terminal and, copied, to UDP; GYRO to UDP of its
// own. The terminal is read as a serial reader would, stops for S seconds from second 5, then is
// read again. Figures:
//   UDP lateness          every UDP record's error from its due moment (the schedule fitted by
//                         the median), p99 over the whole run and over the stall alone; goal:
//                         p99 <= 50 ms
//   named                 whether standard error named the stalled line while it was full
//   back on the clock     how far (recorded time) the terminal's newest record is behind the
//                         UDP copy's newest, 3 s after its reader returns; goal: <= 200 ms
// Exit status 0 when the goals were met.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/lines/udp_arrivals.h"
#include "bench/support/machine_load.h"
#include "tests/support/child_process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kGapMs = 10;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// The terminal's GPS records as a reader takes them: the sequence of the newest whole record.
class TerminalReader {
  public:
    explicit TerminalReader(test::PseudoTerminal& terminal) : terminal_(terminal) {}
    // Reads whatever is there now; returns the newest sequence seen so far (-1: none).
    int Read() {
        text_ += terminal_.ReadAvailable();
        std::size_t end;
        while ((end = text_.find('\n')) != std::string::npos) {
            const std::string line = text_.substr(0, end);
            text_.erase(0, end + 1);
            const std::size_t comma = line.find(',');
            if (line.starts_with("$GPS,") && comma != std::string::npos) {
                newest_ = std::max(newest_, std::atoi(line.c_str() + comma + 1));
            }
        }
        return newest_;
    }

  private:
    test::PseudoTerminal& terminal_;
    std::string text_;
    int newest_ = -1;
};

int Run(int stallSeconds, int seconds) {
    test::TempDir dir;
    const int count = seconds * 1000 / kGapMs;
    std::string gps;
    std::string gyro;
    for (int i = 0; i < count; ++i) {
        gps += test::RawRecord(static_cast<long long>(i) * kGapMs,
                               "$GPS," + std::to_string(i) + "," + std::string(190, 'x'));
        gyro += test::RawRecord(static_cast<long long>(i) * kGapMs,
                                "$GYRO," + std::to_string(i) + ",x");
    }
    const std::string gpsFile = dir.Write("GPS_1.raw", gps).string();
    const std::string gyroFile = dir.Write("GYRO_1.raw", gyro).string();

    test::PseudoTerminal terminal;
    UdpArrivals udp(2, {"GPS", "GYRO"});
    const std::string udpGps = "udp://127.0.0.1:" + std::to_string(udp.Port(0));
    const std::string udpGyro = "udp://127.0.0.1:" + std::to_string(udp.Port(1));
    test::ChildProcess player(
        {SONDREL_PLAY_EXECUTABLE, "--quiet", "--once", "--to", "GPS=" + terminal.SlavePath(),
         "--to", "GPS=" + udpGps, "--to", "GYRO=" + udpGyro, gpsFile, gyroFile},
        {{"SONDREL_LOCK", dir.Root() + "lock"}}, dir.Root());

    TerminalReader reader(terminal);
    const Clock::time_point began = Clock::now();
    const Clock::time_point stallFrom = began + 5s;
    const Clock::time_point stallUntil = stallFrom + std::chrono::seconds(stallSeconds);
    const Clock::time_point judged = stallUntil + 3s;
    bool named = false;
    std::optional<double> behindMs;
    const std::string namedText = "the line takes no records";
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now < stallFrom || now >= stallUntil) reader.Read();
        if (!named && now >= stallFrom && now < stallUntil + 1s) {
            named = player.Errors().find(namedText) != std::string::npos;
        }
        if (!behindMs && now >= judged) {
            const int onTerminal = reader.Read();
            int onUdp = -1;
            for (const Arrival& arrival : udp.Taken()) {
                if (arrival.feed == 0) onUdp = std::max(onUdp, arrival.sequence);
            }
            behindMs = static_cast<double>(std::max(0, onUdp - onTerminal) * kGapMs);
        }
        if (player.WaitForExit(10ms)) break;
        if (now > began + std::chrono::seconds(seconds + stallSeconds + 60)) {
            std::printf("the player did not end\n");
            return 1;
        }
    }

    // Lateness of every UDP record against the schedule fitted by the median.
    const std::vector<Arrival> arrivals = udp.Taken();
    std::vector<double> offsets;
    for (const Arrival& arrival : arrivals) {
        offsets.push_back(Ms(arrival.stamp - began) - arrival.sequence * kGapMs);
    }
    const double fit = Percentile(offsets, 0.5);
    std::vector<double> all;
    std::vector<double> duringStall;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const double late = offsets[i] - fit;
        all.push_back(late);
        const Clock::time_point at = arrivals[i].stamp;
        if (at >= stallFrom && at < stallUntil) duringStall.push_back(late);
    }
    const double p99 = Percentile(all, 0.99);
    const double p99Stall = Percentile(duringStall, 0.99);
    std::printf("%s\n", MachineLoad().c_str());
    std::printf("records: %d a feed, %d ms apart; terminal stalled %d s from second 5\n", count,
                kGapMs, stallSeconds);
    std::printf("UDP records: %zu of %d (real-time reader: %s)\n", arrivals.size(), 2 * count,
                udp.RealTime() ? "yes" : "no");
    std::printf("UDP lateness p99: %.1f ms over the run, %.1f ms during the stall (goal <= 50)\n",
                p99, p99Stall);
    std::printf("stalled line named on standard error: %s\n", named ? "yes" : "no");
    std::printf(
        "terminal behind its UDP copy 3 s after its reader returned: %.0f ms (goal <= 200)\n",
        behindMs.value_or(-1));
    const bool met = p99 <= 50 && p99Stall <= 50 && named && behindMs && *behindMs <= 200 &&
                     arrivals.size() == static_cast<std::size_t>(2 * count);
    std::printf("goals %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    int stall = 8;
    int seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--stall") {
            stall = std::atoi(argv[i + 1]);
        } else if (name == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "usage: bench_line_stall [--stall S] [--seconds T]\n");
            return 2;
        }
    }
    return sondrel::bench::Run(stall, seconds);
}

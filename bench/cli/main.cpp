// bench_cli: how fast sondrel-play gets through a recording when nothing waits.
//
//   bench_cli [--records N] [--rounds R]      (default 1000000 records, 5 rounds)
//
// Writes one RAW file of N records (NMEA-sized payloads, CR LF endings, 25 ms apart) and times,
// round after round and in turn, the two programs that read it whole and write its payloads to
// /dev/null:
//   play   sondrel-play --speed=max --once --quiet --to - FILE
//   cut    cut -c25- FILE    (the floor: reading the file and writing what follows the stamp)
// Each program's time runs from its spawn to its exit. Prints every round, the medians, the
// median of the rounds' ratios play/cut (goal <= 3) and the player's peak resident memory.
// sondrel-play writes each record with a write of its own under the machine-wide write lock,
// where cut writes in large blocks, so the floor of the system calls alone is printed beside
// them: N writes of one payload each to /dev/null, N lock-and-unlock pairs of flock(2).
// Exit status 0 when the goal was met.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/timing/timed_process.h"
#include "platform/unique_fd.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

constexpr double kRatioGoal = 3.0;
constexpr char kPayload[] = "$GPGGA,%07d,5230.1234,N,00412.3456,E,1,08,0.9,12.3,M,47.0,M,,*47";

struct Options {
    int records = 1000000;
    int rounds = 5;
};

std::optional<int> Count(std::string_view text, int most) {
    int value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size() || value < 1 || value > most) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const bool records = name == "--records";
        if ((!records && name != "--rounds") || i + 1 == argc) {
            std::fprintf(stderr, "usage: bench_cli [--records N] [--rounds R]\n");
            return std::nullopt;
        }
        const auto value = Count(argv[++i], records ? 100000000 : 100);
        if (!value) {
            std::fprintf(stderr, "bench_cli: \"%s\" is no count for %s\n", argv[i], argv[i - 1]);
            return std::nullopt;
        }
        (records ? options.records : options.rounds) = *value;
    }
    return options;
}

std::string WriteRecording(const test::TempDir& dir, int records) {
    const std::string path = (dir.Path() / "GPS_BENCH.raw").string();
    std::ofstream file(path, std::ios::binary);
    char line[160];
    for (int i = 0; i < records; ++i) {
        const long long ms = 25LL * i;
        const long long s = ms / 1000;
        char payload[100];
        std::snprintf(payload, sizeof payload, kPayload, i % 10000000);
        const int length =
            std::snprintf(line, sizeof line, "01/05/2003 %02lld:%02lld:%02lld.%03lld %s\r\n",
                          (s / 3600) % 24, (s / 60) % 60, s % 60, ms % 1000, payload);
        file.write(line, length);
    }
    return path;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The system calls sondrel-play cannot do without, alone: one write per payload, and one
// flock(2) pair per record on a file of its own.
void PrintSystemCallFloor(const test::TempDir& dir, int records) {
    char payload[100];
    const int length = std::snprintf(payload, sizeof payload, kPayload, 0) + 1;  // and its LF
    UniqueFd sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto start = Clock::now();
    for (int i = 0; i < records; ++i) {
        if (::write(sink.Get(), payload, static_cast<std::size_t>(length)) != length) break;
    }
    const double writes = SecondsSince(start);
    UniqueFd lock(::open((dir.Path() / "floor.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    start = Clock::now();
    for (int i = 0; i < records; ++i) {
        ::flock(lock.Get(), LOCK_EX | LOCK_NB);
        ::flock(lock.Get(), LOCK_UN);
    }
    const double locks = SecondsSince(start);
    std::printf("floor: %d writes of %d bytes to /dev/null %.3f s, %d flock pairs %.3f s\n",
                records, length, writes, records, locks);
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    const auto options = ParseOptions(argc, argv);
    if (!options) return 2;
    const sondrel::test::TempDir dir;
    std::printf("bench_cli: writing %d records\n", options->records);
    const std::string file = WriteRecording(dir, options->records);
    const std::vector<std::string> play = {
        SONDREL_PLAY_EXECUTABLE, "--speed=max", "--once", "--quiet", "--to", "-", file};
    const std::vector<std::string> cut = {"/usr/bin/cut", "-c25-", file};

    std::vector<double> playSeconds, cutSeconds, ratios;
    long peakRssKb = 0;
    for (int round = 1; round <= options->rounds; ++round) {
        const ProcessTiming played = TimeProcess(play, "");
        const ProcessTiming floor = TimeProcess(cut, "");
        if (!played.started || played.exitStatus != 0 || !floor.started || floor.exitStatus != 0) {
            std::fprintf(stderr, "bench_cli: a run failed (sondrel-play status %d, cut %d)\n%s",
                         played.exitStatus, floor.exitStatus, played.errorOutput.c_str());
            return 1;
        }
        playSeconds.push_back(played.exitSeconds);
        cutSeconds.push_back(floor.exitSeconds);
        ratios.push_back(played.exitSeconds / floor.exitSeconds);
        peakRssKb = std::max(peakRssKb, played.peakRssKb);
        std::printf("round %d: play %.3f s, cut %.3f s, ratio %.2f\n", round, played.exitSeconds,
                    floor.exitSeconds, ratios.back());
    }
    PrintSystemCallFloor(dir, options->records);
    const double ratio = Median(ratios);
    std::printf("median: play %.3f s, cut %.3f s; play peak RSS %ld KiB\n", Median(playSeconds),
                Median(cutSeconds), peakRssKb);
    const bool met = ratio <= kRatioGoal;
    std::printf("ratio play/cut %.2f  goal <= %.0f  %s\n", ratio, kRatioGoal,
                met ? "MET" : "MISSED");
    return met ? 0 : 1;
}

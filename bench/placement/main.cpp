// bench_placement: what placing the feeds costs beside a big recording.
//
//   bench_placement [--big-mb N] [--runs R]      (default 1024 and 260, 5)
//
// Writes, in a fresh directory under $TMPDIR (or /tmp), BIG_1.raw of N MB (100 records a second
// from 01/15/2024 00:00:00, "$BIG,<n>,..." with n the record's number since then) and
// SMALL_1.raw (two minutes of "$SMALL,<n>,..." around the moment sought), and a small
// stand-in for BIG with the same records around that moment. Then, R runs each, one
// sondrel-play sending each feed to a UDP socket of its own on 127.0.0.1:
//   Start          from the player's start to each feed's first record, big against small
//   Start at       --start-at deep into BIG: from the player's start to each feed's record of
//                  that moment, how far apart the two left, and the gaps between BIG's first
//                  20 records (a burst: gaps under 3 ms where 10 ms were recorded)
// and in this process the search a seek to BIG's last hour makes (the chain's span and the
// record at or after the moment), against the same on the stand-in. Without --big-mb it runs
// with 1024 and with 260. Medians over the runs; exit status 0 when the goals were met: Start
// at most 50 ms later beside BIG than beside the stand-in, Start at's records of one moment
// within 5 ms of each other and at most 250 ms after the start, no burst.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/lines/udp_arrivals.h"
#include "engine/feed_chain.h"
#include "engine/start_point.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace sondrel::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kPerSecond = 100;  // records a second
constexpr int kBig = 0;
constexpr int kSmall = 1;

// "MM/DD/YYYY hh:mm:ss.mmm $CAT,<n>,...\n" for the n-th record (kPerSecond a second) from
// 01/15/2024 00:00:00.
void AppendRecord(std::string& into, const char* category, std::int64_t n) {
    const std::int64_t ms = n * 1000 / kPerSecond;
    const std::int64_t day = 15 + ms / 86400000;
    const std::int64_t ofDay = ms % 86400000;
    char line[96];
    const int length = std::snprintf(
        line, sizeof line, "01/%02lld/2024 %02lld:%02lld:%02lld.%03lld $%s,%lld,GYRO,123.4,T\n",
        static_cast<long long>(day), static_cast<long long>(ofDay / 3600000),
        static_cast<long long>(ofDay / 60000 % 60), static_cast<long long>(ofDay / 1000 % 60),
        static_cast<long long>(ofDay % 1000), category, static_cast<long long>(n));
    into.append(line, static_cast<std::size_t>(length));
}

// Writes `category`'s records from tenth `from` on, until the file holds `bytes` or `to` is
// passed; the number of the last record.
std::int64_t WriteRecording(const std::filesystem::path& path, const char* category,
                            std::int64_t from, std::int64_t to, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::uint64_t written = 0;
    std::int64_t n = from;
    for (; n <= to && written < bytes; ++n) {
        AppendRecord(chunk, category, n);
        if (chunk.size() >= (1u << 20)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return n - 1;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One sondrel-play run: the arrivals of its first `wanted` records per feed, stamped from its
// start.
struct Run {
    std::vector<Arrival> arrivals;
    Clock::time_point started;
};

Run PlayOnce(const std::vector<std::string>& files, const std::string& startAt) {
    UdpArrivals udp(2, {"BIG", "SMALL"});
    std::vector<std::string> args = {
        SONDREL_PLAY_EXECUTABLE, "--to", "BIG=udp://127.0.0.1:" + std::to_string(udp.Port(kBig)),
        "--to", "SMALL=udp://127.0.0.1:" + std::to_string(udp.Port(kSmall))};
    if (!startAt.empty()) args.push_back("--start-at=" + startAt);
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    run.started = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Until each feed has sent 25 records, or 20 s.
    const auto deadline = run.started + 20s;
    for (;;) {
        const auto taken = udp.Taken();
        int big = 0;
        int small = 0;
        for (const Arrival& a : taken) (a.feed == kBig ? big : small)++;
        if ((big >= 25 && small >= 25) || Clock::now() > deadline) break;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.arrivals = udp.Taken();
    return run;
}

// The first arrival of `feed` with sequence `sequence` (any sequence: -1).
std::optional<Arrival> FirstOf(const Run& run, int feed, std::int64_t sequence = -1) {
    for (const Arrival& a : run.arrivals) {
        if (a.feed == feed && (sequence < 0 || a.sequence == sequence)) return a;
    }
    return std::nullopt;
}

struct Figures {
    double bigFirstMs = 0;
    double smallFirstMs = 0;
    double apartMs = 0;
    int bursts = 0;  // gaps under 3 ms among BIG's first 20 records, the worst run
};

Figures Measure(const std::vector<std::string>& files, const std::string& startAt,
                std::int64_t sequence, int runs) {
    std::vector<double> big, small, apart;
    int bursts = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = PlayOnce(files, startAt);
        const auto b = FirstOf(run, kBig, sequence);
        const auto s = FirstOf(run, kSmall, sequence);
        if (!b || !s) {
            std::printf("  run %d: a feed sent no record of the moment (BIG %s, SMALL %s)\n", i,
                        b ? "yes" : "no", s ? "yes" : "no");
            continue;
        }
        big.push_back(Ms(b->stamp - run.started));
        small.push_back(Ms(s->stamp - run.started));
        apart.push_back(std::abs(Ms(b->stamp - s->stamp)));
        std::vector<Clock::time_point> stamps;
        for (const Arrival& a : run.arrivals) {
            if (a.feed == kBig && stamps.size() < 20) stamps.push_back(a.stamp);
        }
        int short_ = 0;
        for (std::size_t k = 1; k < stamps.size(); ++k) short_ += stamps[k] - stamps[k - 1] < 3ms;
        bursts = std::max(bursts, short_);
    }
    return {Median(big), Median(small), Median(apart), bursts};
}

// The search a seek to `soughtMs` makes on the chain of `file`: its span and the record at or
// after the moment; the median time in ms.
double SeekSearchMs(const test::TempDir& dir, const std::string& file, std::int64_t soughtMs,
                    int runs) {
    const RawFileIndex files = {{0, file}};
    const FeedChain chain = ChainFrom(files, 0);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto begun = Clock::now();
        const auto span = ReadChainSpan(files, chain.keys, dir.Root());
        const ChainStart start = SoughtStart(files, chain, dir.Root(), soughtMs);
        times.push_back(Ms(Clock::now() - begun));
        if (!span || !start.foundMs) std::printf("  the seek found nothing in %s\n", file.c_str());
    }
    return Median(times);
}

bool Bench(std::uint64_t bigMb, int runs) {
    test::TempDir dir;
    // Start at deep into BIG: at 60 % of a 260 MB recording's span, or 23:00 of its first day.
    const std::uint64_t bytes = bigMb << 20;
    std::printf("BIG_1.raw: %llu MB ... ", static_cast<unsigned long long>(bigMb));
    std::fflush(stdout);
    const auto writing = Clock::now();
    const std::int64_t last = WriteRecording(dir.Path() / "BIG_1.raw", "BIG", 0, INT32_MAX, bytes);
    std::printf("%lld records, %.1f h, written in %.1f s\n", static_cast<long long>(last + 1),
                static_cast<double>(last) / kPerSecond / 3600, Ms(Clock::now() - writing) / 1000);
    const std::int64_t deep = std::min<std::int64_t>(last * 6 / 10, 23 * 3600 * kPerSecond);
    char startAt[64];
    std::snprintf(startAt, sizeof startAt, "%02lld:%02lld:%02lld",
                  static_cast<long long>(deep / kPerSecond / 3600),
                  static_cast<long long>(deep / kPerSecond / 60 % 60),
                  static_cast<long long>(deep / kPerSecond % 60));
    const std::int64_t moment = deep - deep % (60 * kPerSecond);  // a whole minute
    const std::int64_t from = moment - 60 * kPerSecond;
    std::filesystem::create_directories(dir.Path() / "STANDIN");
    WriteRecording(dir.Path() / "SMALL_1.raw", "SMALL", from, moment + 60 * kPerSecond, UINT64_MAX);
    WriteRecording(dir.Path() / "STANDIN" / "BIG_1.raw", "BIG", from, moment + 60 * kPerSecond,
                   UINT64_MAX);
    const std::string big = (dir.Path() / "BIG_1.raw").string();
    const std::string standin = (dir.Path() / "STANDIN" / "BIG_1.raw").string();
    const std::string small = (dir.Path() / "SMALL_1.raw").string();

    bool met = true;
    const Figures startBig = Measure({big, small}, "", -1, runs);
    const Figures startStandin = Measure({standin, small}, "", -1, runs);
    std::printf(
        "Start, first record after the player's start (median of %d):\n"
        "  beside BIG:        BIG %.1f ms, SMALL %.1f ms\n"
        "  beside a stand-in: BIG %.1f ms, SMALL %.1f ms\n",
        runs, startBig.bigFirstMs, startBig.smallFirstMs, startStandin.bigFirstMs,
        startStandin.smallFirstMs);
    met = met && startBig.smallFirstMs - startStandin.smallFirstMs <= 50;

    std::printf("Start at %s (the record of that moment on both feeds, median of %d):\n", startAt,
                runs);
    // The record of the start time itself, on both feeds.
    const std::int64_t compared = (deep / kPerSecond) * kPerSecond;
    for (const auto& [what, files] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {"beside BIG", {big, small}}, {"beside a stand-in", {standin, small}}}) {
        const Figures f = Measure(files, startAt, compared, runs);
        std::printf(
            "  %-18s BIG %.1f ms, SMALL %.1f ms after the start, %.2f ms apart, "
            "%d of 19 gaps under 3 ms\n",
            what, f.bigFirstMs, f.smallFirstMs, f.apartMs, f.bursts);
        met =
            met && f.apartMs <= 5 && std::max(f.bigFirstMs, f.smallFirstMs) <= 250 && f.bursts == 0;
    }

    const std::int64_t lastHour =
        RecordedMs(RecordTime{2024, 1, 15, 0, 0, 0, 0, 15}) + (last / kPerSecond - 3600) * 1000;
    std::printf("Seek to BIG's last hour, the search in-process (median of %d):\n", runs);
    std::printf("  BIG: %.3f ms; stand-in: %.3f ms\n",
                SeekSearchMs(dir, "BIG_1.raw", lastHour, runs),
                SeekSearchMs(dir, "STANDIN/BIG_1.raw",
                             RecordedMs(RecordTime{2024, 1, 15, 0, 0, 0, 0, 15}) +
                                 moment * 1000 / kPerSecond,
                             runs));
    return met;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    std::vector<std::uint64_t> sizes;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view text = argv[i + 1];
        long long value = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() ||
            value <= 0 || (name != "--big-mb" && name != "--runs")) {
            std::fprintf(stderr, "usage: bench_placement [--big-mb N] [--runs R]\n");
            return 2;
        }
        if (name == "--runs") runs = static_cast<int>(value);
        if (name == "--big-mb") sizes.push_back(static_cast<std::uint64_t>(value));
    }
    if (sizes.empty()) sizes = {1024, 260};
    bool met = true;
    for (const std::uint64_t mb : sizes) met = sondrel::bench::Bench(mb, runs) && met;
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return met ? 0 : 1;
}

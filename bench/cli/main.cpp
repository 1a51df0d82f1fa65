// bench_cli: how fast sondrel-play gets through recordings when nothing waits.
//
//   bench_cli [--records N] [--feed-records N] [--udp-records N] [--rounds R]
//             (defaults: 1000000 records, 200000 a feed, 200000 over UDP, 5 rounds)
//
// Writes RAW files (NMEA-sized payloads, CR LF endings, 25 ms apart) and times, round after
// round and in turn, the two programs that read them whole and write their payloads:
//   play   sondrel-play --speed=max --once --quiet --to - FILE...
//   cut    cut -c25- FILE...    (the floor: reading the files and writing what follows the stamp)
// each from its spawn to its exit (to cat's exit too where a pipe is read), in four cases:
//   one feed of N records, standard output /dev/null;
//   the same, standard output a pipe read by `cat > /dev/null`;
//   five feeds at once (five files of --feed-records records each), to /dev/null, then a pipe.
// Each case prints every round, the medians, the median of the rounds' ratios play/cut
// (goal <= 3) and the player's peak resident memory.
// Then UDP at full speed: sondrel-play --speed=max --once --quiet --to udp://127.0.0.1:PORT over
// --udp-records records, to a reader thread here with an 8 MiB receive buffer: datagrams a second
// and how many were lost (goal: none, with the kernel's drops on the reader's socket beside them).
// Last, the floor of the system calls alone: one write per record and one flock(2) pair per
// record, and what the locks cost for each 64 KiB batch a worker writes at full speed.
// Exit status 0 when every goal was met.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/cli/against_cut.h"
#include "bench/cli/recording.h"
#include "bench/cli/system_call_floor.h"
#include "bench/cli/udp_at_max.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

constexpr double kRatioGoal = 3.0;
constexpr int kFeeds = 5;
constexpr int kReceiveBuffer = 8 << 20;

struct Options {
    int records = 1000000;
    int feedRecords = 200000;
    int udpRecords = 200000;
    int rounds = 5;
};

constexpr char kUsage[] =
    "usage: bench_cli [--records N] [--feed-records N] [--udp-records N] [--rounds R]\n";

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
    struct Named {
        std::string_view name;
        int* value;
        int most;
    };
    const Named names[] = {{"--records", &options.records, 100000000},
                           {"--feed-records", &options.feedRecords, 100000000},
                           {"--udp-records", &options.udpRecords, 100000000},
                           {"--rounds", &options.rounds, 100}};
    for (int i = 1; i < argc; ++i) {
        const Named* named = nullptr;
        for (const Named& each : names) {
            if (each.name == argv[i]) named = &each;
        }
        if (named == nullptr || i + 1 == argc) {
            std::fprintf(stderr, "%s", kUsage);
            return std::nullopt;
        }
        const auto value = Count(argv[++i], named->most);
        if (!value) {
            std::fprintf(stderr, "bench_cli: \"%s\" is no count for %s\n", argv[i], argv[i - 1]);
            return std::nullopt;
        }
        *named->value = *value;
    }
    return options;
}

bool Goal(const char* name, bool met, const std::string& figure, const char* goal) {
    std::printf("%-28s %-28s goal %-12s %s\n", name, figure.c_str(), goal, met ? "MET" : "MISSED");
    return met;
}

std::string Ratio(const AgainstCutFigures& figures) {
    char text[64];
    std::snprintf(text, sizeof text, "ratio %.2f, RSS %ld KiB", figures.ratio,
                  figures.playPeakRssKb);
    return figures.ran ? text : "did not run";
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    const auto options = ParseOptions(argc, argv);
    if (!options) return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, through a pipe too
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("bench_cli: load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    const sondrel::test::TempDir dir;
    const auto in = [&](const std::string& name) { return (dir.Path() / name).string(); };
    std::printf("bench_cli: writing %d records, %d feeds of %d, %d for UDP\n", options->records,
                kFeeds, options->feedRecords, options->udpRecords);
    const std::string file = in("GPS_BENCH.raw");
    std::vector<std::string> feeds;
    const std::string udpFile = in("GPS_UDP.raw");
    bool written = WriteRecording(file, options->records) &&
                   WriteRecording(udpFile, options->udpRecords) &&
                   WriteRecording(in("GPS_FEED1.raw"), options->feedRecords);
    for (int feed = 1; written && feed <= kFeeds; ++feed) {
        feeds.push_back(in("GPS_FEED" + std::to_string(feed) + ".raw"));
        std::error_code fault;
        if (feed > 1) written = std::filesystem::copy_file(feeds.front(), feeds.back(), fault);
    }
    if (!written) {
        std::fprintf(stderr, "bench_cli: cannot write the recordings in %s\n", dir.Path().c_str());
        return 1;
    }

    const std::vector<std::string> playOne = {
        SONDREL_PLAY_EXECUTABLE, "--speed=max", "--once", "--quiet", "--to", "-", file};
    const std::vector<std::string> cutOne = {"/usr/bin/cut", "-c25-", file};
    std::vector<std::string> playFive = {
        SONDREL_PLAY_EXECUTABLE, "--speed=max", "--once", "--quiet", "--to", "-"};
    std::vector<std::string> cutFive = {"/usr/bin/cut", "-c25-"};
    playFive.insert(playFive.end(), feeds.begin(), feeds.end());
    cutFive.insert(cutFive.end(), feeds.begin(), feeds.end());

    const AgainstCut cases[] = {
        {"one feed, /dev/null", playOne, cutOne, StandardOutput::kDevNull},
        {"one feed, pipe to cat", playOne, cutOne, StandardOutput::kPipeToCat},
        {"five feeds, /dev/null", playFive, cutFive, StandardOutput::kDevNull},
        {"five feeds, pipe to cat", playFive, cutFive, StandardOutput::kPipeToCat},
    };
    std::vector<AgainstCutFigures> figures;
    for (const AgainstCut& each : cases) figures.push_back(RunAgainstCut(each, options->rounds));
    const UdpAtMaxFigures udp = RunUdpAtMax(SONDREL_PLAY_EXECUTABLE, udpFile, options->udpRecords,
                                            kReceiveBuffer, options->rounds);
    PrintSystemCallFloor(in("floor.lock"), options->records);

    bool met = true;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        met &= Goal(cases[i].name.c_str(), figures[i].ran && figures[i].ratio <= kRatioGoal,
                    Ratio(figures[i]), "<= 3");
    }
    char lost[96];
    std::snprintf(lost, sizeof lost, "lost %lld (kernel drops %lld)", udp.lost, udp.kernelDrops);
    met &= Goal("udp at max", udp.ran && udp.lost == 0 && udp.notOneRecord == 0,
                udp.ran ? lost : "did not run", "none lost");
    return met ? 0 : 1;
}

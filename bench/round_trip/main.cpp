// bench_round_trip: how closely sondrel-record's stamps keep the gaps sondrel-play sent lines at.
//
//   bench_round_trip [--records N] [--rounds R] [--dir DIR] [--recorder PATH]
//                    (default 150 records, 1 round, the recording in a temporary directory)
//
// Writes a RAW file of N records at gaps of 15 to 200 ms (the same pseudo-random gaps every
// run), joins two pseudo-terminals with socat as a serial cable, starts sondrel-record on one end
// and plays the file into the other with sondrel-play --once, as docs/rigs.md's round trip does.
// Each recorded gap (one record's stamp less the one before) is compared with the gap in the
// file; prints the worst error, the median and the 90th percentile of the errors, and each
// round. Goal: the worst error over the gaps <= 3 ms on a quiet machine. The error holds the
// player's own lateness and the hop through socat as well as the recorder's; the stamps are whole
// milliseconds, so 1 ms of it is rounding. --dir records onto another disk (its TRIP_*.raw
// files are removed first; a slow disk shows what a sync costs); --recorder times another build
// of sondrel-record. Run as root or with an rtprio allowance for real-time priority on both
// sides. Exit status 0 when the goal was met.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_record.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr long long kGoalMs = 3;

struct Options {
    int records = 150;
    int rounds = 1;
    std::string dir;
    std::string recorder = SONDREL_RECORD_EXECUTABLE;
};

std::optional<int> Count(std::string_view text, int least, int most) {
    int value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc() || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        std::optional<int> number;
        if (name == "--records" && (number = Count(value, 2, 100000))) {
            options.records = *number;
        } else if (name == "--rounds" && (number = Count(value, 1, 100))) {
            options.rounds = *number;
        } else if (name == "--dir") {
            options.dir = value;
        } else if (name == "--recorder") {
            options.recorder = value;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0) return std::nullopt;
    return options;
}

// Gaps of 15 to 200 ms from a fixed linear congruential sequence, the same every run.
std::vector<long long> Gaps(int records) {
    std::vector<long long> gaps;
    unsigned state = 2024;
    for (int i = 1; i < records; ++i) {
        state = state * 1103515245u + 12345u;
        gaps.push_back(15 + static_cast<long long>((state >> 16) % 186));
    }
    return gaps;
}

// "MM/DD/YYYY HH:MM:SS.mmm" (UTC) in milliseconds since 1970.
long long StampMs(std::string_view stamp) {
    std::tm time{};
    auto number = [&](std::size_t at, std::size_t length) {
        return std::atoi(std::string(stamp.substr(at, length)).c_str());
    };
    time.tm_mon = number(0, 2) - 1;
    time.tm_mday = number(3, 2);
    time.tm_year = number(6, 4) - 1900;
    time.tm_hour = number(11, 2);
    time.tm_min = number(14, 2);
    time.tm_sec = number(17, 2);
    return static_cast<long long>(::timegm(&time)) * 1000 + number(20, 3);
}

// The stamps of every record in the RAW files of `directory`, in order.
std::vector<long long> RecordedStamps(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
        if (entry.path().extension() == ".raw") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<long long> stamps;
    for (const auto& file : files) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (line.size() >= 24) stamps.push_back(StampMs(line));
        }
    }
    return stamps;
}

struct Round {
    bool complete = false;
    std::string fault;
    std::vector<long long> errors;  // recorded gap less the gap in the file, gap by gap
};

Round RunRound(const Options& options, const std::vector<long long>& gaps) {
    Round round;
    test::TempDir dir;
    std::string original;
    long long at = 0;
    for (std::size_t i = 0; i <= gaps.size(); ++i) {
        char payload[40];
        std::snprintf(payload, sizeof payload, "$HEHDT,%03zu.%zu,T*00", i * 37 % 360, i % 10);
        original += test::RawRecord(at, payload);
        if (i < gaps.size()) at += gaps[i];
    }
    dir.Write("GYRO_T0115.raw", original);
    const fs::path rec = options.dir.empty() ? dir.Path() / "rec" : fs::path(options.dir);
    fs::create_directories(rec);
    for (const auto& entry : fs::directory_iterator(rec)) {
        if (entry.path().filename().string().starts_with("TRIP_")) fs::remove(entry.path());
    }

    test::SocatPair line(dir.Path() / "line");
    fs::create_directories(dir.Path() / "line");
    line.Start();
    // Held open throughout, so the player closing its end is no hang-up of the line.
    const UniqueFd instrument(
        ::open(line.ProgramEnd().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    test::ChildProcess recorder({options.recorder, "--from", line.TestEnd().string(), "--category",
                                 "TRIP", "--dir", rec.string(), "--utc"},
                                {}, dir.Path().string());
    const auto ready = Clock::now() + 10s;
    while (recorder.Errors().find("recording ") == std::string::npos && Clock::now() < ready) {
        if (recorder.WaitForExit(10ms)) break;
    }
    if (recorder.Errors().find("recording ") == std::string::npos) {
        round.fault = "sondrel-record did not start: " + recorder.Errors();
        return round;
    }
    test::ChildProcess player({SONDREL_PLAY_EXECUTABLE, "--once", "--quiet", "--to",
                               line.ProgramEnd().string(), "GYRO_T0115.raw"},
                              {{"SONDREL_LOCK", dir.Root() + "Sondrel.lock"}}, dir.Path().string());
    const auto played = player.WaitForExit(600s);
    if (played != 0) {
        round.fault = "sondrel-play ended with " + std::to_string(played.value_or(-1)) + ": " +
                      player.Errors();
        return round;
    }
    const auto settled = Clock::now() + 10s;
    std::vector<long long> stamps = RecordedStamps(rec);
    while (stamps.size() < gaps.size() + 1 && Clock::now() < settled) {
        std::this_thread::sleep_for(5ms);
        stamps = RecordedStamps(rec);
    }
    recorder.Signal(SIGTERM);
    recorder.WaitForExit(10s);
    stamps = RecordedStamps(rec);
    if (stamps.size() != gaps.size() + 1) {
        round.fault = std::to_string(stamps.size()) + " records recorded of " +
                      std::to_string(gaps.size() + 1) + ": " + recorder.Errors();
        return round;
    }
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        round.errors.push_back(stamps[i + 1] - stamps[i] - gaps[i]);
    }
    round.complete = true;
    return round;
}

long long Worst(const std::vector<long long>& errors) {
    long long worst = 0;
    for (long long each : errors) worst = std::max(worst, std::llabs(each));
    return worst;
}

long long Percentile(std::vector<long long> errors, double share) {
    for (long long& each : errors) each = std::llabs(each);
    std::sort(errors.begin(), errors.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(errors.size() - 1));
    return errors[at];
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return file ? one + " " + five + " " + fifteen : "unknown";
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_round_trip [--records N] [--rounds R] [--dir DIR] "
                     "[--recorder PATH]\n");
        return 2;
    }
    std::printf("machine: %u cores, load average %s (1, 5, 15 min)\n",
                std::thread::hardware_concurrency(), LoadAverage().c_str());
    const auto gaps = Gaps(options->records);
    std::vector<long long> all;
    bool complete = true;
    for (int r = 1; r <= options->rounds; ++r) {
        const Round round = RunRound(*options, gaps);
        if (!round.complete) {
            std::printf("round %d: %s\n", r, round.fault.c_str());
            complete = false;
            continue;
        }
        std::printf(
            "round %d: %zu gaps of 15-200 ms, recorded gap error: worst %lld ms, median "
            "%lld ms, 90th percentile %lld ms\n",
            r, round.errors.size(), Worst(round.errors), Percentile(round.errors, 0.5),
            Percentile(round.errors, 0.9));
        std::fflush(stdout);
        all.insert(all.end(), round.errors.begin(), round.errors.end());
    }
    if (all.empty()) return 1;
    const long long worst = Worst(all);
    const bool met = complete && worst <= kGoalMs;
    std::printf(
        "sondrel-play -> socat pair -> sondrel-record: worst recorded gap error %lld ms "
        "over %zu gaps (goal <= %lld ms): %s\n",
        worst, all.size(), kGoalMs, met ? "MET" : "MISSED");
    return met ? 0 : 1;
}

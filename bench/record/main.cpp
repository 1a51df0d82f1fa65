// bench_record: floods sondrel-record with UDP datagrams on 127.0.0.1 and finds the highest
// rate at which it records every one of them.
//
//   bench_record [SECONDS]   (each round sends SECONDS worth of datagrams; default 2)
//
// Each round starts a fresh sondrel-record on a free port, sends one NMEA-sized line per
// datagram at a steady rate, ends the recorder with SIGTERM once nothing more arrives, and counts
// the records in its file: every line sent must be there, once, in order. The rate doubles from
// 25,000 datagrams/s until a round loses lines, then is narrowed down between the last rate that
// lost none and the first that did. Prints each round and the best lossless rate; exit status 0
// when at least the first round lost nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/child_process.h"
#include "tests/support/sending_sockets.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr char kRecorder[] = SONDREL_RECORD_EXECUTABLE;
constexpr std::size_t kBatch = 64;  // datagrams per sendmmsg

std::string Line(long long n) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "$GPGGA,%010lld,4807.038,N,01131.000,E,1,08,0.9,545.4,M*47\r\n", n);
    return text;
}

struct Round {
    long long sent = 0;
    long long recorded = 0;
    bool inOrder = true;
    double sendSeconds = 0;
};

// Counts the records of `file` and checks that each is a line sent, later than the one before
// (a line lost leaves a gap; none may be doubled, reordered or changed).
void Count(const fs::path& file, Round& round) {
    const std::string bytes = test::ReadFile(file);
    std::size_t at = 0;
    long long last = -1;
    while (at < bytes.size()) {
        const auto end = bytes.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = bytes.substr(at + 24, end + 1 - at - 24);
        const long long number = std::atoll(line.c_str() + 7);  // after "$GPGGA,"
        if (number <= last || line != Line(number)) round.inOrder = false;
        last = number;
        ++round.recorded;
        at = end + 1;
    }
}

std::size_t FileSize(const fs::path& directory) {
    std::size_t size = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
        size += static_cast<std::size_t>(entry.file_size(ignored));
    }
    return size;
}

Round RunRound(long long rate, double seconds) {
    test::TempDir dir;
    const std::uint16_t port = test::FreeUdpPort();
    test::ChildProcess recorder({kRecorder, "--from", "udp://127.0.0.1:" + std::to_string(port),
                                 "--category", "BENCH", "--dir", dir.Path().string(), "--utc"},
                                {}, dir.Path().string());
    const auto ready = Clock::now() + std::chrono::seconds(10);
    while (recorder.Errors().find("recording ") == std::string::npos && Clock::now() < ready) {
        if (recorder.WaitForExit(std::chrono::milliseconds(10))) break;
    }

    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to);

    Round round;
    const long long total = static_cast<long long>(static_cast<double>(rate) * seconds);
    std::vector<std::string> lines(kBatch);
    std::vector<iovec> pieces(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    const auto start = Clock::now();
    while (round.sent < total) {
        // Due when the steady rate says so; a sender that falls behind catches up at once.
        const auto due = start + std::chrono::nanoseconds(round.sent * 1'000'000'000LL / rate);
        std::this_thread::sleep_until(due);
        const std::size_t count =
            static_cast<std::size_t>(std::min<long long>(kBatch, total - round.sent));
        for (std::size_t i = 0; i < count; ++i) {
            lines[i] = Line(round.sent + static_cast<long long>(i));
            pieces[i] = {lines[i].data(), lines[i].size()};
            messages[i] = {};
            messages[i].msg_hdr.msg_iov = &pieces[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int done = ::sendmmsg(socket.Get(), messages.data(), static_cast<unsigned>(count), 0);
        if (done > 0) round.sent += done;
    }
    round.sendSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Done when the file has every record, or has stopped growing.
    const std::size_t whole = static_cast<std::size_t>(total) * (24 + Line(0).size());
    std::size_t size = FileSize(dir.Path());
    auto grew = Clock::now();
    while (size < whole && Clock::now() - grew < std::chrono::milliseconds(300)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::size_t now = FileSize(dir.Path());
        if (now != size) grew = Clock::now();
        size = now;
    }
    recorder.Signal(SIGTERM);
    const auto status = recorder.WaitForExit(std::chrono::seconds(10));
    if (status != 0)
        std::fprintf(stderr, "recorder ended with %d: %s", status.value_or(-1),
                     recorder.Errors().c_str());
    for (const auto& entry : fs::directory_iterator(dir.Path())) Count(entry.path(), round);
    return round;
}

bool Report(long long rate, const Round& round) {
    const bool whole = round.recorded == round.sent && round.inOrder;
    std::printf("%9lld datagrams/s asked, %9.0f sent/s: %lld sent, %lld recorded, %lld lost%s\n",
                rate, static_cast<double>(round.sent) / round.sendSeconds, round.sent,
                round.recorded, round.sent - round.recorded,
                round.inOrder ? "" : ", RECORDS DOUBLED, REORDERED OR CHANGED");
    std::fflush(stdout);
    return whole;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    using namespace sondrel::bench;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    long long good = 0;
    long long bad = 0;
    for (long long rate = 25'000; rate <= 3'200'000; rate *= 2) {
        if (Report(rate, RunRound(rate, seconds))) {
            good = rate;
        } else {
            bad = rate;
            break;
        }
    }
    for (int step = 0; step < 3 && good > 0 && bad > 0; ++step) {
        const long long middle = (good + bad) / 2;
        if (Report(middle, RunRound(middle, seconds))) {
            good = middle;
        } else {
            bad = middle;
        }
    }
    std::printf(
        "sondrel-record: %lld records/s written with nothing lost (UDP on 127.0.0.1, %zu-byte "
        "lines)\n",
        good, Line(0).size());
    return good > 0 ? 0 : 1;
}

/*
 * Measures how many records a second one worker can push through a UDP output, and how many of
 * them a local socket takes in. A playback run sends while a second thread counts datagrams. The
 * main thread reads both counters at the two ends of a window and prints the differences as rates.
 */
#include "bench/outputs/udp_rate.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench/outputs/bench_playback.h"
#include "engine/outputs/open_output.h"
#include "engine/playback_run.h"
#include "tests/support/loopback.h"
#include "tests/support/raw_record.h"
#include "tests/support/serial_output.h"

namespace sondrel::bench {

namespace {

constexpr int kRecords = 10000;  // one file, played again and again
constexpr auto kWindow = std::chrono::seconds(3);

}  // namespace

void UdpRate() {
    BenchPlayback playback;
    std::string file;
    for (int i = 0; i < kRecords; ++i) {
        char payload[64];
        std::snprintf(payload, sizeof payload, "$GPTST,%05d,0.0,A*00", i);
        // Every record has time 0, so the recorded times put no gap between them.
        file += test::RawRecord(0, payload);
    }
    const auto key = playback.AddFile("FLOOD_T1.raw", file);

    const UniqueFd receiver = test::BoundUdp(AF_INET, "127.0.0.1");
    // SO_RCVBUFFORCE can go beyond the system's receive buffer limit, but only for a privileged
    // process.
    const int buffer = 8 << 20;
    ::setsockopt(receiver.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    test::IgnoredLineEvents ignored;
    auto opened =
        OpenOutput("udp://127.0.0.1:" + std::to_string(test::LocalPort(receiver.Get())), ignored);
    if (!opened) {
        std::printf("udp: cannot open: %s\n", opened.Fault().reason.c_str());
        return;
    }

    std::atomic<std::uint64_t> received{0};
    std::atomic<bool> done{false};
    std::jthread counter([&] {
        std::array<char, 2048> datagram;
        while (!done.load()) {
            pollfd ready{receiver.Get(), POLLIN, 0};
            // The 100 ms timeout lets the loop look at done even when nothing arrives.
            if (::poll(&ready, 1, 100) <= 0) continue;
            while (::recv(receiver.Get(), datagram.data(), datagram.size(), MSG_DONTWAIT) > 0) {
                received.fetch_add(1);
            }
        }
    });

    PlaybackRun run(std::move(opened).Value(), playback.Context());
    run.StartWorker(key);
    // The window opens at the first datagram, so start-up is not counted.
    StopSignal waiting;
    const auto limit = Clock::now() + std::chrono::seconds(10);
    // After 10 seconds without a datagram the window opens anyway, so a silent output still ends
    // in a printed result.
    while (received.load() == 0 && Clock::now() < limit) {
        waiting.WaitFor(std::chrono::milliseconds(1));
    }
    const auto opens = Clock::now();
    // Datagrams already sent but not yet counted as received fall inside the window on one side
    // only, so the received share can come out slightly above 100%.
    const auto sentBefore = playback.RecordsSent();
    const auto receivedBefore = received.load();
    waiting.WaitFor(kWindow);
    // Rates use the time that really passed: 30300 records in 3.03 s give 10000 a second.
    const double seconds = Milliseconds(Clock::now() - opens) / 1000.0;
    const auto sent = playback.RecordsSent() - sentBefore;
    const auto got = received.load() - receivedBefore;
    run.Stop();
    run.Join();
    // The counter's destructor joins its thread, which ends only once this is set.
    done.store(true);

    std::printf("udp: one worker, records with 0 ms gaps, %.1f s measured\n", seconds);
    std::printf("  sent     %.0f records/s\n", static_cast<double>(sent) / seconds);
    std::printf("  received %.0f records/s on 127.0.0.1 (%.2f%% of those sent)\n",
                static_cast<double>(got) / seconds,
                sent == 0 ? 0.0 : 100.0 * static_cast<double>(got) / static_cast<double>(sent));
    std::printf("  (a figure for the record; no goal)\n");
}

}  // namespace sondrel::bench

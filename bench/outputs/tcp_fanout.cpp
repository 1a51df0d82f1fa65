#include "bench/outputs/tcp_fanout.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bench/outputs/bench_playback.h"
#include "bench/outputs/fanout_client.h"
#include "engine/outputs/open_output.h"
#include "engine/playback_run.h"
#include "tests/support/loopback.h"
#include "tests/support/raw_record.h"
#include "tests/support/serial_output.h"

namespace sondrel::bench {

namespace {

constexpr int kClients = 50;  // the last one never reads
constexpr int kGapMs = 25;
constexpr auto kTimeLimit = std::chrono::seconds(60);
constexpr test::Loopback kIpv4 = test::kLoopbacks[0];

// Reads `clients` until each is complete, has ended, or the time limit has passed.
void ReadAll(const std::vector<FanoutClient*>& clients, Clock::time_point deadline) {
    std::vector<FanoutClient*> open = clients;
    while (!open.empty() && Clock::now() < deadline) {
        std::vector<pollfd> waiting;
        for (const FanoutClient* client : open)
            waiting.push_back({client->Descriptor(), POLLIN, 0});
        if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
        std::vector<FanoutClient*> still;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const bool live = waiting[i].revents == 0 || open[i]->ReadAvailable();
            if (live && !open[i]->Complete()) still.push_back(open[i]);
        }
        open = std::move(still);
    }
}

// True once data waits on `socket` (read without taking it).
bool HasData(int socket) {
    char byte;
    return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

// True once the server has closed or reset the connection.
bool Dropped(int socket) {
    pollfd state{socket, POLLRDHUP, 0};
    return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
}

struct Errors {
    std::vector<double> fromFirst;   // the goal's measure: the schedule starts at the first record
    std::vector<double> fromMedian;  // the first record's own delay taken out, for comparison
};

// How far each record of each feed arrived from its schedule, in milliseconds.
Errors PacingErrors(const std::array<std::vector<Clock::time_point>, kFeeds>& feeds) {
    Errors errors;
    for (const auto& arrivals : feeds) {
        std::vector<double> offsets;  // arrival minus the schedule fitted from the first record
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            offsets.push_back(Milliseconds(arrivals[i] - arrivals[0]) -
                              static_cast<double>(i) * kGapMs);
        }
        const double median = Percentile(offsets, 0.5);
        for (const double offset : offsets) {
            errors.fromFirst.push_back(std::fabs(offset));
            errors.fromMedian.push_back(std::fabs(offset - median));
        }
    }
    return errors;
}

}  // namespace

bool TcpFanout() {
    BenchPlayback playback;
    std::vector<std::int32_t> keys;
    for (int feed = 0; feed < kFeeds; ++feed) {
        std::string file;
        for (int i = 0; i < kRecordsPerFeed; ++i) {
            std::string payload = FanoutPayload(feed, i);
            payload.pop_back();  // the record line's line feed ends it
            file += test::RawRecord(static_cast<long long>(i) * kGapMs, payload);
        }
        keys.push_back(playback.AddFile("FAN" + std::to_string(feed) + "_T1.raw", file));
    }

    const std::uint16_t port = test::UnusedPort(kIpv4);
    test::IgnoredLineEvents ignored;
    auto opened = OpenOutput("tcp-listen://127.0.0.1:" + std::to_string(port), ignored);
    if (!opened) {
        std::printf("tcp: cannot listen: %s\n", opened.Fault().reason.c_str());
        return false;
    }
    std::unique_ptr<Output> output = std::move(opened).Value();

    std::vector<std::unique_ptr<FanoutClient>> readers;
    for (int i = 0; i < kClients - 1; ++i) {
        readers.push_back(std::make_unique<FanoutClient>(test::ConnectedTcp(kIpv4, port), i == 0));
    }
    const UniqueFd stalled = test::ConnectedTcp(kIpv4, port, 4096);

    // The measured client has a thread of its own, so the others never delay its time stamps.
    const auto deadline = Clock::now() + kTimeLimit;
    std::vector<FanoutClient*> others;
    for (std::size_t i = 1; i < readers.size(); ++i) others.push_back(readers[i].get());
    std::jthread measured([&] { ReadAll({readers[0].get()}, deadline); });
    // The other 48 stand for readers on other machines: their thread yields to the workers and
    // the measured client, so that reading them here does not take the time being measured.
    std::jthread rest([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        ReadAll(others, deadline);
    });

    // The server takes clients on in the background: probes go out until every client has one,
    // so that each is known to the server before the first record.
    StopSignal probing;
    const auto everyClientProbed = [&] {
        for (const auto& reader : readers) {
            if (!reader->ProbeSeen()) return false;
        }
        return HasData(stalled.Get());
    };
    while (!everyClientProbed() && Clock::now() < deadline) {
        output->Send(kProbe, probing);
        probing.WaitFor(std::chrono::milliseconds(10));
    }

    const auto started = Clock::now();
    bool dropped = false;
    {
        PlaybackRun run(std::move(output), playback.Context());
        for (const auto key : keys) run.StartWorker(key);
        measured.join();
        rest.join();
        // Looked at while the run still goes: ending it closes every connection.
        dropped = Dropped(stalled.Get());
    }
    const double elapsed = Milliseconds(Clock::now() - started);

    int complete = 0;
    int inOrder = 0;
    for (const auto& reader : readers) {
        complete += reader->Complete() ? 1 : 0;
        inOrder += reader->InOrder() ? 1 : 0;
    }

    const Errors errors = PacingErrors(readers[0]->Arrivals());
    const double p99 = Percentile(errors.fromFirst, 0.99);
    const int live = kClients - 1;
    const bool met = complete == live && inOrder == live && dropped && p99 <= 2.0 &&
                     errors.fromFirst.size() == static_cast<std::size_t>(kFeeds * kRecordsPerFeed);
    std::printf("tcp-listen: %d clients (1 never reads), %d feeds x %d records %d ms apart\n",
                kClients, kFeeds, kRecordsPerFeed, kGapMs);
    std::printf("  every record, whole and in order: %d of %d live clients (%.0f ms)\n",
                std::min(complete, inOrder), live, elapsed);
    std::printf("  client that never reads dropped:  %s\n", dropped ? "yes" : "NO");
    std::printf(
        "  pacing error at one client: median %.3f ms, p99 %.3f ms (goal <= 2), max %.3f ms\n",
        Percentile(errors.fromFirst, 0.5), p99, Percentile(errors.fromFirst, 1.0));
    std::printf(
        "  (around a schedule fitted at each feed's median instead: p99 %.3f ms, max %.3f ms)\n",
        Percentile(errors.fromMedian, 0.99), Percentile(errors.fromMedian, 1.0));
    std::printf("  %s\n", met ? "MET" : "MISSED");
    return met;
}

}  // namespace sondrel::bench

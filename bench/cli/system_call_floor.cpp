/*
 * Times two loops of bare system calls, one write per record to /dev/null and one flock pair per
 * record, then scales the pair time to records joined into batches. The batch figures are
 * arithmetic on that measured pair time, not a further measurement.
 */
#include "bench/cli/system_call_floor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/cli/recording.h"
#include "platform/unique_fd.h"

namespace sondrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The most bytes a worker joins into one write at full speed.
constexpr int kBatchBytes = 64 * 1024;
// A worker playing to one line holds that line's lock and the machine-wide one for each write.
constexpr int kLocksPerWrite = 2;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void PrintSystemCallFloor(const std::string& lockFile, int records) {
    const int length = PlayedRecordBytes();
    const std::string payload(static_cast<std::size_t>(length), 'x');
    UniqueFd sink(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    auto start = Clock::now();
    for (int i = 0; i < records; ++i) {
        // A failed or short write ends the loop early, while the printed count stays at the number
        // of records asked for.
        if (::write(sink.Get(), payload.data(), payload.size()) != length) break;
    }
    const double writes = SecondsSince(start);
    UniqueFd lock(::open(lockFile.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    start = Clock::now();
    for (int i = 0; i < records; ++i) {
        ::flock(lock.Get(), LOCK_EX | LOCK_NB);
        ::flock(lock.Get(), LOCK_UN);
    }
    const double locks = SecondsSince(start);
    std::printf("floor: %d writes of %d bytes to /dev/null %.3f s, %d flock pairs %.3f s\n",
                records, length, writes, records, locks);

    // For example, 0.05 s for 100000 pairs is 500 ns a pair, so a batch under two locks costs 1
    // us.
    const double pairNs = locks / records * 1e9;
    // Whole records only: at 70 bytes each, 65536 / 70 gives 936.
    const int perBatch = kBatchBytes / length;
    const double batchNs = kLocksPerWrite * pairNs;
    // Rounds up so that a partly filled last batch counts: 100000 records at 936 a batch make 107.
    const long long batches = (records + perBatch - 1) / perBatch;
    std::printf(
        "locks: a flock pair %.0f ns; a 64 KiB batch holds %d records of %d bytes under %d "
        "locks (the line's, the machine-wide): %.2f us a batch, %.1f ns a record; %lld batches "
        "for %d records %.4f s, where a hold per record would be %.3f s\n",
        pairNs, perBatch, length, kLocksPerWrite, batchNs / 1000, batchNs / perBatch, batches,
        records, static_cast<double>(batches) * batchNs / 1e9, kLocksPerWrite * locks);
}

}  // namespace sondrel::bench

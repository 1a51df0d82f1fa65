// Where each feed of a run has records: the spans of recorded time its chain covers, for the
// dialog's timeline of the run.
//
// A scanner thread reads each chain's files once, in playing order, beside the run and never in
// its way: it has readers of its own, and the workers never wait for it. Two records further
// apart than kCoverageGap (or a record earlier than the one before it) end a span; the next
// record begins another. What is known is published as it is found (after each file, and every
// few thousand records within one), so a large recording shows its lanes while the scan goes on.
// A file that cannot be read adds nothing. Destroying the scanner stops the scan and joins it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sondrel {

inline constexpr std::chrono::milliseconds kCoverageGap{60000};

// Recorded time, in milliseconds since 1970 of the recordings' clock (RecordedMs).
struct CoverageSpan {
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
    friend bool operator==(const CoverageSpan&, const CoverageSpan&) = default;
};

struct CoverageLane {
    std::vector<CoverageSpan> spans;  // in the chain's order
    bool complete = false;            // every file of the chain has been read
};

class CoverageScanner {
  public:
    // One chain per feed: the full paths of its files, in playing order. The scan begins at once.
    explicit CoverageScanner(std::vector<std::vector<std::string>> chains);
    ~CoverageScanner();
    CoverageScanner(const CoverageScanner&) = delete;
    CoverageScanner& operator=(const CoverageScanner&) = delete;

    // What is known so far, one lane per chain.
    std::vector<CoverageLane> Lanes() const;
    bool Complete() const { return complete_.load(); }

  private:
    void Scan();
    void ScanChain(std::size_t lane);

    const std::vector<std::vector<std::string>> chains_;
    mutable std::mutex lock_;
    std::vector<CoverageLane> lanes_;  // guarded by lock_
    std::atomic<bool> stop_ = false;
    std::atomic<bool> complete_ = false;
    std::thread thread_;  // last: it starts once everything above is ready
};

}  // namespace sondrel

/*
 * Builds each chain's spans of recorded time on the scanner's own thread. Scan takes the lanes in
 * turn; ScanChain gathers a lane's spans in a local list and copies it into lanes_ under lock_,
 * where Lanes copies it out again. The stop flag ends the work between steps.
 */
#include "session/feed_coverage.h"

#include <utility>

#include "engine/log_record_reader.h"
#include "engine/start_point.h"

namespace sondrel {

namespace {

// Records read between two publications within one file.
constexpr std::uint64_t kPublishEvery = 4096;

}  // namespace

CoverageScanner::CoverageScanner(std::vector<std::vector<std::string>> chains)
    : chains_(std::move(chains)), lanes_(chains_.size()), thread_([this] { Scan(); }) {}

CoverageScanner::~CoverageScanner() {
    stop_.store(true);
    thread_.join();
}

std::vector<CoverageLane> CoverageScanner::Lanes() const {
    std::lock_guard guard(lock_);
    return lanes_;
}

void CoverageScanner::Scan() {
    for (std::size_t lane = 0; lane < chains_.size() && !stop_.load(); ++lane) ScanChain(lane);
    // A scan cut short leaves this false.
    complete_.store(!stop_.load());
}

// The spans carry over from one file to the next, so a recording split across files can still show
// as one span.
void CoverageScanner::ScanChain(std::size_t lane) {
    std::vector<CoverageSpan> spans;
    const auto publish = [&](bool complete) {
        std::lock_guard guard(lock_);
        lanes_[lane].spans = spans;
        lanes_[lane].complete = complete;
    };
    LogRecordReader reader;  // as the worker reads: a file of a log form too
    for (const std::string& path : chains_[lane]) {
        if (reader.Open(path) != RawFileOpen::kOpened) continue;
        std::uint64_t read = 0;
        while (const auto record = reader.Next()) {
            // With the gap at 60000, records at 1000 and 61000 share a span, while 1000 and 61001
            // make two.
            const std::int64_t ms = RecordedMs(record->time);
            if (spans.empty() || ms < spans.back().lastMs ||
                ms - spans.back().lastMs > kCoverageGap.count()) {
                spans.push_back({ms, ms});
            } else {
                spans.back().lastMs = ms;
            }
            if (++read % kPublishEvery == 0) {
                if (stop_.load()) return;
                publish(false);
            }
        }
        reader.Close();
        if (stop_.load()) return;
        publish(false);
    }
    publish(true);
}

}  // namespace sondrel

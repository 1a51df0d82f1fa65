// What the output benchmarks play from: a data root of generated RAW files, the file index
// naming them, and the rest of a playback run's context, with a count of the records sent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pacing_clock.h"
#include "engine/playback_context.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {

using Clock = std::chrono::steady_clock;

class BenchPlayback : public PlaybackEvents {
  public:
    BenchPlayback() : lock_(dir_.Root() + "Sondrel.lock") {}

    // Writes `contents` as the RAW file `name` and gives it the next file index.
    std::int32_t AddFile(const std::string& name, const std::string& contents);
    PlaybackContext Context() {
        return {files_,        dir_.Root() + "SondrelData/", pollInterval_, *this, lock_, clock_,
                playbackClock_};
    }
    std::uint64_t RecordsSent() const { return sent_.load(); }

    void RecordSent(const std::string&) override { sent_.fetch_add(1); }
    void RecordsSent(const std::vector<std::string_view>& payloads) override {
        sent_.fetch_add(payloads.size());
    }
    void FileProblemFound(FileProblem problem, const std::string& fileName) override;

  private:
    test::TempDir dir_;
    RawFileIndex files_;
    std::atomic<std::int32_t> pollInterval_{0};
    WriteLock lock_;
    PlaybackClock playbackClock_;
    SteadyPacingClock clock_;
    std::atomic<std::uint64_t> sent_{0};
};

double Milliseconds(Clock::duration duration);
// The value below which a fraction `p` of `values` lies (nearest rank).
double Percentile(std::vector<double> values, double p);

}  // namespace sondrel::bench

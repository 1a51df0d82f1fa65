// A recording of one source run on its own thread, as the command-line tool runs it, with its
// reports kept for the test to read.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "recorder/recording.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

class RecordingRun {
  public:
    RecordingRun(std::unique_ptr<recorder::Source> source, const TempDir& dir,
                 const recorder::WallClock& clock, recorder::FileSync sync = recorder::SyncFileData,
                 recorder::Recording::Settings settings = {})
        : source_(std::move(source)),
          writer_(OpenDirectory(dir), dir.Root(), "GYRO", std::move(sync)),
          recording_(
              *source_, writer_, clock, recorder::TimeZone::kUtc,
              [this](const std::string& message) {
                  std::lock_guard guard(lock_);
                  reports_.push_back(message);
              },
              settings),
          thread_([this] {
              result_ = recording_.Run(stop_.Descriptor());
              ended_ = true;
          }) {}

    ~RecordingRun() { Stop(); }

    // Asks the recording to end without waiting for it.
    void RaiseStop() { stop_.Raise(); }
    // Asks the recording to end and waits until it has; what Run returned.
    const std::optional<Failure>& Stop() {
        stop_.Raise();
        return Ended();
    }
    // Waits until Run ends.
    const std::optional<Failure>& Ended() {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

    // Run has returned (Ended then waits no more).
    bool HasEnded() const { return ended_; }

    std::vector<std::string> Reports() {
        std::lock_guard guard(lock_);
        return reports_;
    }
    bool Reported(const std::string& message) {
        const auto reports = Reports();
        return std::find(reports.begin(), reports.end(), message) != reports.end();
    }
    // The reports that begin with `start`.
    std::vector<std::string> ReportsStartingWith(const std::string& start) {
        std::vector<std::string> found;
        for (const auto& each : Reports()) {
            if (each.starts_with(start)) found.push_back(each);
        }
        return found;
    }
    const std::string& Where() const { return source_->Where(); }

  private:
    static UniqueFd OpenDirectory(const TempDir& dir) {
        auto directory = recorder::OpenRecordDirectory(dir.Path().string());
        if (!directory) throw std::runtime_error(directory.Fault().reason);
        return std::move(directory).Value();
    }

    std::unique_ptr<recorder::Source> source_;
    recorder::RawFileWriter writer_;
    recorder::Recording recording_;
    StopSignal stop_;
    std::mutex lock_;
    std::vector<std::string> reports_;
    std::optional<Failure> result_;
    std::atomic<bool> ended_ = false;
    std::thread thread_;
};

}  // namespace sondrel::test

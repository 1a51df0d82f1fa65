// One playback worker on a real pseudo-terminal, paced by a FakeClock that allows a number of
// sleeps, with the speed, pause, start time and play-once of its run at the test's hand.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/playback_run.h"
#include "tests/engine/playback_fakes.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/serial_output.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {

class WorkerHarness {
  public:
    explicit WorkerHarness(int budget) : clock_(budget) {}

    void AddFile(std::int32_t key, const std::string& name, const std::string& bytes) {
        files_.insert_or_assign(key, name);
        dir_.Write("SondrelData/" + name, bytes);
    }
    void AddName(std::int32_t key, const std::string& name) { files_.insert_or_assign(key, name); }
    // Puts new contents in place whole (a rename), as a recorder's new file would arrive.
    void ReplaceFile(const std::string& name, const std::string& bytes) {
        const auto fresh = dir_.Write("SondrelData/" + name + ".new", bytes);
        std::filesystem::rename(fresh, dir_.Path() / "SondrelData" / name);
    }
    void SetStartAt(std::optional<std::int64_t> timeOfDayMs) { startAtMs_ = timeOfDayMs; }
    void SetOnce(bool once) { once_ = once; }
    void SetScheduling(ThreadScheduling* scheduling) { scheduling_ = scheduling; }
    void SetNmea(nmea::NmeaOptions options) { nmea_ = std::move(options); }

    // Starts the worker on the chain from `startKey`.
    void Start(std::int32_t startKey) {
        auto port = OpenSerialOutput(pty_.SlavePath());
        ASSERT_NE(port, nullptr);
        run_ = std::make_unique<PlaybackRun>(
            std::move(port),
            PlaybackContext{
                files_, dir_.Root() + "SondrelData/", poll_, events_, lock_, clock_, playbackClock_,
                RunSettings{.startAtMs = startAtMs_, .once = once_, .nmea = nmea_}, scheduling_});
        run_->StartWorker(startKey);
    }
    // Waits until the clock's budget is spent or the worker has ended by itself, then stops the
    // run and reads what reached the line.
    void Finish() {
        ASSERT_TRUE(WaitUntil([&] { return clock_.Parked() || run_->RunningWorkers() == 0; }));
        ended_ = run_->RunningWorkers() == 0;
        Stop();
    }
    // Plays the chain from `startKey` until the clock's budget is spent or the worker ends.
    void Play(std::int32_t startKey) {
        Start(startKey);
        Finish();
    }
    // Stops the run now and waits for its worker.
    void Stop() {
        run_->Stop();
        EXPECT_TRUE(WaitUntil([&] { return run_->RunningWorkers() == 0; }));
        run_->Join();
        sent_ += pty_.ReadAvailable();
    }

    // The worker's status (after Start).
    FeedStatus Status() const { return run_->Feeds().at(0); }
    bool WaitForState(FeedState state) {
        return WaitUntil([&] { return Status().state == state; });
    }
    bool Running() const { return run_->RunningWorkers() > 0; }

    std::atomic<std::int32_t>& Poll() { return poll_; }
    PlaybackClock& PlayClock() { return playbackClock_; }
    FakeClock& Clock() { return clock_; }
    RecordingEvents& Events() { return events_; }
    // What reached the line (after Finish or Stop).
    const std::string& Sent() const { return sent_; }
    bool EndedByItself() const { return ended_; }

  private:
    TempDir dir_;
    PseudoTerminal pty_;
    RawFileIndex files_;
    std::atomic<std::int32_t> poll_{0};
    RecordingEvents events_;
    WriteLock lock_{(dir_.Path() / "Sondrel.lock").string()};
    PlaybackClock playbackClock_;
    FakeClock clock_;
    std::optional<std::int64_t> startAtMs_;
    bool once_ = false;
    ThreadScheduling* scheduling_ = nullptr;
    nmea::NmeaOptions nmea_;
    std::string sent_;
    bool ended_ = false;
    std::unique_ptr<PlaybackRun> run_;  // last: its worker uses everything above
};

}  // namespace sondrel::test

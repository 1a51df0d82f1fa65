// One simulation run: the port it writes to and the workers playing into it.
//
// Start creates a run on the port it has opened and starts one worker per chosen file. Stop
// raises the run's stop signal and closes its port: every pacing wait, every write held up by
// flow control and every call into the user interface ends at once, and no worker writes again.
// A worker of a stopped run therefore never reaches a port that a later Start opened. Tearing a
// run down (Join or the destructor) waits for its workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/playback_context.h"
#include "engine/serial_port.h"
#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackRun {
  public:
    PlaybackRun(std::shared_ptr<SerialPort> port, PlaybackContext context);
    PlaybackRun(const PlaybackRun&) = delete;
    PlaybackRun& operator=(const PlaybackRun&) = delete;
    ~PlaybackRun();  // Stop, then Join

    // Starts a worker on the chain that begins at `startKey` of the file index.
    void StartWorker(std::int32_t startKey);
    // Raises the stop signal and closes the port; returns at once without waiting.
    void Stop();
    // Waits until every worker has ended.
    void Join();
    // The number of workers that have not ended yet.
    int RunningWorkers() const;

  private:
    std::shared_ptr<SerialPort> port_;
    PlaybackContext context_;
    StopSignal stop_;
    std::atomic<int> running_{0};
    std::mutex workersLock_;
    std::vector<std::jthread> workers_;
};

}  // namespace sondrel

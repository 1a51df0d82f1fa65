// What each feed of a run is doing, for whoever shows it.
//
// A worker writes its own slot after each record (a lock held for a few assignments, never
// across a wait or a send); a reader takes a copy whenever it likes. Nothing here waits for the
// reader, so showing the status a few times a second never slows a worker.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/raw_record_reader.h"

namespace sondrel {

enum class FeedState {
    kStarting,  // opening its first file, or looking for its start time
    kWaiting,   // waiting for its next record's moment (`due`)
    kPaused,    // held by a pause
    kEnded,     // `endReason` says why
};

struct FeedStatus {
    std::string category;  // the chain's prefix
    std::string file;      // the file playing now
    bool anySent = false;
    RecordTime lastRecordTime;                   // of the last record sent
    std::uint64_t records = 0;                   // sent
    std::uint64_t bytes = 0;                     // sent
    std::chrono::microseconds lastLateness{0};   // how late the last record left
    std::chrono::microseconds worstLateness{0};  // the most so far
    FeedState state = FeedState::kStarting;
    std::chrono::steady_clock::time_point due{};  // while kWaiting
    std::string endReason;                        // once kEnded
    std::uint64_t position = 0;                   // bytes of `file` read so far
    std::uint64_t size = 0;                       // of `file`
    std::uint64_t filtered = 0;      // records the run's sentence filter kept off the wire
    std::uint64_t badChecksums = 0;  // NMEA sentences whose checksum did not match (sent)
    // Records each of the feed's lines dropped because it could not keep up (its backlog ran
    // over), in the order of the feed's lines; empty while none has.
    std::vector<std::uint64_t> droppedOnLine;

    // The records its lines dropped, all lines together.
    std::uint64_t DroppedByLines() const {
        std::uint64_t total = 0;
        for (const std::uint64_t dropped : droppedOnLine) total += dropped;
        return total;
    }
};

// One slot per worker of a run.
class FeedStatusBoard {
  public:
    class Slot {
      public:
        // Changes the status under the slot's lock: `change` must only assign.
        template <typename Change>
        void Update(Change change) {
            std::lock_guard guard(lock_);
            change(status_);
        }
        FeedStatus Read() const {
            std::lock_guard guard(lock_);
            return status_;
        }

      private:
        mutable std::mutex lock_;
        FeedStatus status_;
    };

    // A new slot; it lives as long as the board.
    Slot& Add();
    std::vector<FeedStatus> Read() const;

  private:
    mutable std::mutex lock_;
    std::deque<std::unique_ptr<Slot>> slots_;
};

}  // namespace sondrel

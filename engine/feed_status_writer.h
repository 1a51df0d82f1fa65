// A worker's side of its status slot: one call for each thing the worker does, each one short
// update under the slot's lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/feed_status.h"
#include "engine/raw_record_reader.h"

namespace sondrel {

class FeedStatusWriter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FeedStatusWriter(FeedStatusBoard::Slot& slot) : slot_(slot) {}

    void Category(const std::string& category);
    // A file is being opened: nothing of it read yet.
    void Opening(const std::string& fileName);
    void Opened(std::uint64_t size);
    // The feed was placed at byte `position` of `fileName` (of `size` bytes), before it plays on
    // from there: its progress shows it at once, while paused too.
    void Placed(const std::string& fileName, std::uint64_t size, std::uint64_t position);
    // Waiting for the next record's moment.
    void Waiting(Clock::time_point due);
    void Paused();
    // A record was dropped (the line down): only the place in the file moves on.
    void Dropped(std::uint64_t position);
    // A record was kept off the wire by the sentence filter; `position` as for Sent.
    void Filtered(std::uint64_t position);
    // A sentence whose checksum does not match is on its way.
    void BadChecksum();
    // A record left `lateness` after its moment; `position` is the place in its file after it.
    void Sent(const RawRecord& record, std::chrono::microseconds lateness, std::uint64_t position);
    // `records` records of `bytes` in all left in one write, the last recorded at `last`.
    void SentMany(const RecordTime& last, std::uint64_t records, std::uint64_t bytes,
                  std::chrono::microseconds lateness, std::uint64_t position);
    void Ended(std::string reason);

  private:
    FeedStatusBoard::Slot& slot_;
};

}  // namespace sondrel

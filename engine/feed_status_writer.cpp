/*
 * Turns each event of a worker into one edit of its FeedStatus, made in a single Update so that
 * fields belonging together change together. Only Waiting, Paused and Ended touch the state; the
 * other calls leave it as it was. The record, byte, filter and checksum counts run on from file to
 * file, as Opening resets nothing but the place and the size.
 */
#include "engine/feed_status_writer.h"

#include <algorithm>
#include <utility>

namespace sondrel {

void FeedStatusWriter::Category(const std::string& category) {
    slot_.Update([&](FeedStatus& s) { s.category = category; });
}

void FeedStatusWriter::Opening(const std::string& fileName) {
    // The size stays 0 until Opened gives it.
    slot_.Update([&](FeedStatus& s) {
        s.file = fileName;
        s.position = 0;
        s.size = 0;
    });
}

void FeedStatusWriter::Opened(std::uint64_t size) {
    slot_.Update([&](FeedStatus& s) { s.size = size; });
}

void FeedStatusWriter::Placed(const std::string& fileName, std::uint64_t size,
                              std::uint64_t position) {
    slot_.Update([&](FeedStatus& s) {
        s.file = fileName;
        s.size = size;
        s.position = position;
    });
}

void FeedStatusWriter::Waiting(Clock::time_point due) {
    slot_.Update([&](FeedStatus& s) {
        s.state = FeedState::kWaiting;
        s.due = due;
    });
}

void FeedStatusWriter::Paused() {
    slot_.Update([](FeedStatus& s) { s.state = FeedState::kPaused; });
}

void FeedStatusWriter::Dropped(std::uint64_t position) {
    slot_.Update([&](FeedStatus& s) { s.position = position; });
}

void FeedStatusWriter::Filtered(std::uint64_t position) {
    slot_.Update([&](FeedStatus& s) {
        ++s.filtered;
        s.position = position;
    });
}

void FeedStatusWriter::BadChecksum() {
    slot_.Update([](FeedStatus& s) { ++s.badChecksums; });
}

void FeedStatusWriter::Sent(const RawRecord& record, std::chrono::microseconds lateness,
                            std::uint64_t position) {
    // A batch of one, so single and joined records are counted by the same code.
    SentMany(record.time, 1, record.payload.size(), lateness, position);
}

void FeedStatusWriter::SentMany(const RecordTime& last, std::uint64_t records, std::uint64_t bytes,
                                std::chrono::microseconds lateness, std::uint64_t position) {
    slot_.Update([&](FeedStatus& s) {
        s.anySent = true;
        s.lastRecordTime = last;
        s.records += records;
        s.bytes += bytes;
        s.lastLateness = lateness;
        // With a worst of 300 µs, a record 120 µs late sets the last lateness to 120 and leaves
        // the worst at 300.
        s.worstLateness = std::max(s.worstLateness, lateness);
        s.position = position;
    });
}

void FeedStatusWriter::Ended(std::string reason) {
    slot_.Update([&](FeedStatus& s) {
        s.state = FeedState::kEnded;
        // Moving empties `reason`, so this lambda is good for one call.
        s.endReason = std::move(reason);
    });
}

}  // namespace sondrel

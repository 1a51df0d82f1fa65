// What a playback worker tells whoever shows the playback: each record it has sent, a file it
// cannot play, its first sentence with a checksum that does not match, the lines of a log that
// are not of its form, a start time its recordings never reach, and that it has ended.
//
// Workers call these from their own threads and never wait for the user interface: an
// implementation only hands the news over (posting it, queueing it) and returns at once, so a
// busy screen never holds up a record on its way to the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel {

enum class FileProblem {
    kCannotOpen,  // missing, unreadable or not a regular file
    kEmpty,       // a file of size 0
};

class PlaybackEvents {
  public:
    virtual ~PlaybackEvents() = default;

    // `payload` has just been written to the port, whole.
    virtual void RecordSent(const std::string& payload) = 0;
    // Several records have just been written at once (at max speed), in order; the views are
    // valid for this call only. By default each is told through RecordSent.
    virtual void RecordsSent(const std::vector<std::string_view>& payloads) {
        for (const std::string_view payload : payloads) RecordSent(std::string(payload));
    }
    // The worker cannot play `fileName` (a bare name, as the file index holds it) and ends.
    virtual void FileProblemFound(FileProblem problem, const std::string& fileName) = 0;
    // A record of `fileName` is an NMEA sentence whose checksum does not match (it is sent as
    // recorded and counted in the feed's status): told for a feed's first such record only.
    virtual void BadChecksumFound(const std::string& fileName, std::string_view record) {
        (void)fileName;
        (void)record;
    }
    // A line of the log `fileName` (number `line`, from 1) is not of the log's form `form`
    // ("stamped", "tagged", "nmea"): it is sent with the time the log reader gave it. Told for a
    // feed's first such line only.
    virtual void LineNotOfFormFound(const std::string& fileName, std::string_view form,
                                    std::uint64_t line) {
        (void)fileName;
        (void)form;
        (void)line;
    }
    // The log `fileName` has been read through on the feed's first pass over it: `count` of its
    // lines were not of its form `form`, the first of them number `firstLine`. Told only when
    // there were any.
    virtual void LinesNotOfFormCounted(const std::string& fileName, std::string_view form,
                                       std::uint64_t count, std::uint64_t firstLine) {
        (void)fileName;
        (void)form;
        (void)count;
        (void)firstLine;
    }
    // The run starts at the time of day `startAtMs` (milliseconds), and no record of the
    // feed's chain `category` is recorded at or after it: the feed plays from its beginning.
    // Told once, before the feed's first record.
    virtual void StartTimeNotReached(const std::string& category, std::int64_t startAtMs) {
        (void)category;
        (void)startAtMs;
    }
    // The worker has ended (its feed's status says why) and no longer counts as running: the
    // last thing it does. A driver that ends when its feeds have played waits for this.
    virtual void FeedEnded() {}
};

}  // namespace sondrel

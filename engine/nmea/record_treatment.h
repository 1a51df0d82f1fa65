// One feed's treatment of its records before they leave: the filter, the checksum check and
// re-timing, in one reading of the record.
//
// Every record is looked at, whatever the options: a sentence whose checksum does not match is
// counted (and goes as recorded). A worker calls Treat before it waits for the record's moment,
// so nothing of this lies between the moment and the write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/nmea/nmea_options.h"
#include "engine/nmea/retimer.h"
#include "engine/raw_record_reader.h"

namespace sondrel::nmea {

struct TreatedRecord {
    bool passes = true;        // false: the filter drops it
    bool badChecksum = false;  // a sentence whose checksum does not match
    // The record re-timed or stripped of its tag block; none: it goes as recorded.
    std::optional<std::string> retimed;
};

// The moment a RAW stamp stands for, read as UTC; none for a date that does not exist.
std::optional<Moment> RecordedMoment(const RecordTime& time);

class RecordTreatment {
  public:
    explicit RecordTreatment(const NmeaOptions& options) : options_(options) {}

    // Whether Treat reads `leaves`: a caller that does not re-time need not ask the wall clock.
    bool Retimes() const { return options_.retime; }

    // `record` recorded at `recorded`, leaving at `leaves` (UTC).
    TreatedRecord Treat(std::string_view record, const RecordTime& recorded, Moment leaves);
    // A record that passed re-timed again, for a later moment it leaves at (nothing counted).
    std::optional<std::string> Retime(std::string_view record, const RecordTime& recorded,
                                      Moment leaves);

  private:
    // `rewritten` (the `sentence` part of `record` re-timed) with the record's tag block before
    // it, unless the tag blocks are stripped.
    std::string Tagged(std::string_view record, std::string_view sentence,
                       std::string rewritten) const;

    NmeaOptions options_;
    Retimer retimer_;
};

}  // namespace sondrel::nmea

// Re-timing: the sentences of a recording made to read as the moment they leave.
//
// The retimer is fed each record with two moments: when it was recorded (its stamp in the RAW
// file, read as UTC) and when it leaves (the wall clock, UTC). The first sentence that carries a
// time sets the lag of the sentences' clock behind or ahead of the stamps: their difference in
// time of day, within half a day either way (the receiver's latency, or a recorder that kept
// local time). The first that also carries a date sets the whole days of that lag. From then on
// every sentence time moves by (leaves - recorded - lag): the first timed sentence reads as the
// moment it leaves, and each later one as the moment its record leaves, so at any speed, across
// pauses, seeks and the chain coming round, the sentences keep to the wall clock.
//
// What is rewritten: the UTC time of RMC, GGA, GLL, GNS, ZDA, GBS, GST and GRS, the date of RMC
// (ddmmyy; a two-digit year below 80 is 20yy, else 19yy) and the day, month and year of ZDA (its
// local zone fields stay as they are). A time keeps its recorded form (hhmmss, hhmmss.s,
// hhmmss.ss ...: rounded to the decimals it had), a day or month its recorded width; an empty
// field stays empty, and a date whose time field is empty stays as it is. A date moves with its
// time, so midnight and year end roll over. The checksum is written afresh (upper-case) when the
// sentence had one. A record that is no sentence, has a checksum that does not match, carries
// none of these times, or holds a time or date that cannot be read goes as recorded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/nmea/sentence.h"

namespace sondrel::nmea {

using Moment = std::chrono::sys_time<std::chrono::microseconds>;

class Retimer {
  public:
    // The record as it leaves at `leaves`, recorded at `recorded`; none when it goes as
    // recorded.
    std::optional<std::string> Retime(std::string_view record, Moment recorded, Moment leaves);
    // The same for a sentence already read from its record.
    std::optional<std::string> Retime(const Sentence& sentence, Moment recorded, Moment leaves);

  private:
    std::optional<std::chrono::microseconds> lag_;  // within half a day
    std::optional<std::chrono::days> dayLag_;
};

}  // namespace sondrel::nmea

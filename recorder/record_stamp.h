// The date and time a record carries, and the pieces of RAW text made from it.
//
// A record is "MM/DD/YYYY HH:MM:SS.mmm " followed by the line, in the columns the player reads
// (engine/raw_record_columns.h). The file of a day is "<category>_YYYYMMDD.raw", dated like the
// records it holds and named by the player's rule (engine/raw_file_name.h).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace sondrel::recorder {

struct CivilTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;  // 0-60 (a leap second)
    int millisecond = 0;

    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// Which calendar the stamps are written in.
enum class TimeZone { kLocal, kUtc };

// Turns instants into calendar times in one zone. Consecutive records mostly fall in the same
// second, so the calendar work is done once per second and kept.
class Stamper {
  public:
    explicit Stamper(TimeZone zone) : zone_(zone) {}

    CivilTime At(std::chrono::system_clock::time_point instant);

  private:
    TimeZone zone_;
    bool known_ = false;
    long long knownSecond_ = 0;
    CivilTime knownTime_;
};

// Appends "MM/DD/YYYY HH:MM:SS.mmm " (24 characters) to `out`.
void AppendStamp(std::string& out, const CivilTime& time);

// The same calendar day (the file a record goes to).
bool SameDay(const CivilTime& a, const CivilTime& b);

// "YYYYMMDD", the time stamp in the name of the day's file.
std::string DayStamp(const CivilTime& day);

}  // namespace sondrel::recorder

/*
 * Turns an instant into a calendar time, and that into fixed-width text. Stamper::At keeps the
 * last second it converted, while AppendStamp and DayStamp both build on AppendDigits, so a
 * record's stamp and its file's date show the same fields with leading zeros.
 */
#include "recorder/record_stamp.h"

#include <ctime>

#include "engine/raw_record_columns.h"

namespace sondrel::recorder {
namespace {

// Writes `value` as exactly `digits` decimal digits (the year is kept to 0-9999 by the caller).
void AppendDigits(std::string& out, int value, int digits) {
    // Room for the widest field, the year; `digits` must not exceed 4.
    char text[4];
    for (int i = digits - 1; i >= 0; --i) {
        // Filled from the right: 7 in three digits becomes "007", and digits that do not fit on
        // the left are dropped.
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(text, static_cast<std::size_t>(digits));
}

int FourDigitYear(int year) {
    return year < 0 ? 0 : (year > 9999 ? 9999 : year);
}

}  // namespace

CivilTime Stamper::At(std::chrono::system_clock::time_point instant) {
    using std::chrono::milliseconds;
    // Whole milliseconds, rounded down also before 1970, so a stamp never runs ahead of its
    // instant.
    const long long ms = std::chrono::floor<milliseconds>(instant.time_since_epoch()).count();
    long long second = ms / 1000;
    long long fraction = ms % 1000;
    // Division truncates toward zero, so -1 ms gives second 0 and fraction -1; the borrow makes
    // that second -1 and fraction 999, the last millisecond before the epoch.
    if (fraction < 0) {
        fraction += 1000;
        --second;
    }
    // known_ is needed because knownSecond_ starts at 0, which is itself a real second.
    if (!known_ || second != knownSecond_) {
        const std::time_t seconds = static_cast<std::time_t>(second);
        std::tm parts{};
        if (zone_ == TimeZone::kUtc) {
            ::gmtime_r(&seconds, &parts);
        } else {
            ::localtime_r(&seconds, &parts);
        }
        knownTime_.year = parts.tm_year + 1900;
        knownTime_.month = parts.tm_mon + 1;
        knownTime_.day = parts.tm_mday;
        knownTime_.hour = parts.tm_hour;
        knownTime_.minute = parts.tm_min;
        knownTime_.second = parts.tm_sec;
        knownSecond_ = second;
        known_ = true;
    }
    CivilTime time = knownTime_;
    // Set on the copy only, as the kept time serves every millisecond of its second.
    time.millisecond = static_cast<int>(fraction);
    return time;
}

// The stamp is written in the reader's columns: the date, a blank, the time, a blank.
static_assert(kRecordTimeColumn == kRecordDateLength + 1 &&
                  kRecordTimeEnd == kRecordTimeColumn + 12 &&
                  kRecordLineColumn == kRecordTimeEnd + 1,
              "AppendStamp writes MM/DD/YYYY HH:MM:SS.mmm and a blank");

void AppendStamp(std::string& out, const CivilTime& time) {
    AppendDigits(out, time.month, 2);
    out.push_back('/');
    AppendDigits(out, time.day, 2);
    out.push_back('/');
    AppendDigits(out, FourDigitYear(time.year), 4);
    out.push_back(' ');
    AppendDigits(out, time.hour, 2);
    out.push_back(':');
    AppendDigits(out, time.minute, 2);
    out.push_back(':');
    AppendDigits(out, time.second, 2);
    out.push_back('.');
    AppendDigits(out, time.millisecond, 3);
    out.push_back(' ');
}

bool SameDay(const CivilTime& a, const CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

std::string DayStamp(const CivilTime& day) {
    std::string stamp;
    AppendDigits(stamp, FourDigitYear(day.year), 4);
    AppendDigits(stamp, day.month, 2);
    AppendDigits(stamp, day.day, 2);
    return stamp;
}

}  // namespace sondrel::recorder

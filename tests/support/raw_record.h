// Record lines of RAW files for fixtures: the date at columns 0-9, the time at 11-22, the
// payload from column 24 on, and a line feed.
#pragma once

#include <cstdio>
#include <string>

namespace sondrel::test {

inline std::string RecordLine(const std::string& date, const std::string& time,
                              const std::string& payload) {
    return date + " " + time + " " + payload + "\n";
}

// A record `millisecond` milliseconds after 10:00:00.000 on 15 January 2024.
inline std::string RawRecord(long long millisecond, const std::string& payload) {
    char time[32];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld.%03lld", 10 + millisecond / 3600000,
                  millisecond / 60000 % 60, millisecond / 1000 % 60, millisecond % 1000);
    return RecordLine("01/15/2024", time, payload);
}

}  // namespace sondrel::test

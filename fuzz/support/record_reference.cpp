/*
 * Works out expected results by simple means, for comparison with the engine's. A file is first
 * cut into pieces; a record's date and time are then scanned twice from the same starting values,
 * by sscanf and by ScanFields, and both must agree. The caller passes one RecordTime along, since
 * fields a scan does not reach keep their earlier values.
 */
#include "fuzz/support/record_reference.h"

#include <array>
#include <cstdio>

#include "engine/record_scan.h"
#include "fuzz/support/fuzz_check.h"

namespace sondrel::fuzz {
namespace {

constexpr std::size_t kDateLength = 10;
constexpr std::size_t kTimeColumn = 11;
constexpr std::size_t kTimeLength = 12;

// The scan of the C library on a terminated copy; EOF (nothing to read) assigns nothing.
template <typename... Targets>
int LibraryScan(std::string_view text, const char* format, Targets*... targets) {
    const std::string terminated(text);
    const int assigned = std::sscanf(terminated.c_str(), format, targets...);
    return assigned < 0 ? 0 : assigned;
}

}  // namespace

std::vector<std::string> ReferencePieces(std::string_view file, std::size_t limit) {
    std::string translated;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\x1a') break;
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        translated.push_back(file[i]);
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < translated.size()) {
        // The limit must be at least 1, or start would never advance.
        std::size_t end = std::min(translated.size(), start + limit);
        const std::size_t lineEnd = translated.find('\n', start);
        // An LF exactly at start + limit is left for the next piece: with limit 4, "abcd\n" gives
        // "abcd" and then "\n".
        if (lineEnd != std::string::npos && lineEnd < end) end = lineEnd + 1;
        const std::string_view taken = std::string_view(translated).substr(start, end - start);
        // A piece that begins with a zero byte is still delivered, as an empty string.
        pieces.emplace_back(taken.substr(0, taken.find('\0')));
        start = end;
    }
    return pieces;
}

void ScanRecordTimeChecked(std::string_view record, RecordTime& time) {
    const std::string_view date = record.substr(0, kDateLength);
    const std::string_view clock =
        record.size() > kTimeColumn ? record.substr(kTimeColumn, kTimeLength) : "";

    // Copied before ScanFields writes to time, so that fields neither scan reaches compare equal.
    RecordTime expected = time;
    const int dateFields =
        LibraryScan(date, "%2d/%2d/%4d", &expected.month, &expected.day, &expected.year);
    const int clockFields = LibraryScan(clock, "%2d:%2d:%2d.%3d", &expected.hour, &expected.minute,
                                        &expected.second, &expected.millisecond);

    FUZZ_CHECK(ScanFields(date, {{2, &time.month}, {2, &time.day}, {4, &time.year}}, "//") ==
               dateFields);
    FUZZ_CHECK(
        ScanFields(clock,
                   {{2, &time.hour}, {2, &time.minute}, {2, &time.second}, {3, &time.millisecond}},
                   "::.") == clockFields);
    FUZZ_CHECK(time == expected);
}

std::int32_t ReferenceDayOfYear(const RecordTime& time) {
    static constexpr std::array<std::int32_t, 12> kMonthDays = {31, 28, 31, 30, 31, 30,
                                                                31, 31, 30, 31, 30, 31};
    std::int32_t before = 0;
    if (time.month >= 1 && time.month <= 12) {
        for (std::int32_t m = 1; m < time.month; ++m) {
            before += kMonthDays[static_cast<std::size_t>(m - 1)];
        }
        // No exception for centuries: 1 March 1900 gives 31 + 28 + 1 + 1 = 61.
        if (time.year % 4 == 0 && time.month > 2) ++before;
    }
    return before + time.day;
}

}  // namespace sondrel::fuzz

// A log file's bytes through the form detection, the stamp, tag-block and sentence-time parsers
// line by line, and then through the log reader as a file.
//
// Each parser gives what it found only in range: a payload that is the end of its line, a time
// of day within a day, a date within the years a stamp can name, a form that is one of the four;
// the line's form agrees with the parsers. The reader hands on every line of a log form once,
// each with a real calendar date, and its counts stay within the lines it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log_form.h"
#include "engine/log_record_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"

namespace {

constexpr std::int64_t kDayUs = std::int64_t{86400} * 1000000;
// Year 1 less a day and year 10000 (a Unix stamp's eleven digits are less) bound every stamp.
constexpr std::int64_t kEarliestUs = std::int64_t{-62135596800} * 1000000 - kDayUs;
constexpr std::int64_t kLatestUs = std::int64_t{253402300800} * 1000000 + kDayUs;

bool IsSuffix(std::string_view part, std::string_view whole) {
    return part.size() <= whole.size() && whole.substr(whole.size() - part.size()) == part &&
           part.data() == whole.data() + (whole.size() - part.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    static const fuzz::ScratchDirectory scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.emplace_back(bytes.substr(start, next - start));
        start = next;
    }
    const LogForm detected = DetectLogForm(lines);
    FUZZ_CHECK(LogFormNamed(LogFormName(detected)) == detected);

    for (const std::string& line : lines) {
        const auto stamped = ReadStampedLine(line);
        if (stamped) {
            FUZZ_CHECK(!stamped->payload.empty());
            FUZZ_CHECK(IsSuffix(stamped->payload, line));
            FUZZ_CHECK(line[line.size() - stamped->payload.size() - 1] == ' ');
            FUZZ_CHECK(stamped->unixUs >= kEarliestUs && stamped->unixUs <= kLatestUs);
        }
        // A zone told for stamps without one moves them by at most a day, and never changes
        // which lines are stamped or their payloads.
        const auto zoned = ReadStampedLine(line, kDayUs - 60000000);
        FUZZ_CHECK(zoned.has_value() == stamped.has_value());
        if (zoned) {
            FUZZ_CHECK(zoned->payload.data() == stamped->payload.data());
            FUZZ_CHECK(stamped->unixUs - zoned->unixUs < kDayUs);
        }
        const std::string_view text(line);
        if (const auto zone = ZoneOffsetUs(text.substr(0, text.find_first_of(" \n")))) {
            FUZZ_CHECK(*zone > -kDayUs && *zone < kDayUs);
        }
        const auto tagUs = TagBlockTimeUs(line);
        const std::string_view rest = WithoutTagBlock(line);
        FUZZ_CHECK(IsSuffix(rest, line));
        if (tagUs) FUZZ_CHECK(rest.size() + 2 <= line.size());
        const auto clock = ReadSentenceClock(line);
        if (clock) {
            FUZZ_CHECK(!clock->talker.empty());
            if (clock->timeOfDayUs) {
                FUZZ_CHECK(*clock->timeOfDayUs >= 0 && *clock->timeOfDayUs < kDayUs + 1000000);
            }
            if (clock->dayNumber) FUZZ_CHECK(!clock->ais && clock->timeOfDayUs);
        }
        const auto form = LineForm(line);
        if (form == LogForm::kTagged) FUZZ_CHECK(tagUs);
        if (form == LogForm::kStamped) FUZZ_CHECK(stamped && !tagUs);
        if (form == LogForm::kNmea) FUZZ_CHECK(clock && !stamped && !tagUs);
    }

    // The same bytes as a file, read as each form.
    const std::string path = scratch.Write("log", bytes);
    for (const LogForm form : {LogForm::kStamped, LogForm::kTagged, LogForm::kNmea}) {
        LogRecordReader reader(form);
        if (reader.Open(path) != RawFileOpen::kOpened) break;  // an empty file
        std::uint64_t records = 0;
        while (const auto record = reader.Next()) {
            ++records;
            FUZZ_CHECK(record->time.month >= 1 && record->time.month <= 12);
            FUZZ_CHECK(record->time.day >= 1 && record->time.day <= 31);
            FUZZ_CHECK(record->time.hour >= 0 && record->time.hour < 24);
            FUZZ_CHECK(record->time.millisecond >= 0 && record->time.millisecond < 1000);
        }
        const LogLineCounts& counts = reader.Counts();
        FUZZ_CHECK(records == counts.lines);
        FUZZ_CHECK(counts.notOfForm <= counts.lines && counts.givenTime <= counts.lines);
        FUZZ_CHECK(counts.noTime <= counts.givenTime + counts.notOfForm);
        FUZZ_CHECK((counts.notOfForm == 0) == (counts.firstNotOfForm == 0));
    }
    return 0;
}

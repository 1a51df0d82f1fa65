// Generated recordings for the benchmarks: one RAW file per feed, its records a fixed gap apart.
//
// Every payload is "$<CATEGORY>,<sequence>,<filler>" and about as long as an NMEA sentence, so
// a reader of the wire tells the feeds apart by the first field and notices a record lost,
// doubled or out of order by its sequence number (the record's place in its file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace sondrel::bench {

struct RecordedFeed {
    std::string category;  // letters only, and no category a prefix of another
    int records = 0;
    int gapMs = 0;  // 0: every record carries the same time, so the feed sends without pause
};

// Writes `<root>SondrelData/<category>_<timeStamp>.raw` for every feed.
void WriteRecordings(const test::TempDir& root, const std::vector<RecordedFeed>& feeds,
                     std::string_view timeStamp);

// The launch argument that plays every feed on COM1 at the recorded pace and presses Start:
// "COM1@,0,<category>_<timeStamp>.raw,...,".
std::string LaunchArgument(const std::vector<RecordedFeed>& feeds, std::string_view timeStamp);

// A line as it arrives on the wire (without its LF), read back.
struct FeedLine {
    std::string_view category;
    int sequence = -1;
};
std::optional<FeedLine> ParseFeedLine(std::string_view line);

}  // namespace sondrel::bench

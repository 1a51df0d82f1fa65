/*
 * Makes the recordings a benchmark plays, names them for the program and reads their lines back
 * from the wire. WriteRecordings and LaunchArgument build the same file names, so both need the
 * same feeds and time stamp. ParseFeedLine undoes the payload's layout as far as the sequence
 * number and does not look at the checksum.
 */
#include "bench/support/recorded_feed.h"

#include <charconv>
#include <cstdio>

#include "bench/support/generated_sentence.h"
#include "tests/support/raw_record.h"

namespace sondrel::bench {

void WriteRecordings(const test::TempDir& root, const std::vector<RecordedFeed>& feeds,
                     std::string_view timeStamp) {
    for (const RecordedFeed& feed : feeds) {
        // CR LF line ends, as recorders write them; the CR never reaches the wire.
        std::string file;
        for (int i = 0; i < feed.records; ++i) {
            char sequence[16];
            std::snprintf(sequence, sizeof sequence, "%06d", i);
            // Record i is stamped i gaps after the start: at 25 ms, record 2399 carries 59975 ms.
            file += test::RawRecord(static_cast<long long>(i) * feed.gapMs,
                                    Sentence(feed.category + "," + sequence +
                                             ",4916.45,N,12311.12,W,225444,A,0.9,545.4,M") +
                                        "\r");
        }
        root.Write("SondrelData/" + feed.category + "_" + std::string(timeStamp) + ".raw", file);
    }
}

// GPS and GYRO with the stamp SOAK give "COM1@,0,GPS_SOAK.raw,GYRO_SOAK.raw,", the last comma
// included.
std::string LaunchArgument(const std::vector<RecordedFeed>& feeds, std::string_view timeStamp) {
    std::string argument = "COM1@,0,";
    for (const RecordedFeed& feed : feeds) {
        argument += feed.category + "_" + std::string(timeStamp) + ".raw,";
    }
    return argument;
}

std::optional<FeedLine> ParseFeedLine(std::string_view line) {
    if (!line.starts_with('$')) return std::nullopt;
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    FeedLine parsed;
    // A view into the caller's text, so the result must not outlive that text.
    parsed.category = line.substr(1, comma - 1);
    const char* first = line.data() + comma + 1;
    const char* last = line.data() + line.size();
    // Reading stops at the comma after the number, and the leading zeros do no harm: "000012"
    // gives 12.
    const auto [end, fault] = std::from_chars(first, last, parsed.sequence);
    if (fault != std::errc() || end == first) return std::nullopt;
    return parsed;
}

}  // namespace sondrel::bench

/*
 * Builds payloads that carry their own number, stores them as a recording and checks received
 * bytes against them. The constructor fixes the payload list. Write puts the same texts on disk,
 * and WholeRecords cuts a stream back into strings that FollowOneAnother compares with the list
 * character for character.
 */
#include "tests/e2e/numbered_feed.h"

#include <algorithm>

#include "scripts/sample-data/nmea.h"
#include "tests/support/raw_record.h"

namespace sondrel::test {

NumberedFeed::NumberedFeed(std::string name, int count, std::size_t padding)
    : category(std::move(name)) {
    for (int i = 0; i < count; ++i) {
        std::string sentence =
            sample::NmeaSentence("IITST," + std::to_string(i) + "," + std::string(padding, 'x'));
        sentence.erase(sentence.size() - 2, 1);  // the CR
        payloads.push_back(sentence);
    }
}

std::string NumberedFeed::Write(const TempDir& root, const std::string& stamp,
                                std::chrono::milliseconds gap) const {
    std::string contents;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        // The record line ends with the payload's own line feed.
        const std::string& payload = payloads[i];
        // Record i is stamped i times the gap in milliseconds: with a gap of 10 ms, record 3 gets
        // 30.
        contents += RawRecord(static_cast<long long>(i) * gap.count(),
                              payload.substr(0, payload.size() - 1));
    }
    const std::string name = category + "_" + stamp + ".raw";
    root.Write("SondrelData/" + name, contents);
    return name;
}

::testing::AssertionResult NumberedFeed::FollowOneAnother(
    const std::vector<std::string>& records) const {
    std::size_t expected = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The number in each payload makes it unique, so the match found is the only one.
        const auto found = std::find(payloads.begin(), payloads.end(), records[i]);
        if (found == payloads.end()) {
            return ::testing::AssertionFailure()
                   << "record " << i << " is no whole record of " << category << ": "
                   << ::testing::PrintToString(records[i]);
        }
        const auto index = static_cast<std::size_t>(found - payloads.begin());
        // The first record may be any of the feed, and an empty list passes; callers that need
        // data check the count themselves.
        if (i > 0 && index != expected) {
            return ::testing::AssertionFailure()
                   << "record " << i << " is " << category << " record " << index
                   << " where record " << expected << " was due";
        }
        // With 3 payloads, index 2 is followed by (2 + 1) % 3 = 0. A match was found, so the size
        // is not zero.
        expected = (index + 1) % payloads.size();
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> WholeRecords(const std::string& stream) {
    std::vector<std::string> records;
    std::size_t start = 0;
    // From "a\nbc\nd" this takes "a\n" and "bc\n" and leaves "d".
    for (std::size_t end; (end = stream.find('\n', start)) != std::string::npos; start = end + 1) {
        records.push_back(stream.substr(start, end + 1 - start));
    }
    return records;
}

}  // namespace sondrel::test

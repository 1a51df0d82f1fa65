// A recorded feed whose records say which one they are: NMEA sentences "$IITST,<n>,<padding>"
// with a valid checksum. A stream that arrives can then be checked for whole records that follow
// one another as recorded, wherever it starts (a reader that joins late, or a line that comes
// back, starts in the middle of the feed; a worker plays its only file again at its end).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace sondrel::test {

struct NumberedFeed {
    std::string category;
    // Each ends with a line feed: a record line's CR LF is read as one line feed, so that is
    // what goes out.
    std::vector<std::string> payloads;

    // `count` records; `padding` characters make each record that much longer (a record line
    // holds at most 254 characters: keep padding to 200 or less).
    NumberedFeed(std::string category, int count, std::size_t padding = 0);

    // Writes SondrelData/<category>_<stamp>.raw under `root`, records `gap` apart; returns the
    // file's name as a launch argument names it.
    std::string Write(const TempDir& root, const std::string& stamp,
                      std::chrono::milliseconds gap) const;

    // Whether `records` are whole records of this feed, each the one recorded after the one
    // before it (the first record follows the last). Names the first that is not.
    ::testing::AssertionResult FollowOneAnother(const std::vector<std::string>& records) const;
};

// The records of a stream, each with its line feed; whatever follows the last line feed (a
// record still arriving) is left out.
std::vector<std::string> WholeRecords(const std::string& stream);

}  // namespace sondrel::test

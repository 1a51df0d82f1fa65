/*
 * Checks the string rules for raw file names on small tables: splitting a name, recognising it,
 * building it and finding its chain's prefix. The names are made up on the spot, and no files are
 * created for them.
 */
#include "engine/raw_file_name.h"

#include <gtest/gtest.h>

namespace sondrel {
namespace {

TEST(SplitRawFileNameTest, SplitsAtTheFirstUnderscoreAndDropsTheExtension) {
    const struct {
        const char* name;
        const char* category;
        const char* timeStamp;
    } cases[] = {
        {"GPS_20030101.raw", "GPS", "20030101"},
        {"GPS_A_B.raw", "GPS", "A_B"},
        {"GPS_1.RAW", "GPS", "1"},
        {"GPSDATA.raw", "", "GPSDATA"},
        {"_1200.raw", "", "1200"},
        {"GPS_.raw", "GPS", ""},
        {"_.raw", "", ""},
        {".raw", "", ""},
        {"a b_c d.Raw", "a b", "c d"},
        {"ab", "", ""},  // shorter than an extension: nothing left, nothing read past the end
    };
    for (const auto& c : cases) {
        const RawNameParts split = SplitRawFileName(c.name);
        EXPECT_EQ(split.category, c.category) << c.name;
        EXPECT_EQ(split.timeStamp, c.timeStamp) << c.name;
    }
}

TEST(MatchesRawPatternTest, EndsInRawIgnoringCase) {
    for (const char* name : {"GPS_1.raw", "GPS_1.RAW", "x.rAw", ".raw", "a.b.raw"}) {
        EXPECT_TRUE(MatchesRawPattern(name)) << name;
    }
    // The dot is part of the pattern, so GPS_1raw fails, and nothing may follow the extension, not
    // even a blank.
    for (const char* name : {"GPS_1.raw.bak", "GPS_1.txt", "raw", "GPS_1raw", "", "GPS_1.raw "}) {
        EXPECT_FALSE(MatchesRawPattern(name)) << name;
    }
}

TEST(RawFileNameTest, NamesChainsAndDirectories) {
    EXPECT_EQ(RawFileName("GPS", "T0115"), "GPS_T0115.raw");
    EXPECT_EQ(RawFileName("", ""), "_.raw");
    EXPECT_EQ(DataDirectory("/ship/"), "/ship/SondrelData/");
    // Unlike SplitRawFileName, which gives GPSDATA.raw an empty category, ChainPrefix returns the
    // whole name, extension included, when there is no underscore. A leading underscore gives an
    // empty prefix.
    const struct {
        const char* name;
        const char* prefix;
    } cases[] = {{"GPS_T1.raw", "GPS"}, {"GPSDATA.raw", "GPSDATA.raw"}, {"_1.raw", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ChainPrefix(c.name), c.prefix) << c.name;
}

}  // namespace
}  // namespace sondrel

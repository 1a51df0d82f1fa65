/*
 * Checks a set of texts that is searched without regard to letter case. Add tells whether the item
 * was new, AnyBeginsWith looks for a prefix, Contains for a whole text, and SortedItems returns
 * the items in the case they were added with.
 */
#include "session/prefix_index.h"

#include <gtest/gtest.h>

namespace sondrel {
namespace {

TEST(PrefixIndexTest, AnswersPrefixQueriesIgnoringCase) {
    PrefixIndex index;
    for (const char* item : {"GPS2", "gyro", "DEPTH", "A_B", "2003"}) ASSERT_TRUE(index.Add(item));

    // "GPS20" and "DEPTHS" run past a stored item and must fail, "~" sorts after every item, and
    // the empty text begins any item there is.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"GPS", true},  {"gps2", true},   {"GPS20", false}, {"G", true},
        {"GYRO", true}, {"Gyros", false}, {"dep", true},    {"DEPTHS", false},
        {"a_", true},   {"A_B_", false},  {"200", true},    {"2004", false},
        {"B", false},   {"", true},       {"~", false},     {"_", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(index.AnyBeginsWith(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

TEST(PrefixIndexTest, EmptyIndexMatchesNothing) {
    PrefixIndex index;
    EXPECT_FALSE(index.AnyBeginsWith(""));
    EXPECT_FALSE(index.AnyBeginsWith("GPS"));
    EXPECT_FALSE(index.Contains(""));
}

TEST(PrefixIndexTest, ContainsIsWholeTextIgnoringCase) {
    PrefixIndex index;
    index.Add("GPS2");
    index.Add("");
    EXPECT_TRUE(index.Contains("gps2"));
    EXPECT_TRUE(index.Contains(""));
    EXPECT_FALSE(index.Contains("GPS"));
    EXPECT_FALSE(index.Add("Gps2"));  // a case variant is the same item
    EXPECT_EQ(index.Size(), 2u);
}

TEST(PrefixIndexTest, SortedItemsKeepTheirCaseInAscendingOrderIgnoringCase) {
    PrefixIndex index;
    // Order goes character by character, so "10" precedes "9", and "a1" precedes "A_1" because the
    // digit 1 (0x31) is below "_" (0x5F).
    for (const char* item : {"b", "A_1", "a", "Zed", "_x", "10", "9", "a1"}) index.Add(item);
    // Letters fold to lower case before comparing, so "_" (0x5F) sorts before letters.
    const std::vector<std::string> expected = {"10", "9", "_x", "a", "a1", "A_1", "b", "Zed"};
    EXPECT_EQ(index.SortedItems(), expected);
}

}  // namespace
}  // namespace sondrel

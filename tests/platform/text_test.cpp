/*
 * Table-driven and single checks of the case-blind comparisons and of trimming by a chosen set of
 * blanks.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace sondrel::text {
namespace {

// The last row holds bytes outside ASCII, 0xE9 and 0xC9, a lower and upper case pair in Latin-1;
// they must not match.
TEST(Text, PrefixAndEqualityIgnoreCaseOfAsciiLettersOnly) {
    struct Case {
        const char* s;
        const char* prefix;
        bool starts;
    } cases[] = {
        {"GPS2", "gps", true}, {"gps", "GPS2", false}, {"abc", "", true},
        {"", "", true},        {"a_b", "A_", true},    {"\xe9t\xe9", "\xc9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StartsWithNoCase(c.s, c.prefix), c.starts) << c.s;
    EXPECT_TRUE(EqualsNoCase("ZYLShip", "ZYLSHIP"));
    EXPECT_FALSE(EqualsNoCase("ZYLShip", "ZYLSHIPS"));
}

TEST(Text, CompareFoldsToLowerCase) {
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("2003", "20030101"), 0);
    // "_" is 0x5F, below "b" (0x62) but above "B" (0x42), so folding to upper case would fail
    // here.
    EXPECT_LT(CompareNoCase("A_1", "AB"), 0);  // "_" sorts before letters
    EXPECT_GT(CompareNoCase("b", "A"), 0);
}

TEST(Text, TrimTakesTheGivenBlanksFromBothEndsOnly) {
    const struct {
        std::string_view text;
        // Trimming stops at the first character outside this set: "\r" survives kBlanksAndTabs but
        // not kWhiteSpace.
        std::string_view blanks;
        std::string_view trimmed;
    } cases[] = {
        {"  12.5\t", text::kWhiteSpace, "12.5"},
        {"\r\n\v\f 1 2 \r\n", text::kWhiteSpace, "1 2"},
        {" \t\n ", text::kWhiteSpace, ""},
        {"", text::kWhiteSpace, ""},
        {" COM1=x\r ", text::kBlanksAndTabs, "COM1=x\r"},
        {"\tvalue\t", text::kBlanksAndTabs, "value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(text::Trim(c.text, c.blanks), c.trimmed);
    }
}

}  // namespace
}  // namespace sondrel::text

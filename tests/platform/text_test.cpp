#include "platform/text.h"

#include <gtest/gtest.h>

namespace sondrel::text {
namespace {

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
    EXPECT_LT(CompareNoCase("A_1", "AB"), 0);  // "_" sorts before letters
    EXPECT_GT(CompareNoCase("b", "A"), 0);
}

}  // namespace
}  // namespace sondrel::text

/*
 * Pins down the edge cases of picking and counting comma-separated fields and of testing a bit in
 * a byte. A trailing comma ends the last field and opens no new one, so "a,b," has two; the empty
 * list counts none, yet its field 0 is found, empty.
 */
#include "routines/comma_fields.h"

#include <gtest/gtest.h>

#include <climits>

namespace sondrel {
namespace {

TEST(CommaFields, FieldsAsTheyStand) {
    struct Case {
        const char* list;
        int index;
        bool found;
        // Past the end the call returns false but leaves the last field here, "b" for index 3 of
        // "a,,b". A negative index returns true and leaves "old" untouched.
        const char* field;  // after the call, starting from "old"
    } cases[] = {
        {"a,,b", 0, true, "a"},
        {"a,,b", 1, true, ""},
        {"a,,b", 2, true, "b"},
        {"a,,b", 3, false, "b"},
        {"a, b", 1, true, " b"},
        {"a,b,", 1, true, "b"},
        {"a,b,", 2, false, "b"},
        {"", 0, true, ""},
        {"", 1, false, ""},
        {"a,b", -1, true, "old"},
        {"a,b", INT_MIN, true, "old"},
        {"a,b", INT_MAX, false, "b"},
        {",", 0, true, ""},
    };
    for (const auto& c : cases) {
        std::string field = "old";
        EXPECT_EQ(GetCommaField(c.list, c.index, field), c.found) << c.list << " " << c.index;
        EXPECT_EQ(field, c.field) << c.list << " " << c.index;
    }
}

TEST(CommaFields, Count) {
    struct Case {
        const char* list;
        int count;
    } cases[] = {{"a,b,c", 3}, {"a,b,", 2}, {"a", 1}, {",", 1}, {",,", 2}, {"", 0}, {" ", 1}};
    for (const auto& c : cases) EXPECT_EQ(CountCommaFields(c.list), c.count) << c.list;
}

TEST(CommaFields, BitTest) {
    for (int bit = 0; bit < 8; ++bit) {
        // 0x81 is 1000 0001 in binary, so only bits 0 and 7 are set.
        EXPECT_EQ(IsBitSet(0x81, bit), bit == 0 || bit == 7) << bit;
        EXPECT_TRUE(IsBitSet(0xFF, bit)) << bit;
        EXPECT_FALSE(IsBitSet(0x00, bit)) << bit;
    }
    // Outside the byte there is no bit to be set.
    for (int bit : {-1, 8, 9, 64, INT_MIN, INT_MAX}) EXPECT_FALSE(IsBitSet(0xFF, bit)) << bit;
}

}  // namespace
}  // namespace sondrel

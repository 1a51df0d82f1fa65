/*
 * Builds indexes from integer keys and raw file names by hand, without touching the disk, and
 * checks order, lookup, insertion, comparison and refilling. Whole contents are compared by
 * flattening an index into a list of pairs, so a wrong order fails as surely as a wrong name. The
 * last test repeats the basics with 300000 names and adds copying and moving.
 */
#include "engine/raw_file_index.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sondrel {
namespace {

using Items = std::vector<std::pair<std::int32_t, std::string>>;

// Takes the entries in iteration order, without sorting, so that comparing two lists also checks
// the order the index gives. The names are copied into strings the list owns.
Items ItemsOf(const RawFileIndex& index) {
    Items items;
    for (const auto& [key, name] : index) items.emplace_back(key, std::string(name));
    return items;
}

TEST(RawFileIndexTest, KeepsKeysInOrderWhateverTheOrderGiven) {
    RawFileIndex index;
    EXPECT_TRUE(index.emplace(5, "GPS_2.raw"));
    EXPECT_TRUE(index.emplace(0, "GPS_1.raw"));
    EXPECT_TRUE(index.emplace(2, "gyro_1.RAW"));
    EXPECT_TRUE(index.emplace(-1, "_1.raw"));
    EXPECT_EQ(ItemsOf(index),
              (Items{{-1, "_1.raw"}, {0, "GPS_1.raw"}, {2, "gyro_1.RAW"}, {5, "GPS_2.raw"}}));
    EXPECT_EQ(index.size(), 4u);
}

// The gap at 1, the place past the last key at 4 and the one before the first at -1 are probed,
// because a search among sorted keys can land on a neighbour there. An absent key gives end() and
// an empty name.
TEST(RawFileIndexTest, FindsOnlyKeysItHolds) {
    const RawFileIndex index{{0, "A_1.raw"}, {2, "B_1.raw"}, {3, "C_1.raw"}};
    const struct {
        std::int32_t key;
        const char* name;  // nullptr: not held
    } cases[] = {{0, "A_1.raw"}, {1, nullptr}, {2, "B_1.raw"},
                 {3, "C_1.raw"}, {4, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        const auto found = index.find(c.key);
        if (c.name == nullptr) {
            EXPECT_EQ(found, index.end()) << c.key;
            EXPECT_EQ(index.NameOf(c.key), "") << c.key;
            EXPECT_FALSE(index.contains(c.key));
        } else {
            ASSERT_NE(found, index.end()) << c.key;
            EXPECT_EQ(found->first, c.key);
            EXPECT_EQ(found->second, c.name);
            EXPECT_EQ(index.NameOf(c.key), c.name);
        }
    }
}

TEST(RawFileIndexTest, EmplaceKeepsATakenKeyAndAssignReplacesIt) {
    RawFileIndex index{{0, "A_1.raw"}, {1, "B_1.raw"}};
    EXPECT_FALSE(index.emplace(0, "Z_9.raw"));
    EXPECT_FALSE(index.emplace(1, "Z_9.raw"));
    // The longer name must replace the old one without spoiling B_1.raw beside it, and the unheld
    // key 7 is simply added.
    index.insert_or_assign(0, "A_longer_name_than_before.raw");
    index.insert_or_assign(7, "C_1.raw");
    EXPECT_EQ(ItemsOf(index),
              (Items{{0, "A_longer_name_than_before.raw"}, {1, "B_1.raw"}, {7, "C_1.raw"}}));
}

TEST(RawFileIndexTest, ComparesKeysAndNames) {
    const RawFileIndex a{{0, "A_1.raw"}, {1, "B_1.raw"}};
    EXPECT_EQ(a, (RawFileIndex{{1, "B_1.raw"}, {0, "A_1.raw"}}));
    // Differs in one key, then in letter case, then in the number of entries.
    EXPECT_FALSE(a == (RawFileIndex{{0, "A_1.raw"}, {2, "B_1.raw"}}));
    EXPECT_FALSE(a == (RawFileIndex{{0, "A_1.raw"}, {1, "b_1.raw"}}));
    EXPECT_FALSE(a == (RawFileIndex{{0, "A_1.raw"}}));
}

TEST(RawFileIndexTest, ClearEmptiesAndTheIndexFillsAgain) {
    RawFileIndex index{{0, "A_1.raw"}};
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.begin(), index.end());
    EXPECT_TRUE(index.emplace(0, "B_1.raw"));
    EXPECT_EQ(index.NameOf(0), "B_1.raw");
}

// A directory's worth of names, with and without room reserved ahead: the storage moves to
// mapped blocks and grows through several of them, and every name stays whole.
TEST(RawFileIndexTest, HoldsHundredsOfThousandsOfNames) {
    constexpr std::int32_t kFiles = 300000;
    const auto NameAt = [](std::int32_t key) {
        return "SENSOR" + std::to_string(key % 50) + "_" + std::to_string(20150101 + key) + ".raw";
    };
    for (const bool reserved : {false, true}) {
        RawFileIndex index;
        // The longest name here has 21 characters (SENSOR, two digits, an underscore, eight
        // digits, .raw), so 32 per file leaves room to spare.
        if (reserved) index.reserve(kFiles, std::size_t{kFiles} * 32);
        for (std::int32_t key = 0; key < kFiles; ++key)
            ASSERT_TRUE(index.emplace(key, NameAt(key)));
        ASSERT_EQ(index.size(), static_cast<std::size_t>(kFiles));
        std::int32_t expected = 0;
        for (const auto& [key, name] : index) {
            ASSERT_EQ(key, expected) << reserved;
            ASSERT_EQ(name, NameAt(key)) << reserved;
            ++expected;
        }
        EXPECT_EQ(index.NameOf(kFiles / 2), NameAt(kFiles / 2));
        RawFileIndex copy = index;
        EXPECT_EQ(copy, index);
        RawFileIndex moved = std::move(copy);
        EXPECT_EQ(moved.NameOf(kFiles - 1), NameAt(kFiles - 1));
    }
}

}  // namespace
}  // namespace sondrel

/*
 * Checks the category list, the time stamp list and the numbered file index of a catalogue, first
 * from names in a fixed order and then from real temporary directories. Both lists depend on which
 * name comes first, so the directory tests either use entries whose order cannot matter or read
 * the order back with EnumerationOrder and choose the expectation that fits it. MapNames turns a
 * file index back into names and checks its numbering on the way.
 */
#include "session/catalogue.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using Texts = std::vector<std::string>;

// The lists for names in a known enumeration order.
TEST(BuildCatalogueFromNamesTest, ListsFollowTheEnumerationOrder) {
    // A name splits at its first "_", and each part is added only when no listed item already
    // begins with it, ignoring case. GPS2 then GPS therefore lists GPS2 alone, while GPS then GPS2
    // lists both, since GPS does not begin with GPS2.
    const struct {
        const char* what;
        Texts names;
        // In the order they were first listed, never sorted: GPS stays ahead of the empty category
        // that is found after it.
        Texts categories;
        // Sorted as text and not as numbers, so 10 comes before 9.
        Texts timeStamps;
    } cases[] = {
        {"plain", {"GPS_20030101.raw"}, {"GPS"}, {"20030101"}},
        {"several underscores", {"GPS_A_B.raw"}, {"GPS"}, {"A_B"}},
        {"upper-case extension", {"GPS_1.RAW"}, {"GPS"}, {"1"}},
        {"no underscore", {"GPSDATA.raw"}, {""}, {"GPSDATA"}},
        {"leading underscore", {"_1200.raw"}, {""}, {"1200"}},
        {"longer category first", {"GPS2_1.raw", "GPS_1.raw"}, {"GPS2"}, {"1"}},
        {"shorter category first", {"GPS_1.raw", "GPS2_1.raw"}, {"GPS", "GPS2"}, {"1"}},
        {"shorter time stamp first",
         {"GPS_2003.raw", "GPS_20030101.raw"},
         {"GPS"},
         {"2003", "20030101"}},
        {"longer time stamp first", {"GPS_20030101.raw", "GPS_2003.raw"}, {"GPS"}, {"20030101"}},
        {"case variants", {"gps_1.raw", "GPS_2.raw"}, {"gps"}, {"1", "2"}},
        {"time stamp case variants", {"GPS_a1.raw", "GYRO_A1.raw"}, {"GPS", "GYRO"}, {"a1"}},
        {"time stamps sorted ignoring case",
         {"A_b.raw", "A_C.raw", "A_a.raw", "A_10.raw", "A_9.raw"},
         {"A"},
         {"10", "9", "a", "b", "C"}},
        // The empty text is listed once wherever it is first found, and no other text hides it.
        {"empty category after others",
         {"GPS_1.raw", "_1200.raw", "_1300.raw", "DATA.raw"},
         {"GPS", ""},
         {"1", "1200", "1300", "DATA"}},
        {"empty category first", {"_1200.raw", "GPS_1.raw"}, {"", "GPS"}, {"1200"}},
        {"empty time stamp", {"GPS_1.raw", "GPS_.raw", "GYRO_.raw"}, {"GPS", "GYRO"}, {"", "1"}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const Catalogue catalogue = BuildCatalogueFromNames(c.names);
        EXPECT_EQ(catalogue.categories, c.categories) << c.what;
        EXPECT_EQ(catalogue.timeStamps, c.timeStamps) << c.what;
        // Every name is numbered in order, listed or not.
        RawFileIndex expectedFiles;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            expectedFiles.emplace(static_cast<std::int32_t>(i), c.names[i]);
        }
        EXPECT_EQ(catalogue.files, expectedFiles) << c.what;
    }
}

// The names as the file system enumerates them, for checking order-dependent results.
Texts EnumerationOrder(const std::filesystem::path& directory) {
    // Stands for the order BuildCatalogue sees, which holds only while the directory is left
    // unchanged between the two reads.
    Texts names;
    DIR* dir = opendir(directory.c_str());
    // A directory that cannot be opened gives an empty list, which the callers catch by asserting
    // the number of names.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && MatchesRawPattern(name)) names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// Gives the names in the index's own order and expects the keys to run 0, 1, 2 without a gap. The
// check is an EXPECT because a fatal assertion cannot be used in a function that returns a value.
Texts MapNames(const RawFileIndex& files) {
    Texts names;
    std::int32_t expectedKey = 0;
    for (const auto& [key, name] : files) {
        EXPECT_EQ(key, expectedKey++);
        names.emplace_back(name);
    }
    return names;
}

// At most one entry in each case matches the RAW pattern, so the expected lists hold whatever
// order the file system picks.
TEST(BuildCatalogueTest, ReadsARealDirectory) {
    const struct {
        const char* what;
        Texts files;
        // Sub-directories are matched by name just as files are: X_1.raw is catalogued although it
        // is a directory, and DEPTH_4 is left out for its name alone.
        Texts directories;
        Texts categories;
        Texts timeStamps;
    } cases[] = {
        {"plain", {"GPS_20030101.raw"}, {}, {"GPS"}, {"20030101"}},
        {"several underscores", {"GPS_A_B.raw"}, {}, {"GPS"}, {"A_B"}},
        {"upper-case extension", {"GPS_1.RAW"}, {}, {"GPS"}, {"1"}},
        {"no underscore", {"GPSDATA.raw"}, {}, {""}, {"GPSDATA"}},
        {"leading underscore", {"_1200.raw"}, {}, {""}, {"1200"}},
        {"sub-directory", {}, {"X_1.raw"}, {"X"}, {"1"}},
        {"other names left out",
         {"GPS_1.txt", "GPS_2.raw.bak", "raw", "GYRO_3.raw"},
         {"DEPTH_4"},
         {"GYRO"},
         {"3"}},
        {"empty directory", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that no entry of an earlier case is enumerated again.
        test::TempDir temp;
        for (const auto& name : c.files) temp.Write(name, "");
        for (const auto& name : c.directories)
            std::filesystem::create_directory(temp.Path() / name);

        const Catalogue catalogue = BuildCatalogue(temp.Root());
        EXPECT_EQ(catalogue.categories, c.categories) << c.what;
        EXPECT_EQ(catalogue.timeStamps, c.timeStamps) << c.what;
        Texts expectedNames;
        for (const auto& name : c.files) {
            // The expectation uses the pattern function itself, so what pins the pattern is the
            // literal lists: if GPS_1.txt matched, GPS would turn up among the categories.
            if (MatchesRawPattern(name)) expectedNames.push_back(name);
        }
        for (const auto& name : c.directories) {
            if (MatchesRawPattern(name)) expectedNames.push_back(name);
        }
        Texts mapped = MapNames(catalogue.files);
        // Sorted only after MapNames has checked the keys; the comparison then no longer depends
        // on the file system's order.
        std::sort(mapped.begin(), mapped.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(mapped, expectedNames) << c.what;
    }
}

TEST(BuildCatalogueTest, MissingDirectoryGivesAnEmptyCatalogue) {
    test::TempDir temp;
    // The first path lies in the temporary directory but is never created. The second is empty and
    // must give nothing either, not the contents of some default directory. It is spelled
    // std::string() because the loop's braces need elements of one type.
    for (const std::string& directory : {temp.Root() + "SondrelData/", std::string()}) {
        const Catalogue catalogue = BuildCatalogue(directory);
        EXPECT_TRUE(catalogue.categories.empty());
        EXPECT_TRUE(catalogue.timeStamps.empty());
        EXPECT_TRUE(catalogue.files.empty());
    }
}

// The file system picks the order; whichever it picked, the result is the one for that order.
TEST(BuildCatalogueTest, OrderDependentResultsFollowTheFileSystemOrder) {
    const struct {
        const char* first;
        const char* second;
        Texts categoriesFirstOrder;  // when `first` is enumerated first
        // When `second` is enumerated first.
        Texts categoriesOtherOrder;
        Texts timeStampsFirstOrder;
        Texts timeStampsOtherOrder;
    } cases[] = {
        {"GPS2_1.raw", "GPS_1.raw", {"GPS2"}, {"GPS", "GPS2"}, {"1"}, {"1"}},
        {"GPS_2003.raw", "GPS_20030101.raw", {"GPS"}, {"GPS"}, {"2003", "20030101"}, {"20030101"}},
        {"gps_1.raw", "GPS_2.raw", {"gps"}, {"GPS"}, {"1", "2"}, {"1", "2"}},
    };
    for (const auto& c : cases) {
        test::TempDir temp;
        temp.Write(c.first, "");
        temp.Write(c.second, "");
        const Texts order = EnumerationOrder(temp.Path());
        // Fatal, because order[0] is read next.
        ASSERT_EQ(order.size(), 2u);
        // One run checks only the order that the file system picked; the expectations for the
        // other order go unused in that run.
        const bool firstOrder = order[0] == c.first;

        const Catalogue catalogue = BuildCatalogue(temp.Root());
        EXPECT_EQ(catalogue.categories,
                  firstOrder ? c.categoriesFirstOrder : c.categoriesOtherOrder)
            << c.first;
        EXPECT_EQ(catalogue.timeStamps,
                  firstOrder ? c.timeStampsFirstOrder : c.timeStampsOtherOrder)
            << c.first;
        EXPECT_EQ(MapNames(catalogue.files), order) << c.first;
    }
}

// Numbering follows the file system's order exactly, unsorted.
TEST(BuildCatalogueTest, NumbersFilesInTheFileSystemsOwnOrder) {
    test::TempDir temp;
    // Seven categories share the numbers 0 to 299, so 10 gives C3_10.raw. Many time stamps begin
    // others: if C3_10.raw comes before C1_1.raw, "10" hides "1", and so the time stamp list shows
    // the order too.
    for (int i = 0; i < 300; ++i)
        temp.Write("C" + std::to_string(i % 7) + "_" + std::to_string(i) + ".raw", "");
    // Must take no number, hence 300 names below and not 301.
    temp.Write("notes.txt", "");
    const Texts order = EnumerationOrder(temp.Path());
    ASSERT_EQ(order.size(), 300u);

    const Catalogue fromDirectory = BuildCatalogue(temp.Root());
    // Serves as the reference, its results for a known order being checked against literal lists
    // in the first test.
    const Catalogue fromNames = BuildCatalogueFromNames(order);
    EXPECT_EQ(fromDirectory.files, fromNames.files);
    EXPECT_EQ(fromDirectory.categories, fromNames.categories);
    EXPECT_EQ(fromDirectory.timeStamps, fromNames.timeStamps);
}

}  // namespace
}  // namespace sondrel

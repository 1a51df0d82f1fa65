// The indexed catalogue fill against a plain fill that does exactly what the list boxes do: a
// linear search over every item for each name with the list box's own rule (list_search.h),
// and insertion at the sorted place.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/text.h"
#include "session/catalogue.h"
#include "session/list_search.h"

namespace sondrel {
namespace {

using Texts = std::vector<std::string>;

// A list box as the catalogue uses it: FindString with start index 0 and AddString.
class PlainListBox {
  public:
    explicit PlainListBox(bool sorted) : sorted_(sorted) {}

    // Items 1 to the end, then item 0, matched by the list box's own search rule (an item
    // beginning with `text` ignoring case; the empty text finds only an empty item).
    int FindString(const std::string& text) const {
        return controls::FindListItem(static_cast<int>(items_.size()), 0, text,
                                      [this](int index) { return items_[index]; });
    }

    void AddString(const std::string& text) {
        if (!sorted_) {
            items_.push_back(text);
            return;
        }
        auto place = items_.begin();
        while (place != items_.end() && text::CompareNoCase(*place, text) <= 0) ++place;
        items_.insert(place, text);
    }

    const Texts& Items() const { return items_; }

  private:
    bool sorted_;
    Texts items_;
};

Catalogue PlainFill(const Texts& names) {
    PlainListBox categories(false);
    PlainListBox timeStamps(true);
    Catalogue result;
    std::int32_t fileIndex = 0;
    for (const std::string& name : names) {
        result.files.emplace(fileIndex++, name);
        const std::size_t p = name.find('_');
        const std::string category = p == std::string::npos ? std::string() : name.substr(0, p);
        std::string timeStamp = p == std::string::npos ? name : name.substr(p + 1);
        timeStamp.erase(timeStamp.size() - 4);
        if (categories.FindString(category) == -1) categories.AddString(category);
        if (timeStamps.FindString(timeStamp) == -1) timeStamps.AddString(timeStamp);
    }
    result.categories = categories.Items();
    result.timeStamps = timeStamps.Items();
    return result;
}

// Names built to hit the prefix rule: categories and time stamps that are prefixes of one
// another, case variants, empty parts, names without "_" and with several.
Texts GenerateNames(std::mt19937& random, std::size_t count) {
    static const Texts categories = {"GPS",  "GPS2", "gps", "Gps2",  "GPSD",  "G",
                                     "GYRO", "gyro", "GY",  "DEPTH", "Depth", "DEP",
                                     "",     "a",    "A",   "ab",    "~"};
    static const Texts timeStamps = {"2003",  "20030101", "200301", "2003010", "A_B", "a_b",
                                     "A",     "a_",       "1200",   "1",       "12",  "",
                                     "T_1_2", "t_1",      "_",      "__",      "Zz",  "zZ9"};
    static const Texts extensions = {".raw", ".RAW", ".Raw"};
    std::set<std::string> seen;  // a directory holds each name once
    Texts names;
    while (names.size() < count) {
        const auto pick = [&random](const Texts& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        };
        std::string name;
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
            name = pick(categories) + pick(timeStamps);  // no "_" before the time stamp
        } else {
            name = pick(categories) + "_" + pick(timeStamps);
        }
        name += pick(extensions);
        if (seen.insert(name).second) names.push_back(name);
    }
    return names;
}

void ExpectSameCatalogue(const Texts& names) {
    const Catalogue fast = BuildCatalogueFromNames(names);
    const Catalogue plain = PlainFill(names);
    ASSERT_EQ(fast.categories, plain.categories);
    ASSERT_EQ(fast.timeStamps, plain.timeStamps);
    ASSERT_EQ(fast.files, plain.files);
}

TEST(CatalogueEquivalenceTest, ManyShortEnumerationOrders) {
    std::mt19937 random(20030101);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 12)(random);
        const Texts names = GenerateNames(random, count);
        SCOPED_TRACE(::testing::PrintToString(names));
        ExpectSameCatalogue(names);
        if (HasFatalFailure()) return;
    }
}

TEST(CatalogueEquivalenceTest, EveryOrderOfOneNameSet) {
    std::mt19937 random(1200);
    for (int set = 0; set < 20; ++set) {
        Texts names = GenerateNames(random, 6);
        std::sort(names.begin(), names.end());
        do {
            SCOPED_TRACE(::testing::PrintToString(names));
            ExpectSameCatalogue(names);
            if (HasFatalFailure()) return;
        } while (std::next_permutation(names.begin(), names.end()));
    }
}

TEST(CatalogueEquivalenceTest, LargeShuffledDirectories) {
    std::mt19937 random(4000);
    // Every combination of the pools, shuffled: many prefix collisions in one list.
    Texts names = GenerateNames(random, 200);
    for (int round = 0; round < 30; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        ExpectSameCatalogue(names);
        if (HasFatalFailure()) return;
    }
    // Realistic shape: distinct feeds and dates, some of them prefixes of others.
    Texts feeds;
    for (int f = 0; f < 30; ++f) feeds.push_back("FEED" + std::to_string(f));
    Texts dated;
    for (const auto& feed : feeds) {
        for (int d = 1; d <= 60; ++d) dated.push_back(feed + "_2026" + std::to_string(d) + ".raw");
    }
    for (int round = 0; round < 5; ++round) {
        std::shuffle(dated.begin(), dated.end(), random);
        ExpectSameCatalogue(dated);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace sondrel

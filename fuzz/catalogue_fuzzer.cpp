// Directory listings through the catalogue's name split and its indexed list fill, and texts
// through the prefix index on its own.
//
// The fill is compared with a plain one that does what the list boxes do: a linear list search
// with the list box's own rule for each name, insertion at the sorted place. The index is
// compared with a linear search of the same items.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "platform/text.h"
#include "session/catalogue.h"
#include "session/list_search.h"
#include "session/prefix_index.h"

namespace sondrel::fuzz {
namespace {

using Texts = std::vector<std::string>;

// A list box as the catalogue fill uses it: FindString from item 0, AddString.
class PlainListBox {
  public:
    explicit PlainListBox(bool sorted) : sorted_(sorted) {}

    bool Has(const std::string& text) const {
        return controls::FindListItem(static_cast<int>(items_.size()), 0, text, [this](int i) {
                   return items_[static_cast<std::size_t>(i)];
               }) >= 0;
    }

    void Add(const std::string& text) {
        auto place = items_.end();
        if (sorted_) {
            place = std::find_if(items_.begin(), items_.end(), [&text](const std::string& item) {
                return text::CompareNoCase(item, text) > 0;
            });
        }
        items_.insert(place, text);
    }

    const Texts& Items() const { return items_; }

  private:
    bool sorted_;
    Texts items_;
};

struct PlainParts {
    std::string category;
    std::string timeStamp;
};

PlainParts PlainSplit(const std::string& name) {
    const std::size_t underscore = name.find('_');
    PlainParts split;
    std::string rest = name;
    if (underscore != std::string::npos) {
        split.category = name.substr(0, underscore);
        rest = name.substr(underscore + 1);
    }
    split.timeStamp = rest.substr(0, rest.size() - 4);
    return split;
}

void CheckCatalogue(const Texts& names) {
    PlainListBox categories(false);
    PlainListBox timeStamps(true);
    RawFileIndex files;
    std::int32_t next = 0;
    for (const std::string& name : names) {
        const PlainParts split = PlainSplit(name);
        const RawNameParts fast = SplitRawFileName(name);
        FUZZ_CHECK(fast.category == split.category && fast.timeStamp == split.timeStamp);
        files.emplace(next++, name);
        if (!categories.Has(split.category)) categories.Add(split.category);
        if (!timeStamps.Has(split.timeStamp)) timeStamps.Add(split.timeStamp);
    }
    const Catalogue catalogue = BuildCatalogueFromNames(names);
    FUZZ_CHECK(catalogue.categories == categories.Items());
    FUZZ_CHECK(catalogue.timeStamps == timeStamps.Items());
    FUZZ_CHECK(catalogue.files == files);
}

void CheckPrefixIndex(const Texts& texts) {
    PrefixIndex index;
    Texts items;
    for (const std::string& text : texts) {
        const bool begins = std::any_of(items.begin(), items.end(), [&text](const std::string& i) {
            return text::StartsWithNoCase(i, text);
        });
        const bool equal = std::any_of(items.begin(), items.end(), [&text](const std::string& i) {
            return text::EqualsNoCase(i, text);
        });
        FUZZ_CHECK(index.AnyBeginsWith(text) == begins);
        FUZZ_CHECK(index.Contains(text) == equal);
        FUZZ_CHECK(index.Add(text) == !equal);
        if (!equal) items.push_back(text);
        FUZZ_CHECK(index.Size() == items.size());
    }
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        return text::CompareNoCase(a, b) < 0;
    });
    FUZZ_CHECK(index.SortedItems() == items);
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);
    Texts texts;
    while (input.remaining_bytes() > 0 && texts.size() < 64) {
        texts.push_back(input.ConsumeRandomLengthString(32));
    }
    CheckPrefixIndex(texts);

    // The same texts as a directory's entries: no "/" or zero byte, each name once, every one
    // matching the "*.raw" search as the directory reading passes them.
    Texts names;
    std::set<std::string> seen;
    for (std::string name : texts) {
        if (name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) continue;
        if (!MatchesRawPattern(name)) name += ".raw";
        if (seen.insert(name).second) names.push_back(name);
    }
    CheckCatalogue(names);
    return 0;
}

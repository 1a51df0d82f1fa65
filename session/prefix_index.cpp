#include "session/prefix_index.h"

#include "platform/text.h"

namespace sondrel {

bool PrefixIndex::LessNoCase::operator()(std::string_view a, std::string_view b) const {
    return text::CompareNoCase(a, b) < 0;
}

bool PrefixIndex::AnyBeginsWith(std::string_view text) const {
    // Items that begin with `text` are never ordered before it, and any item ordered between
    // `text` and such an item begins with `text` too; so the first item not before `text`
    // begins with it whenever any item does.
    const auto first = items_.lower_bound(text);
    return first != items_.end() && text::StartsWithNoCase(*first, text);
}

bool PrefixIndex::Contains(std::string_view text) const {
    return items_.find(text) != items_.end();
}

bool PrefixIndex::Add(std::string_view item) {
    return items_.emplace(item).second;
}

std::vector<std::string> PrefixIndex::SortedItems() const {
    return std::vector<std::string>(items_.begin(), items_.end());
}

}  // namespace sondrel

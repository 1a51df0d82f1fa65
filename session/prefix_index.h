// The catalogue's fast answer to "does any listed item begin with this text, ignoring case".
//
// The category and time stamp lists refuse a new text when an item that begins with it is
// already listed (the list search's prefix match). A data directory can hold hundreds of
// thousands of files against thousands of listed items, so a linear search per file is far too
// slow. The index keeps the listed texts ordered ignoring case: every item that begins with a
// text sorts at or after that text, and all such items sit together, so the first item not
// ordered before the text answers the question in logarithmic time.
//
// Items keep the case in which they were added. No two items are equal ignoring case (the
// catalogue never adds a text that an equal item already matches), so walking the index gives
// the order of a list sorted ascending ignoring case (text::CompareNoCase), as the sorted time
// stamp list shows it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel {

class PrefixIndex {
  public:
    // True when some item begins with `text`, letters compared ignoring case. An empty text
    // begins every item, so it is true for any non-empty index.
    bool AnyBeginsWith(std::string_view text) const;
    // True when some item equals `text` ignoring case.
    bool Contains(std::string_view text) const;
    // Adds `item` unless an item equal to it ignoring case is there; true when added.
    bool Add(std::string_view item);
    std::size_t Size() const { return items_.size(); }
    // The items ascending ignoring case, each in the case in which it was added.
    std::vector<std::string> SortedItems() const;

  private:
    struct LessNoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::set<std::string, LessNoCase> items_;
};

}  // namespace sondrel

// The list boxes' search, as plain functions: ListBox::FindString runs it over its items, and
// tests that model a list box without a widget run the very same rule.
//
// An item is found when its text begins with the text sought, letters compared ignoring case.
// The empty text is the exception: it finds only an item whose own text is empty. A prefix rule
// would let it find any item, so a list holding anything would never take an empty item; the
// catalogue would then list an empty category (a file "_1200.raw" or "GPSDATA.raw") only when
// the directory happened to give that file first, and a replay naming it would select whatever
// item came first.
#pragma once

#include <string_view>

#include "platform/text.h"

namespace sondrel::controls {

inline bool ListItemMatches(std::string_view item, std::string_view text) {
    return text.empty() ? item.empty() : text::StartsWithNoCase(item, text);
}

// The index of the first of `count` items that matches `text`, examining the items after
// `startAfter` to the end and then from the top; -1 when none does. A `startAfter` outside
// 0..count-1 searches the whole list from item 0. `itemText(index)` gives an item's text.
template <typename ItemText>
int FindListItem(int count, int startAfter, std::string_view text, ItemText&& itemText) {
    if (startAfter < 0 || startAfter >= count) startAfter = -1;
    for (int step = 0; step < count; ++step) {
        const int index = (startAfter + 1 + step) % count;
        if (ListItemMatches(itemText(index), text)) return index;
    }
    return -1;
}

}  // namespace sondrel::controls

/*
 * Stores names as bytes appended to one buffer, with entries sorted by key that refer to them by
 * offset. Look-ups and out-of-order inserts find their place through LowerBound, which relies on
 * that order and on keys being unique. Offsets stay right when the buffer grows, whereas views
 * handed out earlier may not.
 */
#include "engine/raw_file_index.h"

#include <algorithm>

namespace sondrel {

// A key repeated in the list keeps its first name, since emplace refuses the later one.
RawFileIndex::RawFileIndex(std::initializer_list<std::pair<std::int32_t, std::string_view>> items) {
    for (const auto& [key, name] : items) emplace(key, name);
}

std::size_t RawFileIndex::LowerBound(std::int32_t key) const {
    // The catalogue's keys are 0, 1, 2, ...: try the key's own position first.
    if (key >= 0 && static_cast<std::size_t>(key) < entries_.size() &&
        entries_[static_cast<std::size_t>(key)].key == key) {
        return static_cast<std::size_t>(key);
    }
    // With keys 0, 1, 5, both 3 and 5 give position 2, and 6 gives 3, the size; so callers check
    // the bound and then the key.
    const auto found = std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const Entry& entry, std::int32_t wanted) { return entry.key < wanted; });
    return static_cast<std::size_t>(found - entries_.begin());
}

RawFileIndex::Entry RawFileIndex::Store(std::int32_t key, std::string_view name) {
    // The offset is the buffer's size before the append: after "ab", the name "cde" gets offset 2.
    const Entry entry{key, static_cast<std::uint32_t>(name.size()), names_.size()};
    names_.insert(names_.end(), name.begin(), name.end());
    return entry;
}

bool RawFileIndex::emplace(std::int32_t key, std::string_view name) {
    if (entries_.empty() || entries_.back().key < key) {
        entries_.push_back(Store(key, name));
        return true;
    }
    const std::size_t position = LowerBound(key);
    // Refused before Store, so a duplicate leaves no bytes in the buffer.
    if (position < entries_.size() && entries_[position].key == key) return false;
    const Entry entry = Store(key, name);
    // Only entries shift; the names stay in order of arrival.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), entry);
    return true;
}

void RawFileIndex::insert_or_assign(std::int32_t key, std::string_view name) {
    const std::size_t position = LowerBound(key);
    if (position < entries_.size() && entries_[position].key == key) {
        // The old name's bytes stay in the buffer unused: a name is rarely given again.
        entries_[position] = Store(key, name);
        return;
    }
    emplace(key, name);
}

void RawFileIndex::reserve(std::size_t files, std::size_t bytes) {
    entries_.reserve(files);
    names_.reserve(bytes);
}

void RawFileIndex::clear() {
    // Gives the memory back too: the index is emptied at Exit, or to be filled anew.
    decltype(entries_)().swap(entries_);
    decltype(names_)().swap(names_);
}

RawFileIndex::const_iterator RawFileIndex::find(std::int32_t key) const {
    const std::size_t position = LowerBound(key);
    if (position < entries_.size() && entries_[position].key == key) return {this, position};
    return end();
}

std::string_view RawFileIndex::NameOf(std::int32_t key) const {
    const auto found = find(key);
    // A stored empty name looks the same as a missing key here.
    return found == end() ? std::string_view() : found->second;
}

bool operator==(const RawFileIndex& a, const RawFileIndex& b) {
    // Compares keys and text, not offsets, so unused bytes or another order of filling make no
    // difference.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace sondrel

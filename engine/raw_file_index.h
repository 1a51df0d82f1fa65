// The catalogue's numbering of RAW files: file index -> bare file name, as the directory
// enumeration found them (extension included, no directory part).
//
// The playback session owns the one instance. It is filled once at start-up, only read while
// playback runs, and emptied at Exit after every worker has been joined, so readers need no
// lock.
//
// A data directory can hold hundreds of thousands of files, and the index is built while the
// operator waits for the window. So it is compact: the names lie end to end in one buffer, and a
// vector sorted by key holds each name's key, offset and length. A node per name (a map of
// strings) cost more in allocations and page faults than reading the directory itself; both
// vectors take their megabytes in huge pages where the kernel has them. Look-ups
// and iteration go by key, in ascending order, as a map's would; the catalogue's keys are dense
// (0, 1, 2, ...), so a key is usually found at its own position without a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_block_allocator.h"

namespace sondrel {

class RawFileIndex {
  public:
    // One numbered name, as iteration and find() give it. The view points into the index and
    // lives as long as the index is not changed.
    using value_type = std::pair<std::int32_t, std::string_view>;

    class const_iterator {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = RawFileIndex::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;  // made on demand: the index holds no pairs
        struct pointer {
            value_type item;
            const value_type* operator->() const { return &item; }
        };

        const_iterator() = default;
        value_type operator*() const { return index_->At(position_); }
        pointer operator->() const { return {**this}; }
        const_iterator& operator++() {
            ++position_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++position_;
            return before;
        }
        const_iterator& operator--() {
            --position_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }

      private:
        friend class RawFileIndex;
        const_iterator(const RawFileIndex* index, std::size_t position)
            : index_(index), position_(position) {}
        const RawFileIndex* index_ = nullptr;
        std::size_t position_ = 0;
    };
    using iterator = const_iterator;

    RawFileIndex() = default;
    RawFileIndex(std::initializer_list<std::pair<std::int32_t, std::string_view>> items);

    // Adds `name` under `key` unless the key is taken (as a map's emplace); true when added.
    // Keys given in ascending order, as the catalogue numbers files, are appended at no search.
    bool emplace(std::int32_t key, std::string_view name);
    // Adds `name` under `key`, or gives the key this name instead of its old one.
    void insert_or_assign(std::int32_t key, std::string_view name);
    // Room for `files` names of `bytes` characters in all, so that a fill does not move them.
    void reserve(std::size_t files, std::size_t bytes);
    void clear();

    const_iterator find(std::int32_t key) const;
    bool contains(std::int32_t key) const { return find(key) != end(); }
    // The name under `key`; empty when there is none.
    std::string_view NameOf(std::int32_t key) const;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, entries_.size()}; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Same keys with the same names, in the same order.
    friend bool operator==(const RawFileIndex& a, const RawFileIndex& b);

  private:
    struct Entry {
        std::int32_t key;
        std::uint32_t length;
        std::size_t offset;
    };

    value_type At(std::size_t position) const {
        const Entry& entry = entries_[position];
        return {entry.key, std::string_view(names_.data() + entry.offset, entry.length)};
    }
    // The position of the first entry whose key is not less than `key`.
    std::size_t LowerBound(std::int32_t key) const;
    Entry Store(std::int32_t key, std::string_view name);

    std::vector<char, LargeBlockAllocator<char>> names_;      // every name, end to end
    std::vector<Entry, LargeBlockAllocator<Entry>> entries_;  // ascending by key
};

}  // namespace sondrel

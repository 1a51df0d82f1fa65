#include "session/catalogue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "engine/raw_file_name.h"
#include "platform/text.h"
#include "session/prefix_index.h"

namespace sondrel {

namespace {

// The texts a list has tested, for an exact look-up per file: an open-addressed table of
// indices into the texts, with a cheap hash, since this look-up runs twice for every file of the
// directory while the operator waits (a node-based set cost more than the rest of the fill).
class TestedTexts {
  public:
    // Adds `text`; false when it was there already.
    bool Insert(std::string_view text) {
        if ((texts_.size() + 1) * 2 > slots_.size()) Grow();
        std::uint32_t& slot = SlotOf(text, slots_);
        if (slot != 0) return false;
        texts_.emplace_back(text);
        slot = static_cast<std::uint32_t>(texts_.size());
        return true;
    }

  private:
    static std::size_t Hash(std::string_view text) {
        // FNV-1a: category and time stamp texts are a few bytes long.
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
    // The slot holding `text` (its index + 1), or the empty slot (0) where it would go.
    std::uint32_t& SlotOf(std::string_view text, std::vector<std::uint32_t>& slots) const {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = Hash(text) & mask;; at = (at + 1) & mask) {
            const std::uint32_t held = slots[at];
            if (held == 0 || texts_[held - 1] == text) return slots[at];
        }
    }
    void Grow() {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(64, slots_.size() * 2), 0);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            SlotOf(texts_[i], slots) = static_cast<std::uint32_t>(i + 1);
        }
        slots_ = std::move(slots);
    }

    std::vector<std::string> texts_;
    std::vector<std::uint32_t> slots_;  // a power of two, at most half full
};

// One list's duplicate test, kept in step with the list's items.
class ListedTexts {
  public:
    // Adds `text` when the list search finds no item for it, that is when no listed item begins
    // with it (ignoring case), or for the empty text when no empty item is listed; true when
    // added.
    bool AddIfNew(std::string_view text) {
        // A text that was tested before is refused without asking the index: either it was
        // added and now begins an item itself, or an item beginning with it was listed, and
        // items are never removed. Hundreds of thousands of files carry only thousands of
        // distinct texts, so this exact look-up answers nearly every file.
        if (!tested_.Insert(text)) return false;
        const bool listed = text.empty() ? index_.Contains(text) : index_.AnyBeginsWith(text);
        if (listed) return false;
        index_.Add(text);
        return true;
    }
    std::vector<std::string> Sorted() const { return index_.SortedItems(); }

  private:
    TestedTexts tested_;
    PrefixIndex index_;
};

class CatalogueBuilder {
  public:
    void Add(std::string_view name) {
        const auto [category, timeStamp] = SplitRawFileName(name);
        if (categories_.AddIfNew(category)) catalogue_.categories.emplace_back(category);
        timeStamps_.AddIfNew(timeStamp);
        // More entries than the numbering can hold cannot be played; the list texts still
        // come from every entry.
        if (nextIndex_ <= std::numeric_limits<std::int32_t>::max()) {
            catalogue_.files.emplace(static_cast<std::int32_t>(nextIndex_++), name);
        }
    }

    // Room for about `files` names of `bytes` in all, so that the index is not moved (and its
    // pages touched again) as it grows.
    void Reserve(std::size_t files, std::size_t bytes) { catalogue_.files.reserve(files, bytes); }

    Catalogue Finish() {
        catalogue_.timeStamps = timeStamps_.Sorted();
        return std::move(catalogue_);
    }

  private:
    Catalogue catalogue_;
    std::int64_t nextIndex_ = 0;
    ListedTexts categories_;
    ListedTexts timeStamps_;
};

// The smallest directory record that names a RAW file: an 8-byte header and "_.raw" rounded up.
constexpr std::size_t kSmallestDirectoryRecord = 16;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

Catalogue BuildCatalogueFromNames(const std::vector<std::string>& namesInEnumerationOrder) {
    CatalogueBuilder builder;
    for (const std::string& name : namesInEnumerationOrder) builder.Add(name);
    return builder.Finish();
}

Catalogue BuildCatalogue(const std::string& dataDirectory) {
    CatalogueBuilder builder;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(dataDirectory.c_str()));
    if (!dir) return builder.Finish();
    // A directory's size bounds what its entries' names take (on ext4 a record is 8 bytes and
    // the name rounded up to 4; other file systems report less, or nothing, and the index then
    // grows as it fills). Reserving is cheap: pages never written are never touched.
    struct stat status {};
    if (fstat(dirfd(dir.get()), &status) == 0 && status.st_size > 0) {
        const auto bytes = static_cast<std::size_t>(status.st_size);
        builder.Reserve(bytes / kSmallestDirectoryRecord, bytes);
    }
    // readdir's order is the file system's own; a read error ends the enumeration as its end
    // would.
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !MatchesRawPattern(name)) continue;
        builder.Add(name);
    }
    return builder.Finish();
}

}  // namespace sondrel

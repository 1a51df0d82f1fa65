#include "session/catalogue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>

#include "engine/raw_file_name.h"
#include "platform/text.h"
#include "session/prefix_index.h"

namespace sondrel {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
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
        if (tested_.find(text) != tested_.end()) return false;
        tested_.emplace(text);
        const bool listed = text.empty() ? index_.Contains(text) : index_.AnyBeginsWith(text);
        if (listed) return false;
        index_.Add(text);
        return true;
    }
    std::vector<std::string> Sorted() const { return index_.SortedItems(); }

  private:
    std::unordered_set<std::string, TextHash, std::equal_to<>> tested_;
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

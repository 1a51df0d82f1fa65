/*
 * Scans the file index entry by entry and returns the first match, so iteration order decides
 * between duplicate names.
 */
#include "session/raw_file_lookup.h"

#include "platform/text.h"

namespace sondrel {

std::optional<std::int32_t> FindRawFileKey(const RawFileIndex& files, std::string_view name) {
    for (const auto& [key, fileName] : files) {
        if (text::EqualsNoCase(fileName, name)) return key;
    }
    return std::nullopt;
}

}  // namespace sondrel

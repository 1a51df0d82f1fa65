#include "session/raw_file_lookup.h"

#include "platform/text.h"

namespace sondrel {

std::string RawFileNameFor(std::string_view category, std::string_view timeStamp) {
    std::string name;
    name.reserve(category.size() + timeStamp.size() + 5);
    name.append(category).append("_").append(timeStamp).append(".raw");
    return name;
}

std::optional<std::int32_t> FindRawFileKey(const RawFileIndex& files, std::string_view name) {
    for (const auto& [key, fileName] : files) {
        if (text::EqualsNoCase(fileName, name)) return key;
    }
    return std::nullopt;
}

}  // namespace sondrel

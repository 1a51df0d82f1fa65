/*
 * Builds RAW names and paths and takes them apart as plain text, without touching the disk.
 */
#include "engine/raw_file_name.h"

#include "platform/text.h"

namespace sondrel {

std::string DataDirectory(std::string_view dataRoot) {
    return std::string(dataRoot) + "SondrelData/";
}

std::string RawFileName(std::string_view category, std::string_view timeStamp) {
    std::string name;
    name.reserve(category.size() + timeStamp.size() + 1 + kRawExtension.size());
    name.append(category).append("_").append(timeStamp).append(kRawExtension);
    return name;
}

bool MatchesRawPattern(std::string_view name) {
    // The length test must come first: for a shorter name the unsigned subtraction would wrap and
    // substr would throw.
    return name.size() >= kRawExtension.size() &&
           text::EqualsNoCase(name.substr(name.size() - kRawExtension.size()), kRawExtension);
}

RawNameParts SplitRawFileName(std::string_view name) {
    const std::size_t underscore = name.find('_');
    RawNameParts parts{{}, name};
    if (underscore != std::string_view::npos) {
        parts.category = name.substr(0, underscore);
        parts.timeStamp = name.substr(underscore + 1);
    }
    // Shorter than the extension only for a name the search would not match.
    const std::size_t cut = std::min(parts.timeStamp.size(), kRawExtension.size());
    // Cuts whatever characters stand last: "A_B_1.raw" gives "A" and "B_1", while "A_xyz" leaves
    // an empty time stamp.
    parts.timeStamp.remove_suffix(cut);
    return parts;
}

std::string_view ChainPrefix(std::string_view name) {
    // Without an underscore find gives npos, and substr then takes the whole name.
    return name.substr(0, name.find('_'));
}

}  // namespace sondrel

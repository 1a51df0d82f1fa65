// How RAW files are named and where they lie: the one home of the naming rule that the
// catalogue, the file look-up, the launch line and the workers share.
//
// A RAW file is `<category>_<timestamp>.raw` in the data directory `<data root>SondrelData/`.
// The data root ends with "/" by convention and is used as it is.
#pragma once

#include <string>
#include <string_view>

namespace sondrel {

inline constexpr std::string_view kRawExtension = ".raw";

// "<dataRoot>SondrelData/".
std::string DataDirectory(std::string_view dataRoot);

// "<category>_<timeStamp>.raw".
std::string RawFileName(std::string_view category, std::string_view timeStamp);

// True when `name` ends in ".raw", letters compared ignoring case (the "*.raw" search).
bool MatchesRawPattern(std::string_view name);

// The category and time stamp of a listed file, as the catalogue shows them: the category is the
// text before the first "_" (empty when there is none), the time stamp the text after it (the
// whole name when there is none) less the name's last four characters (the extension). Views
// into `name`; neither part is checked further.
struct RawNameParts {
    std::string_view category;
    std::string_view timeStamp;
};
RawNameParts SplitRawFileName(std::string_view name);

// The prefix that ties a file to its chain: the name up to its first "_" (the whole name when
// there is none). A worker plays on through the following files while their names begin with it.
std::string_view ChainPrefix(std::string_view name);

}  // namespace sondrel

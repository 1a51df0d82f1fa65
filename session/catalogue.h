// The catalogue of RAW files: the category list, the time stamp list and the file numbering
// (the file index) that Start, the workers and the batch replay look files up in.
//
// A RAW file is named `<category>_<timestamp>.raw` (engine/raw_file_name.h). The data directory is
// read once at start-up in the file system's own order (never sorted): that order numbers the files
// and decides which texts the lists show, because a text is listed only when no listed item already
// begins with it, letters compared ignoring case (the list search's prefix match). So with GPS2
// listed, GPS is not added; with GPS listed, GPS2 is. Texts that differ only in case are listed
// once, in the case of the first one found.
//
// An empty text (a name without "_" or beginning with "_" has an empty category; "GPS_.raw" has
// an empty time stamp) follows the same list search, which finds the empty text only in an
// empty item (session/list_search.h): it is listed once, wherever it was first found,
// so a feed recorded as "_1200.raw" is selectable whatever the directory order.
//
// Plain C++: the dialog adds the returned texts to its list widgets in bulk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/raw_file_index.h"
#include "engine/raw_file_name.h"

namespace sondrel {

struct Catalogue {
    std::vector<std::string> categories;  // list order: order of first acceptance
    std::vector<std::string> timeStamps;  // display order of the sorted list (ascending, no case)
    RawFileIndex files;                   // the file index: 0, 1, 2, ... in enumeration order
};

// The catalogue of the given names, taken as the directory enumeration delivered them. Every
// name is numbered; callers pass only names that match the search.
Catalogue BuildCatalogueFromNames(const std::vector<std::string>& namesInEnumerationOrder);

// Reads `dataDirectory` (which ends with "/") once, in the file system's own order, and
// catalogues every entry whose name ends in ".raw" ignoring case: files and sub-directories
// alike, "." and ".." never. A missing or unreadable directory gives an empty catalogue; nothing
// is reported, as the catalogue shows no message.
Catalogue BuildCatalogue(const std::string& dataDirectory);

}  // namespace sondrel

// The benchmark's data root: <root>/SondrelData/ with one empty RAW file per category and time
// stamp (SENSOR07_20150101.raw), as years of daily recordings of a ship's feeds would look.
#pragma once

#include <cstddef>
#include <string>

namespace sondrel::bench {

struct DataShape {
    std::size_t categories = 50;
    std::size_t timeStamps = 4000;
    std::size_t Files() const { return categories * timeStamps; }
};

// Number of entries in `directory` whose names end in ".raw" (0 when it does not exist).
std::size_t CountRawEntries(const std::string& directory);

// Creates the files that are missing under `dataDirectory` (made if needed). Returns an error
// text, empty on success.
std::string WriteDataDirectory(const std::string& dataDirectory, const DataShape& shape);

}  // namespace sondrel::bench

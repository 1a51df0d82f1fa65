// Reading back what sondrel-record wrote: its records, its one day file, and the instants its
// stamps stand for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::test {

struct Record {
    std::string stamp;  // "MM/DD/YYYY HH:MM:SS.mmm "
    std::string line;   // as received, with its line end
};

// The records of a file; fails the calling test on a line that is not a whole record.
std::vector<Record> Records(const std::string& bytes);

// The only RAW file in `directory` (its name depends on the day the test runs), or "".
std::filesystem::path OnlyRawFile(const std::filesystem::path& directory);

// The bytes of that file, "" while there is none.
std::string RecordedBytes(const std::filesystem::path& directory);

// Now, in milliseconds since 1970 (UTC).
long long NowMs();

// The UTC instant a stamp stands for, in milliseconds since 1970.
long long StampMs(const std::string& stamp);

}  // namespace sondrel::test

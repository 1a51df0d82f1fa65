// Where a RAW record's pieces stand: "MM/DD/YYYY HH:MM:SS.mmm <line>", one definition for the
// recorder that writes them and the reader that reads them.
#pragma once

#include <cstddef>

namespace sondrel {

inline constexpr std::size_t kRecordDateLength = 10;  // "MM/DD/YYYY" from column 0
inline constexpr std::size_t kRecordTimeColumn = 11;  // "HH:MM:SS.mmm", after one blank
inline constexpr std::size_t kRecordTimeEnd = 23;
inline constexpr std::size_t kRecordLineColumn = 24;  // the line as received, after one blank

}  // namespace sondrel

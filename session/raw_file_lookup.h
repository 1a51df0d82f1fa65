// Finding the file Start plays for a chosen category and time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/raw_file_index.h"

namespace sondrel {

// The lowest key whose name equals `name` ignoring case, or nothing.
std::optional<std::int32_t> FindRawFileKey(const RawFileIndex& files, std::string_view name);

}  // namespace sondrel

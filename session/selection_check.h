// The selection a simulation needs (one time stamp, one to five categories), checked the same
// way by Start and by Save Selections.
#pragma once

#include <optional>
#include <string>

namespace sondrel {

inline constexpr int kMaxSimulationFiles = 5;

// The message of the first check that fails, in order of precedence (time stamp, no category,
// too many categories), or nothing when the selection can be played.
std::optional<std::string> SelectionProblem(const std::string& timeStamp, int selectedCategories);

}  // namespace sondrel

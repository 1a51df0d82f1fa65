/*
 * Closes the last field of its own copy of the list with a comma, so finding and counting fields
 * come down to commas; a separate test looks up one bit's mask.
 */
#include "routines/comma_fields.h"

#include <algorithm>
#include <array>

namespace sondrel {
namespace {

void CloseLastField(std::string& list) {
    // "a,b" becomes "a,b," while "a,b," stays as it is.
    if (list.empty() || list.back() != ',') list.push_back(',');
}

}  // namespace

bool GetCommaField(std::string list, int index, std::string& field) {
    CloseLastField(list);
    int i = 0;
    std::size_t start = 0;
    while (i <= index) {
        const std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) break;
        field = list.substr(start, comma - start);
        start = comma + 1;
        ++i;
    }
    return i > index;
}

int CountCommaFields(std::string list) {
    // Must come before the closing comma is added, which would make the empty list count as 1.
    if (list.empty()) return 0;
    CloseLastField(list);
    return static_cast<int>(std::count(list.begin(), list.end(), ','));
}

bool IsBitSet(std::uint8_t value, int bit) {
    static constexpr std::array<std::uint8_t, 8> kMasks = {1, 2, 4, 8, 16, 32, 64, 128};
    if (bit < 0 || bit >= static_cast<int>(kMasks.size())) return false;
    return (value & kMasks[static_cast<std::size_t>(bit)]) != 0;
}

}  // namespace sondrel

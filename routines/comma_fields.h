// Fields of a comma-separated list, and a test of one bit of a byte.
//
// Fields stand exactly as written between the commas, blanks included, and may be empty; a final
// "," closes the last field and opens no other.
#pragma once

#include <cstdint>
#include <string>

namespace sondrel {

// True when `list` has a field numbered `index` (from 0); `field` then holds it. Every field
// passed on the way is written to `field`, so after false it holds the list's last field. The
// empty list has one empty field; a negative index gives true and leaves `field` alone.
bool GetCommaField(std::string list, int index, std::string& field);

// The number of fields: 0 for the empty list.
int CountCommaFields(std::string list);

// True when bit `bit` (0 = least significant) of `value` is set; false for a bit outside 0-7.
bool IsBitSet(std::uint8_t value, int bit);

}  // namespace sondrel

// The fixed-width numeric scans of a RAW record's date and time, with the partial-assignment
// rule of the C library's formatted input: fields are assigned left to right and the scan stops
// at the first mismatch, leaving the later targets untouched.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sondrel {

// One numeric field: the widest it may be (sign included) and where it goes.
struct ScanField {
    int width;
    std::int32_t* target;
};

// Scans `text` as "%<w1>d<sep>%<w2>d<sep>..." with the given one-character separators between
// fields (each "%d" skips leading white space and reads an optionally signed decimal of at most
// its width). Returns the number of fields assigned.
int ScanFields(std::string_view text, std::initializer_list<ScanField> fields,
               std::string_view separators);

}  // namespace sondrel

/*
 * Reads fixed-width numbers out of text: ScanFields passes one shared position to ScanNumber,
 * which moves it past each number read, so the next separator must stand exactly where that number
 * ended.
 */
#include "engine/record_scan.h"

namespace sondrel {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "%<width>d" at `pos`; false on a mismatch (no digit within the width).
bool ScanNumber(std::string_view text, std::size_t& pos, int width, std::int32_t& value) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    std::size_t end = pos;
    // The width counts from after the white space and includes the sign: width 2 on " -12" gives
    // -1 and leaves the 2 unread.
    const std::size_t limit = pos + static_cast<std::size_t>(width);
    bool negative = false;
    if (end < text.size() && end < limit && (text[end] == '+' || text[end] == '-')) {
        negative = text[end] == '-';
        ++end;
    }
    std::int64_t number = 0;
    const std::size_t digitsStart = end;
    while (end < text.size() && end < limit && IsDigit(text[end])) {
        number = number * 10 + (text[end] - '0');
        ++end;
    }
    // A lone sign ends here too, with value untouched and pos moved past the white space only.
    if (end == digitsStart) return false;
    value = static_cast<std::int32_t>(negative ? -number : number);
    pos = end;
    return true;
}

}  // namespace

int ScanFields(std::string_view text, std::initializer_list<ScanField> fields,
               std::string_view separators) {
    std::size_t pos = 0;
    int assigned = 0;
    for (const ScanField& field : fields) {
        if (assigned > 0) {
            // The loop stops at the first failure, so assigned is also this field's index: field 1
            // needs separators[0].
            const std::size_t sep = static_cast<std::size_t>(assigned - 1);
            if (sep >= separators.size() || pos >= text.size() || text[pos] != separators[sep]) {
                break;
            }
            ++pos;
        }
        std::int32_t value = 0;
        if (!ScanNumber(text, pos, field.width, value)) break;
        *field.target = value;
        ++assigned;
    }
    return assigned;
}

}  // namespace sondrel

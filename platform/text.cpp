/*
 * Case folding, trimming and comparison of single-byte text, byte by byte and independent of the
 * locale.
 */
#include "platform/text.h"

namespace sondrel::text {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpper(c);
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLower(c);
    return out;
}

// The result is a view into the caller's characters and lives no longer than they do. For " ab "
// first is 1 and the last kept index 2, giving length 2.
std::string_view Trim(std::string_view s, std::string_view blanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// With the sizes equal, the prefix test covers the whole of both.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (prefix.size() > s.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ToUpper(s[i]) != ToUpper(prefix[i])) return false;
    }
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Folded to lower case, as strcasecmp does, so "_" sorts before letters.
        const auto ca = static_cast<unsigned char>(ToLower(a[i]));
        // Compared unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const auto cb = static_cast<unsigned char>(ToLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // One is a prefix of the other: the shorter sorts first, "ab" before "ABC".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

}  // namespace sondrel::text

// Small single-byte text helpers shared by every layer.
//
// Text in Sondrel is single-byte; "ignoring case" means ASCII letters a-z equal A-Z, as the
// list searches and environment names compare them. Bytes outside ASCII compare as they are.
#pragma once

#include <string>
#include <string_view>

namespace sondrel::text {

constexpr char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when `s` begins with `prefix`, letters compared ignoring case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// White space as C's isspace has it in the C locale: blank, tab, line feed, vertical tab, form
// feed and carriage return.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
// Blanks and tabs only, for a line whose other control characters are its own business.
inline constexpr std::string_view kBlanksAndTabs = " \t";

// `s` without the characters of `blanks` at either end.
std::string_view Trim(std::string_view s, std::string_view blanks = kWhiteSpace);

// `s` in single quotes, as messages name a value the user gave ("'COMx' is not a port").
std::string Quoted(std::string_view s);

// Three-way comparison ignoring case (negative, 0, positive), as a sorted list orders items.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace sondrel::text

// Checks of a number an operator typed into a dialog field, before the dialog takes it.
//
// Both routines trim the text, give an empty field (or one holding exactly the default text) the
// default when the field has one in use, refuse text that is not a plain decimal number of their
// kind, enforce inclusive bounds (minimum tested first), and tell the operator what is wrong in a
// "User Input Error" warning box. They return:
//   kEntryAccepted (0)  `text` becomes the trimmed text (or the default text), `result` is written;
//   kEntryEmpty    (1)  empty with no default in use: nothing changes;
//   kEntryRejected (2)  the operator has been told why: nothing changes, so the caller can leave
//                       the operator's text in the field for correction.
//
// Only plain decimal numbers count: "inf", "nan" and hexadecimal spellings are refused as
// unreadable, and an integer beyond the 32-bit range is refused as not an integer rather than
// wrapped or clamped.
//
// Also here: number text in the C locale's form ("." as decimal point) whatever locale the
// process runs under (Qt adopts the operator's locale at start-up), for every routine of the
// module that reads or writes numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sondrel {

constexpr int kEntryAccepted = 0;
constexpr int kEntryEmpty = 1;
constexpr int kEntryRejected = 2;

int ValidateDoubleEntry(std::string& text, std::string name, double minimum, double maximum,
                        double defaultValue, std::string defaultText, double& result,
                        bool useDefault);

int ValidateIntegerEntry(std::string& text, std::string name, std::int32_t minimum,
                         std::int32_t maximum, std::int32_t defaultValue, std::string defaultText,
                         std::int32_t& result, bool useDefault);

// Number text helpers shared by the module's routines.
namespace numtext {

// Blank, tab, line feed, vertical tab, form feed or carriage return: the white space trimmed.
bool IsBlank(char c);

// printf in the C locale's number form.
std::string FormatNumberText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads the longest plain decimal number (optional sign, digits with an optional decimal point,
// optional exponent) at the start of `text`, after white space, as atof does but always with "."
// and without "inf", "nan" or hexadecimal spellings. A value beyond the double's range reads as
// +-HUGE_VAL. Returns how many characters it used, white space included; 0 when there is no
// number, and then `value` is 0.
std::size_t ReadDecimalNumber(std::string_view text, double& value);

}  // namespace numtext

}  // namespace sondrel

#include "routines/numeric_entry.h"

#include <locale.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/text.h"
#include "routines/message_boxes.h"

namespace sondrel {

using numtext::FormatNumberText;
using numtext::ReadDecimalNumber;

namespace {

constexpr const char* kInputErrorCaption = "User Input Error";

// Switches the calling thread to the "C" locale for as long as it lives. uselocale is
// per-thread, so other threads (and the Qt user interface) keep the operator's locale.
class CNumberLocale {
  public:
    CNumberLocale() : previous_(uselocale(CLocale())) {}
    ~CNumberLocale() { uselocale(previous_); }
    CNumberLocale(const CNumberLocale&) = delete;
    CNumberLocale& operator=(const CNumberLocale&) = delete;

  private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "-" or a digit first, digits after it, and a value within 32 bits.
bool ReadInteger(std::string_view s, std::int32_t& value) {
    if (s.empty() || !(s[0] == '-' || IsDigit(s[0]))) return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (!IsDigit(s[i])) return false;
    }
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

int Reject(std::string message) {
    WarningBox(kInputErrorCaption, std::move(message));
    return kEntryRejected;
}

// Steps shared by both routines: trimming and the default. Returns true when the caller is done
// and `code` holds the answer; otherwise `trimmed` holds the text to read.
template <typename T>
bool TakeDefault(std::string& text, const std::string& defaultText, T defaultValue, T& result,
                 bool useDefault, std::string& trimmed, int& code) {
    trimmed = std::string(text::Trim(text));
    if (!trimmed.empty() && trimmed != defaultText) return false;
    if (!useDefault) {
        code = kEntryEmpty;
        return true;
    }
    result = defaultValue;
    text = defaultText;
    code = kEntryAccepted;
    return true;
}

}  // namespace

namespace numtext {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string FormatNumberText(const char* format, ...) {
    CNumberLocale locale;
    va_list args;
    va_start(args, format);
    va_list sizing;
    va_copy(sizing, args);
    int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return out;
}

std::size_t ReadDecimalNumber(std::string_view text, double& value) {
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    auto skipDigits = [&] {
        const std::size_t first = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - first;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits();
    }
    if (digits == 0) return 0;
    // An exponent counts only when it has digits: "1e" is the number 1 followed by "e".
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mantissaEnd = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (skipDigits() == 0) i = mantissaEnd;
    }
    const std::string number(text.substr(start, i - start));
    CNumberLocale locale;
    value = std::strtod(number.c_str(), nullptr);
    return i;
}

}  // namespace numtext

int ValidateDoubleEntry(std::string& text, std::string name, double minimum, double maximum,
                        double defaultValue, std::string defaultText, double& result,
                        bool useDefault) {
    std::string trimmed;
    int code = kEntryAccepted;
    if (TakeDefault(text, defaultText, defaultValue, result, useDefault, trimmed, code)) {
        return code;
    }
    // The whole trimmed text must be one number. An operator typing into a number field means
    // none of "inf", "nan" or "0x1p3"; a value beyond the double's range reads as +-HUGE_VAL
    // and the bounds judge it.
    double number = 0;
    if (ReadDecimalNumber(trimmed, number) != trimmed.size()) {
        return Reject("Unreadable characters in " + name + ".  Digits only, please.");
    }
    if (number < minimum) {
        return Reject(FormatNumberText("Minimum value for %s is %f.", name.c_str(), minimum));
    }
    if (number > maximum) {
        return Reject(FormatNumberText("Maximum value for %s is %f.", name.c_str(), maximum));
    }
    result = number;
    text = trimmed;
    return kEntryAccepted;
}

int ValidateIntegerEntry(std::string& text, std::string name, std::int32_t minimum,
                         std::int32_t maximum, std::int32_t defaultValue, std::string defaultText,
                         std::int32_t& result, bool useDefault) {
    std::string trimmed;
    int code = kEntryAccepted;
    if (TakeDefault(text, defaultText, defaultValue, result, useDefault, trimmed, code)) {
        return code;
    }
    std::int32_t number = 0;
    if (!ReadInteger(trimmed, number)) {
        return Reject("Please enter an integer value for " + name);
    }
    if (number < minimum) {
        return Reject("Minimum value for " + name + " is " + std::to_string(minimum) + ".");
    }
    if (number > maximum) {
        return Reject("Maximum value for " + name + " is " + std::to_string(maximum) + ".");
    }
    result = number;
    text = trimmed;
    return kEntryAccepted;
}

}  // namespace sondrel

// Operator entries through the numeric entry checks, and any text through the decimal number
// reading they share.
//
// Checked against a plain reading of the documented rules: blanks trimmed; an empty text (or
// the default text) takes the default only when one is in use; otherwise the whole trimmed text
// must be a plain decimal number of the kind asked for (an integer within 32 bits; a decimal
// with optional sign, point and exponent, no "inf", "nan" or hexadecimal) and within the bounds.
// A refused entry shows exactly one "User Input Error" box and changes nothing; an accepted
// one shows none.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_check.h"
#include "platform/text.h"
#include "routines/message_box_service.h"
#include "routines/numeric_entry.h"

namespace sondrel::fuzz {
namespace {

std::shared_ptr<ScriptedMessageBoxService>& Boxes() {
    static auto boxes = std::make_shared<ScriptedMessageBoxService>();
    return boxes;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the plain decimal number at the start of `text`: sign, digits with an optional
// point (at least one digit), an exponent only when it has digits.
std::size_t DecimalLength(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0;
    const std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() > 0) return i;
    }
    return end;
}

double LibraryValue(std::string_view number) {
    return std::strtod(std::string(number).c_str(), nullptr);
}

void CheckReadDecimal(const std::string& text) {
    double value = -1;
    const std::size_t used = numtext::ReadDecimalNumber(text, value);
    std::size_t blanks = 0;
    while (blanks < text.size() && numtext::IsBlank(text[blanks])) ++blanks;
    const std::size_t length = DecimalLength(std::string_view(text).substr(blanks));
    FUZZ_CHECK(used == (length == 0 ? 0 : blanks + length));
    FUZZ_CHECK(value == (length == 0 ? 0 : LibraryValue(text.substr(blanks, length))));
}

struct Outcome {
    int code;
    std::string text;
    bool changed;  // the result was written
};

// What the box count and the entry should be after a check, given the expected outcome.
template <typename T>
void CheckOutcome(const Outcome& expected, int code, const std::string& text, T result,
                  T expectedResult, T untouched) {
    FUZZ_CHECK(code == expected.code);
    FUZZ_CHECK(text == expected.text);
    if (expected.changed) {
        FUZZ_CHECK(result == expectedResult);
    } else {
        FUZZ_CHECK(result == untouched);
    }
    const auto shown = Boxes()->Shown();
    FUZZ_CHECK(shown.size() == (code == kEntryRejected ? 1u : 0u));
    if (!shown.empty()) FUZZ_CHECK(shown.front().caption == "User Input Error");
    Boxes()->Clear();
}

void CheckInteger(FuzzedDataProvider& input, const std::string& entry) {
    const auto minimum = input.ConsumeIntegral<std::int32_t>();
    const auto maximum = input.ConsumeIntegral<std::int32_t>();
    const auto defaultValue = input.ConsumeIntegral<std::int32_t>();
    const std::string defaultText = input.ConsumeBool() ? "" : input.ConsumeRandomLengthString(8);
    const bool useDefault = input.ConsumeBool();

    const std::string trimmed(text::Trim(entry));
    Outcome expected{kEntryRejected, entry, false};
    std::int32_t expectedResult = 0;
    if (trimmed.empty() || trimmed == defaultText) {
        expected = useDefault ? Outcome{kEntryAccepted, defaultText, true}
                              : Outcome{kEntryEmpty, entry, false};
        expectedResult = defaultValue;
    } else {
        bool plain = IsDigit(trimmed[0]) || (trimmed[0] == '-' && trimmed.size() > 1);
        for (std::size_t i = 1; i < trimmed.size(); ++i) plain = plain && IsDigit(trimmed[i]);
        errno = 0;
        const long long value = plain ? std::strtoll(trimmed.c_str(), nullptr, 10) : 0;
        if (plain && errno == 0 && value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max() && value >= minimum &&
            value <= maximum) {
            expected = Outcome{kEntryAccepted, trimmed, true};
            expectedResult = static_cast<std::int32_t>(value);
        }
    }
    constexpr std::int32_t kUntouched = -123456789;
    std::string text = entry;
    std::int32_t result = kUntouched;
    const int code = ValidateIntegerEntry(text, "Count", minimum, maximum, defaultValue,
                                          defaultText, result, useDefault);
    CheckOutcome(expected, code, text, result, expectedResult, kUntouched);
}

void CheckDouble(FuzzedDataProvider& input, const std::string& entry) {
    const auto minimum = input.ConsumeFloatingPoint<double>();
    const auto maximum = input.ConsumeFloatingPoint<double>();
    const auto defaultValue = input.ConsumeFloatingPoint<double>();
    const std::string defaultText = input.ConsumeBool() ? "" : input.ConsumeRandomLengthString(8);
    const bool useDefault = input.ConsumeBool();

    const std::string trimmed(text::Trim(entry));
    Outcome expected{kEntryRejected, entry, false};
    double expectedResult = 0;
    if (trimmed.empty() || trimmed == defaultText) {
        expected = useDefault ? Outcome{kEntryAccepted, defaultText, true}
                              : Outcome{kEntryEmpty, entry, false};
        expectedResult = defaultValue;
    } else if (DecimalLength(trimmed) == trimmed.size()) {
        const double value = LibraryValue(trimmed);
        if (!(value < minimum) && !(value > maximum)) {
            expected = Outcome{kEntryAccepted, trimmed, true};
            expectedResult = value;
        }
    }
    constexpr double kUntouched = -123456.789;
    std::string text = entry;
    double result = kUntouched;
    const int code = ValidateDoubleEntry(text, "Depth", minimum, maximum, defaultValue, defaultText,
                                         result, useDefault);
    if (expected.changed && std::isnan(expectedResult)) {
        // A default that is not a number is taken as it is.
        FUZZ_CHECK(std::isnan(result));
        expectedResult = result;
    }
    CheckOutcome(expected, code, text, result, expectedResult, kUntouched);
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sondrel::InstallMessageBoxService(sondrel::fuzz::Boxes());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);
    const bool integer = input.ConsumeBool();
    const std::string entry = input.ConsumeRandomLengthString(48);
    CheckReadDecimal(entry);
    if (integer) {
        CheckInteger(input, entry);
    } else {
        CheckDouble(input, entry);
    }
    return 0;
}

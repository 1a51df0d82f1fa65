#include "routines/latlon.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/text.h"
#include "routines/numeric_entry.h"

namespace sondrel {
namespace {

using numtext::FormatNumberText;
using numtext::IsBlank;

// Where the debug trace goes: the hook SetDebugTraceHook installed (none: standard error in a
// debug build), with the lock that guards it, made on first use.
struct DebugTraceDestination {
    std::mutex lock;
    DebugTraceHook hook;
};

DebugTraceDestination& TraceDestination() {
    static DebugTraceDestination destination;
    return destination;
}

void DebugTrace(const std::string& line) {
    DebugTraceHook hook;
    {
        DebugTraceDestination& destination = TraceDestination();
        std::lock_guard<std::mutex> guard(destination.lock);
        hook = destination.hook;
    }
    if (hook) {
        hook(line);
        return;
    }
#ifndef NDEBUG
    std::fputs(line.c_str(), stderr);
#endif
}

// The C locale, whatever locale the process runs in (Qt adopts the operator's at start-up):
// the stored and typed positions always write their decimal point as ".".
locale_t CNumberLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

// Reads the number at the start of `text` as atof and "%lf" read it: white space first, then
// a decimal or hexadecimal number or an "inf"/"nan" spelling. Returns the characters used,
// white space included; 0 when there is no number, and then `value` is 0.
std::size_t ReadNumber(std::string_view text, double& value) {
    const std::string terminated(text);
    const char* begin = terminated.c_str();
    char* end = nullptr;
    const locale_t c = CNumberLocale();
    value = c != locale_t{} ? ::strtod_l(begin, &end, c) : std::strtod(begin, &end);
    const auto used = static_cast<std::size_t>(end - begin);
    if (used == 0) value = 0;
    return used;
}

bool IsDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// Between two numbers of a degrees-minutes-seconds text: white space, at least one character
// that is neither a digit nor "." (a "-" included, so later numbers are never negative), white
// space. Returns the characters used, 0 when there is no separator.
std::size_t SkipSeparator(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    const std::size_t first = i;
    while (i < s.size() && !IsDigitOrPoint(s[i])) ++i;
    return i == first ? 0 : i;
}

// Degrees and decimal minutes: the two digits before the first "." and all after it are the
// minutes, anything before them the degrees. `own` holds this axis's positive and negative
// letters, `other` the other axis's.
double DecodeDegreesMinutes(std::string text, std::string_view own, std::string_view other,
                            int signWithoutLetter) {
    if (text.empty()) return kInvalidLatLon;
    text = text::Upper(text);
    const std::size_t last = text.size() - 1;
    if (text.find_first_of(other) == last) return kInvalidLatLon;
    int sign = signWithoutLetter;
    const std::size_t letter = text.find_first_of(own);
    if (letter != std::string::npos) {
        if (letter != last) return kInvalidLatLon;
        sign = text[letter] == own[0] ? 1 : -1;
        text.pop_back();
    }
    const std::size_t d = text.find('.');
    if (d == std::string::npos) return kInvalidLatLon;
    const std::string degreesText = d < 2 ? std::string() : text.substr(0, d - 2);
    const std::string minutesText = d < 2 ? text : text.substr(d - 2);
    double degrees = 0;
    double minutes = 0;
    ReadNumber(degreesText, degrees);
    ReadNumber(minutesText, minutes);
    return (degrees + minutes / 60) * sign;
}

// Whole degrees with `degreeDigits` digits, minutes as seven characters with four decimals,
// then the letter. Minutes that would print as 60.0000 are carried into the degrees.
std::string DegreesMinutesText(double x, double limit, int degreeDigits, char positive,
                               char negative) {
    const char letter = x >= 0 ? positive : negative;
    const double a = std::fabs(x);
    if (!(a <= limit)) return std::string();
    double w = std::floor(a);
    std::string minutes = FormatNumberText("%07.4f", (a - w) * 60);
    if (minutes == "60.0000") {
        w += 1;
        minutes = "00.0000";
    }
    return FormatNumberText("%0*.0f", degreeDigits, w) + minutes + letter;
}

std::int32_t Saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

}  // namespace

int Sign(double x) {
    if (x > 0) return 1;
    if (x < 0) return -1;
    return 0;
}

double DmsToDegrees(const std::string& text) {
    double parts[3] = {0, 0, 0};
    std::string_view rest(text.c_str());  // the text ends at its first zero byte
    for (double& part : parts) {
        const std::size_t used = ReadNumber(rest, part);
        if (used == 0) break;
        rest.remove_prefix(used);
        const std::size_t separator = SkipSeparator(rest);
        if (separator == 0) break;
        rest.remove_prefix(separator);
    }
    const double degrees = std::fabs(parts[0]) + parts[1] / 60 + parts[2] / 3600;
    return parts[0] < 0 ? -degrees : degrees;
}

void DegreesToDms(double x, std::int32_t& degrees, std::int32_t& minutes, double& seconds) {
    // Whole numbers held in doubles, so no angle can overflow an integer on the way.
    const double t = std::fabs(x * 3600);
    const double n = std::trunc(t);
    const double m = std::floor(n / 60);
    seconds = t - m * 60;
    minutes = Saturate(std::fmod(m, 60));
    const double d = std::floor(m / 60);
    degrees = Saturate(x < 0 ? -d : d);
}

double DecodeLatitude(std::string text) {
    return DecodeDegreesMinutes(std::move(text), "NS", "EW", 1);
}

double DecodeLongitude(std::string text) {
    return DecodeDegreesMinutes(std::move(text), "EW", "NS", -1);
}

int DecodeLatLon(std::string text, double& value) {
    text = std::string(text::Trim(text));
    if (text.empty()) return kLatLonEmpty;
    double found = DecodeLatitude(text);
    if (found != kInvalidLatLon) {
        value = found;
        return kLatitudeDegMin;
    }
    found = DecodeLongitude(text);
    if (found != kInvalidLatLon) {
        value = found;
        return kLongitudeDegMin;
    }
    // A number at the start, not followed by a comma and then (after white space) anything.
    double number = 0;
    std::string_view rest(text);
    const std::size_t used = ReadNumber(rest, number);
    if (used == 0) return kLatLonUnknown;
    rest.remove_prefix(used);
    if (!rest.empty() && rest.front() == ',') {
        rest.remove_prefix(1);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        if (!rest.empty()) return kLatLonUnknown;
    }
    if (!(number >= -180 && number <= 180)) return kLatLonUnknown;  // not-a-number included
    value = number;
    return kDecimalDegrees;
}

std::string EncodeLatLon(double x, int format) {
    const std::string noText;
    switch (format) {
        case kLatitudeDegMin:
            return DegreesMinutesText(x, 90, 2, 'N', 'S');
        case kLongitudeDegMin:
            return DegreesMinutesText(x, 180, 3, 'E', 'W');
        case 11:
        case 12:
        case 21:
        case 22:
            return noText;
        case kDecimalDegrees:
            if (!(std::fabs(x) <= 180)) return noText;
            return FormatNumberText("%.5f", x);
        default:
            DebugTrace(FormatNumberText("EncodeLatLon(): unknown format = %d\n", format));
            return noText;
    }
}

double ScaledDistance(double x1, double y1, double x2, double y2, double factor) {
    const double dx = x2 - x1;
    const double dy = (y2 - y1) * factor;
    return std::pow(dx * dx + dy * dy, 0.5);
}

DebugTraceHook SetDebugTraceHook(DebugTraceHook hook) {
    DebugTraceDestination& destination = TraceDestination();
    std::lock_guard<std::mutex> guard(destination.lock);
    return std::exchange(destination.hook, std::move(hook));
}

}  // namespace sondrel

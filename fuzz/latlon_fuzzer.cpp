// Position texts through the lat/lon decoders, and numbers through the encoder and back.
//
// Properties: any text decodes to one of the documented forms, a decimal-degree value within
// +-180 degrees; an angle in range encodes to the exact width of its form and decodes back to
// the same form within the last written digit; degrees, minutes and seconds add up to the angle.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_check.h"
#include "routines/latlon.h"

namespace sondrel::fuzz {
namespace {

// Half the last digit of the minutes (four decimals), in degrees, and a little for rounding.
constexpr double kMinutesTolerance = 0.5e-4 / 60 + 1e-9;

void CheckDecode(const std::string& text) {
    constexpr double kUntouched = 12345.678;
    double value = kUntouched;
    const int form = DecodeLatLon(text, value);
    const bool documented = form == kLatLonEmpty || form == kLatLonUnknown ||
                            form == kLatitudeDegMin || form == kLongitudeDegMin ||
                            form == kDecimalDegrees;
    FUZZ_CHECK(documented);
    if (form == kLatLonEmpty || form == kLatLonUnknown) FUZZ_CHECK(value == kUntouched);
    if (form == kDecimalDegrees) FUZZ_CHECK(value >= -180 && value <= 180);
    DecodeLatitude(text);
    DecodeLongitude(text);
    DmsToDegrees(text);
}

void CheckEncode(double x, int format) {
    const std::string text = EncodeLatLon(x, format);
    double value = 0;
    if (format == kLatitudeDegMin || format == kLongitudeDegMin) {
        const double limit = format == kLatitudeDegMin ? 90 : 180;
        if (!(std::fabs(x) <= limit)) {
            FUZZ_CHECK(text.empty());
            return;
        }
        FUZZ_CHECK(text.size() == (format == kLatitudeDegMin ? 10u : 11u));
        FUZZ_CHECK(DecodeLatLon(text, value) == format);
        FUZZ_CHECK(std::fabs(value - x) <= kMinutesTolerance);
    } else if (format == kDecimalDegrees) {
        if (!(std::fabs(x) <= 180)) {
            FUZZ_CHECK(text.empty());
            return;
        }
        // Written with "." whatever the locale, to five decimals.
        char* end = nullptr;
        const double written = std::strtod(text.c_str(), &end);
        FUZZ_CHECK(end == text.c_str() + text.size());
        FUZZ_CHECK(std::fabs(written - x) <= 0.5e-5 + 1e-9);
    } else {
        FUZZ_CHECK(text.empty());
    }
}

void CheckDms(double x) {
    std::int32_t degrees = 0;
    std::int32_t minutes = 0;
    double seconds = 0;
    DegreesToDms(x, degrees, minutes, seconds);
    if (!std::isfinite(x) || std::fabs(x) >= 2e9) return;  // degrees held at the range's ends
    FUZZ_CHECK(minutes >= 0 && minutes < 60);
    FUZZ_CHECK(seconds >= 0 && seconds < 60);
    FUZZ_CHECK(degrees == 0 || (degrees < 0) == (x < 0));
    const double total = std::fabs(static_cast<double>(degrees)) * 3600 + minutes * 60 + seconds;
    FUZZ_CHECK(std::fabs(total - std::fabs(x) * 3600) <= 1e-6 * std::fabs(x) * 3600 + 1e-6);
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The encoder's note of an unknown format is not a finding; keep it off the fuzzer's output.
    sondrel::SetDebugTraceHook([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);
    const double x = input.ConsumeBool() ? input.ConsumeFloatingPointInRange(-200.0, 200.0)
                                         : input.ConsumeFloatingPoint<double>();
    const int format = input.PickValueInArray({1, 2, 99, 11, 12, 21, 22, 0, 3, -1});
    CheckEncode(x, format);
    CheckDms(x);
    sondrel::ScaledDistance(x, input.ConsumeFloatingPoint<double>(),
                            input.ConsumeFloatingPoint<double>(), x,
                            input.ConsumeFloatingPoint<double>());
    CheckDecode(input.ConsumeRemainingBytesAsString());
    return 0;
}

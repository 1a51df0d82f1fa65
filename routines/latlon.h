// Geographic positions between numbers and the texts operators and instruments write.
//
// An angle is a double in decimal degrees, north and east positive. Format numbers, shared by
// EncodeLatLon (the form asked for) and DecodeLatLon (the form found):
//   1   latitude, degrees and decimal minutes    4530.0000N   (10 characters)
//   2   longitude, degrees and decimal minutes   12030.0000W  (11 characters)
//   11, 12, 21, 22  reserved: always the empty text
//   99  decimal degrees, five decimals           -120.50000
// DecodeLatLon also answers kLatLonEmpty (0) for an empty text and kLatLonUnknown (-1) for a
// text in none of the forms.
//
// DecodeLatLon tries the latitude form first, and that form takes any text with a decimal
// point, so a decimal-degree text with a fraction (-120.50000 included) reads as a latitude in
// degrees and minutes. Texts already stored rely on that reading, so it stays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sondrel {

// The single-form decoders' mark of a text not in their form: the largest single-precision
// value held in a double. Callers compare with it for exact equality.
constexpr double kInvalidLatLon = 3.4028234663852886e38;

constexpr int kLatLonEmpty = 0;
constexpr int kLatLonUnknown = -1;
constexpr int kLatitudeDegMin = 1;
constexpr int kLongitudeDegMin = 2;
constexpr int kDecimalDegrees = 99;

// 1 above 0, -1 below, 0 for zero (either sign) and not-a-number.
int Sign(double x);

// "45:30:15", "45d 30m 15s": degrees, minutes, seconds separated by anything but digits, "."
// and white space alone. Numbers not reached count 0; minutes and seconds are always positive,
// and the degrees' sign applies to the whole.
double DmsToDegrees(const std::string& text);

// Whole degrees (negative for negative x, 0 for any |x| below one degree), whole minutes and
// seconds with their fraction. Degrees beyond the 32-bit range are held at its ends.
void DegreesToDms(double x, std::int32_t& degrees, std::int32_t& minutes, double& seconds);

// Degrees and decimal minutes with an optional hemisphere letter at the end (no letter: north,
// respectively west); kInvalidLatLon for a text not in that form.
double DecodeLatitude(std::string text);
double DecodeLongitude(std::string text);

// Finds the form of `text` and, for the forms 1, 2 and 99, writes its value.
int DecodeLatLon(std::string text, double& value);

// The text of `x` in `format`; empty when x is out of range (beyond 90, respectively 180
// degrees, or not a number) or the format is reserved or unknown. Minutes that round to 60 are
// carried into the degrees (45.99999999 -> 4600.0000N).
std::string EncodeLatLon(double x, int format);

// Planar distance from (x1, y1) to (x2, y2), the second coordinates' difference scaled by
// `factor` first.
double ScaledDistance(double x1, double y1, double x2, double y2, double factor);

// Where the module's debug trace goes (EncodeLatLon's note of an unknown format). By default
// debug builds write it to standard error and release builds drop it; the operator never sees
// it. An empty function restores the default. Returns the hook it replaces.
using DebugTraceHook = std::function<void(const std::string&)>;
DebugTraceHook SetDebugTraceHook(DebugTraceHook hook);

}  // namespace sondrel

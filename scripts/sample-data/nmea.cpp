/*
 * Formats each sentence's fields into a body, then frames it with "$", checksum and line end in
 * NmeaSentence. Printf does the number formatting throughout, and Angle and TimeOfDay supply the
 * fields that the two GPS sentences share. No state is kept between calls, and values are not
 * checked against a range.
 */
#include "scripts/sample-data/nmea.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace sondrel::sample {

namespace {

// "ddmm.mmmm,N" or "dddmm.mmmm,E" as NMEA writes angles.
std::string Angle(double degrees, int degreeDigits, char positive, char negative) {
    const char hemisphere = degrees < 0 ? negative : positive;
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    double minutes = (magnitude - whole) * 60.0;
    // Rounding the minutes to four places may carry into the next degree.
    if (std::lround(minutes * 10000.0) >= 600000) {
        // 59.99996 minutes would print as 60.0000, so 47 degrees 59.99996 minutes becomes
        // 4800.0000 instead.
        ++whole;
        minutes = 0;
    }
    // The width of 7 zero-fills the minutes: 11.5 degrees with three degree digits gives
    // 01130.0000,E.
    return Printf("%0*d%07.4f,%c", degreeDigits, whole, minutes, hemisphere);
}

std::string TimeOfDay(const UtcTime& time) {
    return Printf("%02d%02d%02d.%02d", time.hour, time.minute, time.second, time.millisecond / 10);
}

}  // namespace

std::string Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is for the terminating null, which lands on the string's own terminator. A
    // formatting error gives a negative length and so an empty string.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

unsigned NmeaChecksum(std::string_view body) {
    unsigned sum = 0;
    // Without the cast, a byte above 0x7F could sign-extend and set bits beyond the two hex
    // digits.
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    return sum;
}

std::string NmeaSentence(std::string_view body) {
    return "$" + std::string(body) + Printf("*%02X\r\n", NmeaChecksum(body));
}

std::string Gga(const UtcTime& time, const Position& position, int satellites, double hdop) {
    const std::string quality = Printf("1,%02d,%.1f,18.4,M,46.9,M,,", satellites, hdop);
    return NmeaSentence("GPGGA," + TimeOfDay(time) + "," + Angle(position.latitude, 2, 'N', 'S') +
                        "," + Angle(position.longitude, 3, 'E', 'W') + "," + quality);
}

std::string Rmc(const UtcTime& time, const Position& position, double knots, double course) {
    const std::string date = Printf("%02d%02d%02d", time.day, time.month, time.year % 100);
    return NmeaSentence("GPRMC," + TimeOfDay(time) + ",A," + Angle(position.latitude, 2, 'N', 'S') +
                        "," + Angle(position.longitude, 3, 'E', 'W') + "," +
                        Printf("%.1f,%.1f,", knots, course) + date + ",1.2,W,A");
}

std::string Hdt(double heading) {
    return NmeaSentence(Printf("HEHDT,%.1f,T", heading));
}

std::string Dpt(double metres, double offset) {
    return NmeaSentence(Printf("SDDPT,%.1f,%.1f", metres, offset));
}

std::string Dbt(double metres) {
    // A foot is 0.3048 m and a fathom 1.8288 m, so 18.288 m gives 60.0 feet and 10.0 fathoms.
    return NmeaSentence(
        Printf("SDDBT,%.1f,f,%.1f,M,%.1f,F", metres / 0.3048, metres, metres / 1.8288));
}

}  // namespace sondrel::sample

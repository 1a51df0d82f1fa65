// NMEA 0183 sentences as a ship's instruments send them: "$" + talker and sentence type + fields,
// then "*" and the checksum (two upper-case hex digits of the XOR of every byte between "$" and
// "*"), ending with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace sondrel::sample {

// printf into a string of whatever length the text needs.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The XOR of the bytes of `body` (the text between "$" and "*").
unsigned NmeaChecksum(std::string_view body);

// "$" + body + "*" + checksum + CR LF.
std::string NmeaSentence(std::string_view body);

// Time of day and date as the sentences carry them.
struct UtcTime {
    int year, month, day;
    int hour, minute, second, millisecond;
};

struct Position {
    double latitude;   // degrees, north positive
    double longitude;  // degrees, east positive
};

// $GPGGA: fix quality 1 (GPS), satellites in use, HDOP, antenna altitude and geoid separation.
std::string Gga(const UtcTime& time, const Position& position, int satellites, double hdop);
// $GPRMC: status A, speed over ground (knots), course over ground (degrees true), date,
// magnetic variation, mode A (autonomous).
std::string Rmc(const UtcTime& time, const Position& position, double knots, double course);
// $HEHDT: heading, degrees true, from the gyro compass.
std::string Hdt(double heading);
// $SDDPT: depth below the transducer in metres and the transducer offset.
std::string Dpt(double metres, double offset);
// $SDDBT: depth below the transducer in feet, metres and fathoms.
std::string Dbt(double metres);

}  // namespace sondrel::sample

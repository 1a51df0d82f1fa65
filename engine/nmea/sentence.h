// NMEA 0183 sentences as records carry them: recognition and checksums.
//
// A record is taken for a sentence when, less its line end (the trailing CR and LF characters,
// whatever they are, kept as recorded), it begins with "$" or "!", goes on with an address field
// of upper-case letters and digits ended by ",", "*" or the end, holds only printable ASCII after
// that, and either has no "*" at all or ends in "*" and two hexadecimal digits. The checksum is
// the exclusive or of every character between the start character and the "*".
//
// A sentence whose "*" is not followed by exactly two hexadecimal digits and its end, or whose
// digits do not match, is "bad": still a sentence (its address names it), but nothing here
// rewrites it. Anything else is no sentence and goes on unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sondrel::nmea {

enum class Checksum {
    kAbsent,   // no "*": taken as it stands
    kMatches,  // "*hh", the digits match
    kBad,      // a "*" with digits that do not match, or not two hexadecimal digits
};

// A sentence found in a record; every view points into the record.
struct Sentence {
    char start = '$';
    std::string_view address;  // "GPGGA", "AIVDM", "PGRME"
    // From the first field after the address up to (not with) the "*" or the end; empty for a
    // sentence of the address alone. Begins with "," when not empty.
    std::string_view fields;
    Checksum checksum = Checksum::kAbsent;
    std::string_view lineEnd;  // as recorded: "\r\n", "\n", "" ...
};

// The sentence `record` holds, or none when it is not one.
std::optional<Sentence> ReadSentence(std::string_view record);

// The exclusive or of every byte of `text`.
std::uint8_t ChecksumOf(std::string_view text);

// The two upper-case hexadecimal digits of `checksum`, as NMEA writes them.
std::string ChecksumDigits(std::uint8_t checksum);

// The sentence's formatter ("GGA" of "GPGGA"): the last three characters of a five-character
// address that is not proprietary (begins with "P"); none for any other address.
std::optional<std::string_view> Formatter(std::string_view address);

}  // namespace sondrel::nmea

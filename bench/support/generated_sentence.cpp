/*
 * Frames a body as an NMEA sentence; the checksum covers the body alone, without "$" and "*".
 */
#include "bench/support/generated_sentence.h"

#include "engine/nmea/sentence.h"

namespace sondrel::bench {

std::string Sentence(std::string_view body) {
    return "$" + std::string(body) + "*" + nmea::ChecksumDigits(nmea::ChecksumOf(body));
}

}  // namespace sondrel::bench

// What a run does to the NMEA sentences it plays: re-times them or not, and which pass.
#pragma once

#include "engine/nmea/sentence_filter.h"

namespace sondrel::nmea {

struct NmeaOptions {
    bool retime = false;  // the sentences read as the moment they leave (engine/nmea/retimer.h)
    SentenceFilter filter;
    // A record that begins with an NMEA 4.10 tag block ("\\s:RX1,c:1639526400*5B\\") goes
    // without it; by default it goes as recorded. Either way the filter, the checksum check and
    // re-timing read the sentence after the block.
    bool stripTags = false;

    friend bool operator==(const NmeaOptions&, const NmeaOptions&) = default;
};

}  // namespace sondrel::nmea

// What a run does to the NMEA sentences it plays: re-times them or not, and which pass.
#pragma once

#include "engine/nmea/sentence_filter.h"

namespace sondrel::nmea {

struct NmeaOptions {
    bool retime = false;  // the sentences read as the moment they leave (engine/nmea/retimer.h)
    SentenceFilter filter;

    friend bool operator==(const NmeaOptions&, const NmeaOptions&) = default;
};

}  // namespace sondrel::nmea

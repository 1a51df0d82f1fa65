// The sentence list of a run's filter as an operator types it and as a batch line carries it.
//
// The list itself is read by nmea::SentenceFilter::FromList (engine/nmea/sentence_filter.h):
// formatters and addresses, separated by commas, letter case aside. Here an entry left blank
// means no filter at all, so a dialog whose field is empty plays every record, as it always has;
// and a filter is written back as its names, upper-case, joined by commas ("GGA,RMC"), which
// is one word to a shell and reads back as the same filter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/nmea/sentence_filter.h"

namespace sondrel {

// sondrel-play and a batch line refuse the two filters together with this sentence.
inline constexpr std::string_view kOnlyAndDropText =
    "--only and --drop cannot be given together (--only names what is sent, --drop what is not)";

struct SentenceListRead {
    std::optional<nmea::SentenceFilter> filter;  // none: refused
    std::string error;                           // when refused: a sentence naming the entry
};

// The filter of `entry` for `mode` (kOnly or kDrop): every record passes (Mode::kAll) when the
// entry is blank; refused, naming the bad name, when FromList refuses the list.
SentenceListRead ReadSentenceList(nmea::SentenceFilter::Mode mode, std::string_view entry);

// The refusal of a list, from FromList's `fault` (which quotes the name at fault).
std::string InvalidSentenceListText(std::string_view fault);

// The filter's names as one list, "GGA,RMC"; empty for a filter that passes everything.
std::string FormatSentenceList(const nmea::SentenceFilter& filter);

}  // namespace sondrel

/*
 * Converts between a typed sentence list and a filter, leaving the list's syntax to FromList and
 * wrapping its fault in a full sentence.
 */
#include "session/sentence_list.h"

#include "platform/text.h"

namespace sondrel {

SentenceListRead ReadSentenceList(nmea::SentenceFilter::Mode mode, std::string_view entry) {
    SentenceListRead read;
    // A blank entry drops the mode too, so a blank kOnly list does not end up as a filter that
    // passes nothing.
    if (text::Trim(entry, text::kBlanksAndTabs).empty()) {
        read.filter = nmea::SentenceFilter();
        return read;
    }
    std::string fault;
    read.filter = nmea::SentenceFilter::FromList(mode, entry, fault);
    if (!read.filter) read.error = InvalidSentenceListText(fault);
    return read;
}

std::string InvalidSentenceListText(std::string_view fault) {
    return "Invalid sentence list: " + std::string(fault) + ".";
}

std::string FormatSentenceList(const nmea::SentenceFilter& filter) {
    if (filter.Filters() == nmea::SentenceFilter::Mode::kAll) return {};
    std::string list;
    for (const std::string& name : filter.Names()) list += (list.empty() ? "" : ",") + name;
    return list;
}

}  // namespace sondrel

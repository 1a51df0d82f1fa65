/*
 * Builds the notice from a joined list of names and an outcome worded for one category or for
 * several.
 */
#include "session/start_notice.h"

#include "session/playback_switches.h"

namespace sondrel {

std::string StartNotReachedText(const std::vector<std::string>& categories,
                                std::int64_t startAtMs) {
    std::string names;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // Of three names, the second follows ", " and the third, where i + 1 is 3, follows " or ";
        // two names get only " or ".
        if (i > 0) names += i + 1 == categories.size() ? " or " : ", ";
        names += categories[i];
    }
    const std::string outcome = categories.size() == 1
                                    ? categories.front() + " plays from its beginning."
                                    : "they play from their beginning.";
    return "Start at " + FormatTimeOfDay(startAtMs) + ": no recording of " + names +
           " reaches it; " + outcome;
}

}  // namespace sondrel

/*
 * Turns a selection into the text of its first problem; with nothing selected at all, only the
 * missing time stamp is reported.
 */
#include "session/selection_check.h"

#include "session/message_texts.h"

namespace sondrel {

std::optional<std::string> SelectionProblem(const std::string& timeStamp, int selectedCategories) {
    if (timeStamp.empty()) return kSelectTimeStampText;
    if (selectedCategories == 0) return kSelectRawFileText;
    if (selectedCategories > kMaxSimulationFiles) return kTooManyRawFilesText;
    return std::nullopt;
}

}  // namespace sondrel

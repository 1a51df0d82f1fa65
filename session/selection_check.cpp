#include "session/selection_check.h"

#include "session/message_texts.h"

namespace sondrel {

std::optional<std::string> SelectionProblem(const std::string& timeStamp, int selectedCategories) {
    if (timeStamp.empty()) return g_strSelectTimeStamp;
    if (selectedCategories == 0) return g_strSelectRawFile;
    if (selectedCategories > kMaxSimulationFiles) return g_strTooManyRawFiles;
    return std::nullopt;
}

}  // namespace sondrel

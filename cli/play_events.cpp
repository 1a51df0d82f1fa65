#include "cli/play_events.h"

#include "session/message_texts.h"

namespace sondrel::play {

void PlayEvents::FileProblemFound(FileProblem problem, const std::string& fileName) {
    fileProblems_.fetch_add(1);
    messages_.Post(std::string(kProgramName) + ": " + fileName + ": " +
                   (problem == FileProblem::kEmpty
                        ? "empty file, nothing to play"
                        : "cannot be opened (missing, unreadable or not a regular file)"));
}

void PlayEvents::BadChecksumFound(const std::string& fileName, std::string_view record) {
    messages_.Post(std::string(kProgramName) + ": " + BadChecksumText(fileName, record));
}

}  // namespace sondrel::play

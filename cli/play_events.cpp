#include "cli/play_events.h"

#include "session/start_notice.h"

namespace sondrel::play {

void PlayEvents::FileProblemFound(FileProblem problem, const std::string& fileName) {
    fileProblems_.fetch_add(1);
    messages_.Post(std::string(kProgramName) + ": " + fileName + ": " +
                   (problem == FileProblem::kEmpty
                        ? "empty file, nothing to play"
                        : "cannot be opened (missing, unreadable or not a regular file)"));
}

void PlayEvents::BadChecksumFound(const std::string& fileName, std::string_view record) {
    // A sentence is printable ASCII; its line end is left off.
    const std::string_view sentence = record.substr(0, record.find_first_of("\r\n"));
    messages_.Post(std::string(kProgramName) + ": " + fileName +
                   ": checksum does not match, sent as recorded (later ones are counted): " +
                   std::string(sentence));
}

void PlayEvents::StartTimeNotReached(const std::string& category, std::int64_t startAtMs) {
    messages_.Post(std::string(kProgramName) + ": " + StartNotReachedText({category}, startAtMs));
}

}  // namespace sondrel::play

/*
 * Turns what a playback session reports into lines for the user: each handler here builds one
 * text, headed by the program's name, and posts it to the message queue. Only a file problem
 * leaves a trace beyond its line, a counter that AnyFileProblem() reads.
 */
#include "cli/play_events.h"

#include "session/message_texts.h"
#include "session/start_notice.h"

namespace sondrel::play {

void PlayEvents::FileProblemFound(FileProblem problem, const std::string& fileName) {
    // Atomic, so a thread that reports a problem and one that asks for the result need no lock
    // between them.
    fileProblems_.fetch_add(1);
    messages_.Post(std::string(kProgramName) + ": " + fileName + ": " +
                   (problem == FileProblem::kEmpty
                        ? "empty file, nothing to play"
                        : "cannot be opened (missing, unreadable or not a regular file)"));
}

void PlayEvents::BadChecksumFound(const std::string& fileName, std::string_view record) {
    messages_.Post(std::string(kProgramName) + ": " + BadChecksumText(fileName, record));
}

void PlayEvents::LineNotOfFormFound(const std::string& fileName, std::string_view form,
                                    std::uint64_t line) {
    // The number follows the name after a colon, as in "a.log:12"; the total is told separately,
    // through LinesNotOfFormCounted.
    messages_.Post(std::string(kProgramName) + ": " + fileName + ":" + std::to_string(line) +
                   ": not a line of the " + std::string(form) +
                   " form, sent with the time of the lines around it (all are counted when "
                   "the file has been read)");
}

void PlayEvents::LinesNotOfFormCounted(const std::string& fileName, std::string_view form,
                                       std::uint64_t count, std::uint64_t firstLine) {
    messages_.Post(std::string(kProgramName) + ": " + fileName + ": " + std::to_string(count) +
                   (count == 1 ? " line" : " lines") + " not of the " + std::string(form) +
                   " form, the first at line " + std::to_string(firstLine));
}

void PlayEvents::StartTimeNotReached(const std::string& category, std::int64_t startAtMs) {
    messages_.Post(std::string(kProgramName) + ": " + StartNotReachedText({category}, startAtMs));
}

}  // namespace sondrel::play

/*
 * Builds the operator texts that carry a port name, file name or record.
 */
#include "session/message_texts.h"

namespace sondrel {

std::string PortOpenFailureText(const std::string& portName) {
    return "Error open the serial port." + portName;
}

// Any problem other than kEmpty gets the cannot-open text.
std::string FileProblemText(FileProblem problem, const std::string& fileName) {
    return problem == FileProblem::kEmpty ? "ERROR! File " + fileName + " is empty!"
                                          : "Cannot open this file " + fileName;
}

// A record without a line end is shown whole: find_first_of gives npos, which substr takes as "to
// the end".
std::string BadChecksumText(const std::string& fileName, std::string_view record) {
    // A sentence is printable ASCII; its line end is left off.
    const std::string_view sentence = record.substr(0, record.find_first_of("\r\n"));
    return fileName + ": checksum does not match, sent as recorded (later ones are counted): " +
           std::string(sentence);
}

}  // namespace sondrel

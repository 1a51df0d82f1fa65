#include "session/message_texts.h"

namespace sondrel {

std::string PortOpenFailureText(const std::string& portName) {
    return "Error open the serial port." + portName;
}

std::string FileProblemText(FileProblem problem, const std::string& fileName) {
    return problem == FileProblem::kEmpty ? "ERROR! File " + fileName + " is empty!"
                                          : "Cannot open this file " + fileName;
}

}  // namespace sondrel

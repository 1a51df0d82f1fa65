#include "session/message_texts.h"

namespace sondrel {

std::string PortOpenFailureText(const std::string& portName) {
    return "Error open the serial port." + portName;
}

}  // namespace sondrel

// The operator texts the main dialog's handlers share, and the caption of the dialog's boxes.
//
// "\r\n" is a line break in a box; the texts are kept exactly as operators and their scripts
// know them.
#pragma once

#include <string>
#include <string_view>

#include "engine/playback_events.h"

namespace sondrel {

// The application's name: the executable's file name, the caption of the dialog's boxes.
inline const std::string kApplicationName = "Sondrel";

inline const std::string kSelectTimeStampText =
    "You must select one timestamp from list for simulation.\r\nClick OK to continue.";
inline const std::string kSelectRawFileText =
    "You must select at least one RAW file for simulation.\r\nClick OK to continue.";
inline const std::string kTooManyRawFilesText =
    "You may select up to 5 RAW files for simulation.\r\nClick OK to continue.";
inline const std::string kNoDataRootText = "Error Finding the ZYLShip name in ZYL40.CFG file";
inline const std::string kNoSerialPortSettingText =
    "Cannot find the serial port setting.  Please check the batch file format.";
inline const std::string kInvalidPollIntervalText =
    "Invalid Poll Interval Entry.\r\nClick OK to continue with preset poll interval.\r\nClick "
    "Cancel to edit manual poll interval entry.";

// The text shown when the port cannot be opened: no blank before the port name.
std::string PortOpenFailureText(const std::string& portName);

// The text of a worker's box about a file it cannot play (`fileName` as the file index holds it).
std::string FileProblemText(FileProblem problem, const std::string& fileName);

// The line that names a feed's first sentence whose checksum does not match, without the
// program's name: "<file>: checksum does not match, sent as recorded (later ones are counted):
// <sentence>", the record shown without its line end.
std::string BadChecksumText(const std::string& fileName, std::string_view record);

}  // namespace sondrel

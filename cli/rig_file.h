// A rig file: sondrel-play's options kept in a file, so that a rig is one file a service starts
// (`sondrel-play --rig /etc/sondrel/bridge.rig`).
//
// One option a line, written as on the command line: `--to GPS=/dev/ttyUSB0`, `--speed=2`,
// `--once`; the value is the rest of the line after the first blank (or "="), blanks around it
// dropped, so a path may hold blanks and needs no quotes. A line that does not begin with "-" is
// an operand (the launch argument or a RAW file). Blank lines are skipped; a line whose first
// character that is no blank is "#" is a comment ("#" elsewhere is part of a value).
#pragma once

#include <string>
#include <vector>

namespace sondrel::play {

struct RigLine {
    int number = 0;                  // from 1
    std::vector<std::string> words;  // the option and its value, or one operand
};

struct RigRead {
    std::vector<RigLine> lines;
    std::string error;  // empty, or "FILE: cause"
};

// Reads the file; the lines' options are checked by the caller, which knows them.
RigRead ReadRigFile(const std::string& path);

// The words of one line of a rig file (none for a blank or comment line).
std::vector<std::string> RigLineWords(const std::string& line);

}  // namespace sondrel::play

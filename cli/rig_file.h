// A rig file: a tool's options kept in a file, so that a rig is one file a service starts
// (`sondrel-play --rig /etc/sondrel/bridge.rig`, `sondrel-record --rig /etc/sondrel/gyro.rig`).
//
// One option a line, written as on the command line: `--to GPS=/dev/ttyUSB0`, `--speed=2`,
// `--once`. In both forms the value is the rest of the line after the option's name and the
// blanks, "=" or both that follow it (`--speed 2`, `--speed=2`, `--speed = 2`), blanks around it
// dropped, so a path or a list may hold blanks and needs no
// quotes (`--to=/srv/ship data/gps.out`, `--only=GGA, RMC`). A line that does not begin with "-"
// is an operand (the launch argument or a RAW file). Blank lines are skipped; a line whose first
// character that is no blank is "#" is a comment ("#" elsewhere is part of a value). Lines end
// with LF or CR LF; a UTF-8 byte order mark at the start is skipped.
//
// The file is read as a service reads its configuration: it must be a regular file (a FIFO, a
// device or a directory is refused without being read, and never waited on) of at most
// kRigFileMaxBytes; a line holding a zero byte is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::play {

inline constexpr std::size_t kRigFileMaxBytes = std::size_t{1} << 20;

struct RigLine {
    int number = 0;                  // from 1
    std::vector<std::string> words;  // "--name=value", "--name" alone, or one operand
};

struct RigRead {
    std::vector<RigLine> lines;
    std::string error;  // empty, or "FILE: cause" / "FILE:LINE: cause"
};

// Reads the file; the lines' options are checked by the caller, which knows them.
RigRead ReadRigFile(const std::string& path);

// The lines of a rig file's text (`path` only names it in faults).
RigRead ReadRigText(std::string_view text, const std::string& path);

// The words of one line of a rig file (none for a blank or comment line).
std::vector<std::string> RigLineWords(std::string_view line);

}  // namespace sondrel::play

// What a terminal line carries, read from its open descriptor: whether it is a serial line with
// a wire behind it, and how many bytes a second its settings put on that wire.
//
// A pseudo-terminal (socat's links, a terminal emulator, openpty) is a terminal too, and takes
// whatever baud rate it is set to, but it moves bytes as fast as the other end reads them: its
// rate says nothing about what it carries. It is told by its device number, which the kernel's
// list of devices (Documentation/admin-guide/devices.txt) fixes for every pseudo-terminal:
// major 2 and 3 (the old BSD masters and slaves), 128-135 and 136-143 (Unix98 masters and
// slaves), and 5:2 (/dev/ptmx, whose open descriptor is a master). Every other terminal counts as
// a serial line. (TIOCGSERIAL is no better test: older kernels answer it only for the USB
// adapters whose driver fills it in, and an unanswered one would hide a real line's limit.)
#pragma once

#include <termios.h>

#include <optional>

namespace sondrel {

// Whether the character device `major`:`minor` is a pseudo-terminal (either end).
bool IsPseudoTerminalDevice(unsigned major, unsigned minor);

// Whether `fd` is a terminal that is not a pseudo-terminal.
bool IsSerialLine(int fd);

// Bits per second of a termios speed (B9600 -> 9600); none for B0 or an unknown value.
std::optional<int> SpeedBaud(speed_t speed);

// The bytes a second the output side of `settings` carries: its baud rate over the bits each
// character takes on the wire (a start bit, the data bits, a parity bit when enabled, one or two
// stop bits). None when the rate is unknown or zero.
std::optional<double> CharactersPerSecond(const termios& settings);

// CharactersPerSecond of the line `fd` as it is set now (tcgetattr, cfgetospeed); none when it is
// no serial line (IsSerialLine) or its settings cannot be read.
std::optional<double> SerialLineCapacity(int fd);

}  // namespace sondrel

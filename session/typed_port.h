// A port typed into the dialog's port box instead of picked from its list.
//
// The text names the line of that one Start, in the forms a port's setting or sondrel-play's
// --to take:
//   COMn                      any n from 1 on, led where its SONDREL_COMn setting says, else to
//                             /dev/ttyS<n-1> (session/site_settings.h)
//   /dev/ttyUSB0              a device path: absolute, opened as a serial line just as written
//                             (no shell, no ~ or $ expansion)
//   udp://HOST:PORT, tcp://HOST:PORT, tcp-listen://[HOST]:PORT
//                             a network output (engine/outputs/output_address.h)
// Blanks around the text are dropped. Anything else, standard output's "-" included (the dialog
// plays to a line), is refused with a sentence that names the text and says why. A device path
// that is there goes through the check a line's open makes first (platform/serial_line.h: a
// terminal, found without opening it), so "/dev/watchdog" is refused here and never opened;
// whether the line opens is Start's to find out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace sondrel {

// The output the typed text names, as the plan takes it ("COM61", "/dev/pts/3",
// "udp://127.0.0.1:10110"); else the refusal: "'COMx' is not a port: ...".
Outcome<std::string> ReadTypedPort(std::string_view typed);

// The port a batch file can keep for the typed text: a port of the list (COM1 .. COM60), written
// as the list writes it, since the batch file is named after it and a replay selects it by its
// number. None for anything else, which a save refuses with SavedPortRefusalText.
std::optional<std::string> SavablePort(std::string_view typed);
std::string SavedPortRefusalText(std::string_view typed);

}  // namespace sondrel

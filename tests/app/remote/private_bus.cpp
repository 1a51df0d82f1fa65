/*
 * Runs a dbus-daemon on a socket in its own directory and takes the address from standard error,
 * where --print-address=2 sends it.
 */
#include "tests/app/remote/private_bus.h"

#include <stdexcept>

#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {

PrivateBus::PrivateBus()
    : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=2",
               "--address=unix:path=" + (dir_.Path() / "bus").string()},
              {}, dir_.Path().string()) {
    // The address is printed once the daemon listens.
    const bool told =
        WaitUntil([&] { return daemon_.Errors().find('\n') != std::string::npos; }, kDeadline);
    const std::string& text = daemon_.Errors();
    // Searching back from position 0 matches only a prefix, so other output ahead of the address
    // throws too.
    if (!told || text.rfind("unix:", 0) != 0) {
        throw std::runtime_error("dbus-daemon did not start: " + text);
    }
    address_ = text.substr(0, text.find('\n'));
}

}  // namespace sondrel::test

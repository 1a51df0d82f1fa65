// A D-Bus bus of the test's own: dbus-daemon with the session bus configuration, listening in a
// directory of the test's, so no test ever talks to the machine's session bus and players of
// suites running side by side never meet.
#pragma once

#include <map>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

class PrivateBus {
  public:
    // Starts the daemon and waits until it tells its address; throws when it does not.
    PrivateBus();

    const std::string& Address() const { return address_; }
    // DBUS_SESSION_BUS_ADDRESS for a program that is to use this bus as its session bus.
    std::map<std::string, std::string> Environment() const {
        return {{"DBUS_SESSION_BUS_ADDRESS", address_}};
    }

  private:
    TempDir dir_;
    ChildProcess daemon_;
    std::string address_;
};

}  // namespace sondrel::test

// The real D-Bus clients a rig uses, run as processes against one bus: playerctl, and
// dbus-send for what playerctl has no verb for (the rate, Quit).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/app/remote/private_bus.h"

namespace sondrel::test {

class BusClient {
  public:
    explicit BusClient(const PrivateBus& bus) : environment_(bus.Environment()) {}

    // Runs `playerctl arguments...`; what it wrote (standard output and error) without the
    // last line end.
    std::string Playerctl(const std::vector<std::string>& arguments) const;
    // Waits until `playerctl -p <player> status` says `status` ("Playing", "Paused", "Stopped").
    bool WaitForStatus(const std::string& player, const std::string& status) const;

    // dbus-send --session --print-reply --dest=<destination> /org/mpris/MediaPlayer2 ...; what
    // it wrote, and whether it succeeded.
    bool Send(const std::string& destination, const std::vector<std::string>& arguments,
              std::string* output = nullptr) const;
    // Sets the player's Rate as a client without a rate verb does.
    bool SetRate(const std::string& destination, const std::string& rate) const;

    const std::map<std::string, std::string>& Environment() const { return environment_; }

  private:
    std::map<std::string, std::string> environment_;
};

// The bus name of the Sondrel process `pid`, and the name playerctl knows it by.
std::string SondrelService(int pid);
std::string SondrelPlayer(int pid);

}  // namespace sondrel::test

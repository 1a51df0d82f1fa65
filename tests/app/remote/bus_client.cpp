/*
 * Runs playerctl and dbus-send as child processes with the bus's environment and turns their
 * output and exit status into results. Playerctl and Send build an argument list and pass it
 * through Run, which waits for the process; WaitForStatus and SetRate build on those two.
 */
#include "tests/app/remote/bus_client.h"

#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

// Runs `argv` with its standard output joined to its standard error (which ChildProcess
// collects); the exit status (none: it did not end in time) and what it wrote.
std::optional<int> Run(std::vector<std::string> argv,
                       const std::map<std::string, std::string>& environment, std::string& text) {
    // The shell takes the program name as $0 and the rest as "$@", so arguments with spaces stay
    // whole. exec replaces the shell, so the exit status is the client's own.
    argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 1>&2"});
    ChildProcess child(argv, environment, "/");
    const std::optional<int> status = child.WaitForExit(kDeadline);
    text = child.Errors();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return status;
}

}  // namespace

std::string BusClient::Playerctl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"playerctl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string text;
    // The status is dropped here: a failed call shows only in its text.
    Run(argv, environment_, text);
    return text;
}

bool BusClient::WaitForStatus(const std::string& player, const std::string& status) const {
    return WaitUntil([&] { return Playerctl({"-p", player, "status"}) == status; }, kDeadline);
}

bool BusClient::Send(const std::string& destination, const std::vector<std::string>& arguments,
                     std::string* output) const {
    std::vector<std::string> argv{"dbus-send", "--session", "--print-reply",
                                  "--dest=" + destination, "/org/mpris/MediaPlayer2"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string text;
    const std::optional<int> status = Run(argv, environment_, text);
    if (output != nullptr) *output = text;
    // A client that ran out of time has no status, which compares unequal to 0 and so counts as
    // failure.
    return status == 0;
}

bool BusClient::SetRate(const std::string& destination, const std::string& rate) const {
    return Send(destination,
                {"org.freedesktop.DBus.Properties.Set", "string:org.mpris.MediaPlayer2.Player",
                 "string:Rate", "variant:double:" + rate});
}

std::string SondrelService(int pid) {
    // For pid 42: org.mpris.MediaPlayer2.sondrel.instance42.
    return "org.mpris.MediaPlayer2." + SondrelPlayer(pid);
}

std::string SondrelPlayer(int pid) {
    return "sondrel.instance" + std::to_string(pid);
}

}  // namespace sondrel::test

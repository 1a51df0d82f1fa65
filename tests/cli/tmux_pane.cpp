/*
 * Drives a tmux server through the tmux command line, with one client process per request. The
 * constructor creates the session and asks for its terminal device; SendKeys and Screen then
 * address that session by name, and the destructor ends the server. These requests go through
 * Tmux, which puts the server's socket in front of the arguments, and on to Output, which spawns
 * the process and collects what it prints. The socket path keeps panes in different directories
 * apart, although their session name is the same.
 */
#include "tests/cli/tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "platform/unique_fd.h"

extern char** environ;

namespace sondrel::test {
namespace {

constexpr const char* kSession = "play";

// Runs `argv` to its end; its standard output and error together, and whether it exited with 0.
std::string Output(const std::vector<std::string>& argv, bool& ok) {
    ok = false;
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return "pipe failed";
    UniqueFd reading(pipe[0]);
    UniqueFd writing(pipe[1]);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writing.Get(), 1);
    ::posix_spawn_file_actions_adddup2(&actions, writing.Get(), 2);
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read would not
    // return 0 after the child ends, and the loop would wait for ever.
    writing.Reset();
    if (spawned != 0) return argv[0] + ": cannot be started";
    std::string out;
    std::array<char, 4096> buffer{};
    // A read interrupted by a signal (n < 0 with EINTR) is tried again; another error ends the
    // loop with the text collected so far.
    for (ssize_t n; (n = ::read(reading.Get(), buffer.data(), buffer.size())) != 0;) {
        if (n > 0) out.append(buffer.data(), static_cast<std::size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

}  // namespace

TmuxPane::TmuxPane(const std::filesystem::path& directory, const std::filesystem::path& script)
    : socket_(directory / "tmux.socket") {
    bool ok = false;
    // No configuration file: the pane is tmux's plain default, whatever the user's set up.
    const std::string started = Tmux(
        {"new-session", "-d", "-s", kSession, "-x", "120", "-y", "30", "sh " + script.string()},
        &ok);
    if (!ok) throw std::runtime_error("tmux: " + started);
    device_ = Tmux({"display-message", "-p", "-t", kSession, "#{pane_tty}"});
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
}

TmuxPane::~TmuxPane() {
    Tmux({"kill-server"});
    std::filesystem::remove(socket_);
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments{"send-keys", "-t", kSession};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Tmux(arguments);
}

// No `ok` is passed, so a failed capture comes back as tmux's error text in place of the screen.
std::string TmuxPane::Screen() const {
    return Tmux({"capture-pane", "-p", "-t", kSession});
}

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments, bool* ok) const {
    std::vector<std::string> argv{"tmux", "-S", socket_.string(), "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    bool done = false;
    std::string out = Output(argv, done);
    if (ok != nullptr) *ok = done;
    return out;
}

}  // namespace sondrel::test

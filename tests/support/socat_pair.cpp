/*
 * Runs socat as a child process, where a positive pid_ means a child still has to be reaped. Start
 * spawns it and polls for both links, so OpenTestEnd has a path to open only after that. Stop
 * signals the child, reaps it and clears the links, after which Start can run again.
 */
#include "tests/support/socat_pair.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/wait_until.h"

extern char** environ;

namespace sondrel::test {

SocatPair::SocatPair(std::filesystem::path directory) : directory_(std::move(directory)) {}

SocatPair::~SocatPair() {
    Stop();
}

void SocatPair::Start() {
    if (pid_ > 0) return;
    const auto side = [](const std::filesystem::path& link) {
        return "pty,link=" + link.string() + ",raw,echo=0";
    };
    std::vector<std::string> words{"socat", side(ProgramEnd()), side(TestEnd())};
    // argv borrows the characters held in words, so words must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (const int error = ::posix_spawnp(&pid_, "socat", nullptr, nullptr, argv.data(), environ);
        error != 0) {
        pid_ = -1;
        throw std::system_error(error, std::generic_category(), "cannot start socat");
    }
    const bool linked = WaitUntil([&] {
        return std::filesystem::exists(ProgramEnd()) && std::filesystem::exists(TestEnd());
    });
    // pid_ stays set on this throw, so Stop or the destructor still ends the child.
    if (!linked) throw std::runtime_error("socat made no links in " + directory_.string());
}

void SocatPair::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // socat removes its links on the way out; a stale one would send a reopen to a pty
    // number that another program may hold by now.
    std::error_code ignored;
    std::filesystem::remove(ProgramEnd(), ignored);
    std::filesystem::remove(TestEnd(), ignored);
}

UniqueFd SocatPair::OpenTestEnd() const {
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal; O_NONBLOCK makes a
    // read with no data fail with EAGAIN instead of waiting.
    UniqueFd end(::open(TestEnd().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!end.Valid()) throw std::system_error(errno, std::generic_category(), "open test end");
    termios settings{};
    ::tcgetattr(end.Get(), &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(end.Get(), TCSANOW, &settings);
    return end;
}

}  // namespace sondrel::test

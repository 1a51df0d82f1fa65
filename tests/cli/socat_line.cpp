/*
 * Runs a socat process joining two pseudo-terminals and writes bytes into one of them. The
 * constructor fixes both link paths and calls Mend, which starts socat and opens the instrument
 * end; Cut undoes that, so Mend can follow on the same paths. Send needs the descriptor Mend
 * opened.
 */
#include "tests/cli/socat_line.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/support/wait_until.h"

namespace sondrel::test {

namespace fs = std::filesystem;

SocatLine::SocatLine(const fs::path& directory)
    : directory_(directory),
      instrumentPath_((directory / "instrument").string()),
      recorderPath_((directory / "recorder").string()) {
    Mend();
}

// The links go only after socat has exited, so the next Mend starts with neither path present.
void SocatLine::Cut() {
    instrument_.Reset();
    socat_->Signal(SIGTERM);
    if (!socat_->WaitForExit(std::chrono::seconds(10))) throw std::runtime_error("socat goes on");
    // socat leaves its links behind when it is ended.
    fs::remove(instrumentPath_);
    fs::remove(recorderPath_);
}

void SocatLine::Mend() {
    socat_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "pty,raw,echo=0,link=" + instrumentPath_,
                                 "pty,raw,echo=0,link=" + recorderPath_},
        std::map<std::string, std::string>{}, directory_.string());
    // exists follows links, so this waits for the terminals behind them too.
    if (!WaitUntil([&] { return fs::exists(instrumentPath_) && fs::exists(recorderPath_); })) {
        throw std::runtime_error("socat made no pseudo-terminals: " + socat_->Errors());
    }
    // O_NONBLOCK lets Send get EAGAIN on a full line instead of blocking past `stop`; O_CLOEXEC
    // keeps the descriptor out of programs executed later.
    instrument_.Reset(::open(instrumentPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!instrument_.Valid()) throw std::runtime_error("cannot open " + instrumentPath_);
}

bool SocatLine::Send(std::string_view bytes, const std::atomic<bool>& stop) const {
    while (!bytes.empty()) {
        const ssize_t n = ::write(instrument_.Get(), bytes.data(), bytes.size());
        if (n > 0) {
            // A write may be partial: 4 of 10 bytes taken leaves 6 for the next round.
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // Checked only when a write took nothing, so false can follow a partly sent `bytes`.
        if (stop.load()) return false;
        // Until the line takes more, looking at `stop` now and then.
        pollfd wait{instrument_.Get(), POLLOUT, 0};
        ::poll(&wait, 1, 100);
    }
    return true;
}

bool SocatLine::Send(std::string_view bytes) const {
    // Never set, so a full line is waited on without limit.
    const std::atomic<bool> never{false};
    return Send(bytes, never);
}

}  // namespace sondrel::test

/*
 * Turns SIGINT and SIGTERM into the requested signal of a Qt object. The handler writes a byte to
 * a pipe through a global descriptor, and the notifier in the event loop empties the pipe before
 * emitting, so several waiting bytes make one request.
 */
#include "app/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace sondrel {

namespace {

std::atomic<int> g_exitSignalPipe{-1};
struct sigaction g_previousInterrupt {};
struct sigaction g_previousTerminate {};

extern "C" void OnExitSignal(int) {
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = g_exitSignalPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a pending request; nothing more to say.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {
    int ends[2] = {-1, -1};
    // Non-blocking at both ends: the handler cannot stall on a full pipe, and Drain stops once the
    // pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_.Reset(ends[0]);
    writeEnd_.Reset(ends[1]);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_.Get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        Drain();
        emit requested();
    });
    // Published before the handlers are installed, so the first signal already finds the pipe.
    g_exitSignalPipe.store(writeEnd_.Get());

    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previousInterrupt);
    ::sigaction(SIGTERM, &action, &g_previousTerminate);
    installed_ = true;
}

ExitSignals::~ExitSignals() {
    if (!installed_) return;
    ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerminate, nullptr);
    // Comes after the previous handlers are back and before the members are destroyed.
    g_exitSignalPipe.store(-1);
}

void ExitSignals::Drain() {
    char bytes[64];
    while (::read(readEnd_.Get(), bytes, sizeof bytes) > 0) {
    }
}

}  // namespace sondrel

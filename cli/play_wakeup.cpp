#include "cli/play_wakeup.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace sondrel::play {

Wakeup::Wakeup() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!event_.Valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void Wakeup::Notify() {
    const std::uint64_t one = 1;
    // Only a counter at its limit refuses, and then the descriptor is readable anyway.
    [[maybe_unused]] const auto written = ::write(event_.Get(), &one, sizeof one);
}

void Wakeup::Clear() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto taken = ::read(event_.Get(), &count, sizeof count);
}

}  // namespace sondrel::play

/*
 * Wraps a non-blocking eventfd whose counter Notify raises by one and Clear reads back to zero.
 */
#include "platform/wakeup_event.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace sondrel {

WakeupEvent::WakeupEvent() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!event_.Valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void WakeupEvent::Notify() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(event_.Get(), &one, sizeof one);
}

bool WakeupEvent::Clear() const {
    std::uint64_t count = 0;
    // At zero the non-blocking read fails instead of waiting, which gives false.
    return ::read(event_.Get(), &count, sizeof count) == sizeof count && count > 0;
}

}  // namespace sondrel

// Joining a background thread from a Close that may be called on any thread, that thread itself
// included (an output closed from one of its own callbacks): it is joined unless it is the
// caller, who then ends on its own once Close has returned.
#pragma once

#include <thread>

namespace sondrel {

inline void JoinUnlessCurrent(std::jthread& thread) {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

}  // namespace sondrel

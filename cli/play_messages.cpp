/*
 * Passes whole lines between threads: the stream gathers characters up to a line end, then posts
 * the line to a queue that its reader empties in one go.
 */
#include "cli/play_messages.h"

#include <utility>

namespace sondrel::play {

void MessageQueue::Post(std::string line) {
    {
        std::lock_guard guard(lock_);
        lines_.push_back(std::move(line));
    }
    // Notified after the lock is released, so a woken reader need not wait for it.
    wakeup_.Notify();
}

std::vector<std::string> MessageQueue::Take() {
    std::lock_guard guard(lock_);
    return std::exchange(lines_, {});
}

MessageStream::LineBuffer::int_type MessageStream::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (character == '\n') {
        queue_.Post(std::exchange(pending_, {}));
    } else {
        // Text without a line end stays here until one comes; a flush does not post it.
        pending_.push_back(character);
    }
    return c;
}

std::streamsize MessageStream::LineBuffer::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) overflow(traits_type::to_int_type(text[i]));
    return count;
}

}  // namespace sondrel::play

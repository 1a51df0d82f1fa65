// A terminal read key by key: the standard input of a program that takes single keys as a media
// player does, without a line to end and without the keys echoed over its display.
//
// Take puts the terminal into non-canonical, no-echo mode for as long as the object lives and
// puts the mode it found back when it goes, on every way out of its owner's scope (a normal end,
// an error, an exception). Signals from the keyboard stay as they are (Ctrl-C still sends
// SIGINT), and reads never wait (no minimum count, no timer), so the owner polls the descriptor
// beside its other waits and reads only what is there.
//
// Only a terminal the process reads in its foreground is taken: a program started in the
// background (`prog &`) would otherwise be stopped by SIGTTOU for setting the mode and by SIGTTIN
// for reading, and the keys belong to whoever is in front.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace sondrel {

class TerminalKeys {
  public:
    // The terminal on `descriptor` in key-by-key mode; none when the descriptor is no terminal,
    // the process is not in its foreground, or the mode cannot be set.
    static std::optional<TerminalKeys> Take(int descriptor);

    TerminalKeys(TerminalKeys&& other) noexcept;
    TerminalKeys& operator=(TerminalKeys&&) = delete;
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;
    ~TerminalKeys();  // the mode found at Take comes back

    int Descriptor() const { return descriptor_; }

    struct Read {
        std::string bytes;   // whatever was waiting, possibly nothing
        bool ended = false;  // the terminal hung up or failed: no key will come any more
    };
    // Reads what is waiting without blocking, for a caller that poll() told the descriptor is
    // readable (or has hung up).
    Read ReadWaiting() const;

  private:
    TerminalKeys(int descriptor, const termios& found) : descriptor_(descriptor), found_(found) {}

    int descriptor_;  // not owned: standard input stays open
    termios found_;
    bool owns_ = true;  // false once moved from
};

}  // namespace sondrel

// Two linked pseudo-terminals made by socat under fixed link names, standing in for a serial
// cable whose one end the program opens by name. Ending socat takes both ends away (as an
// unplugged adapter does); starting it again brings them back under the same names.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/unique_fd.h"

namespace sondrel::test {

class SocatPair {
  public:
    // The links are `directory`/a (the program's end) and `directory`/b (the test's end).
    explicit SocatPair(std::filesystem::path directory);
    ~SocatPair();  // Stop
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    // Starts socat and waits until both links exist. Throws when they do not appear.
    void Start();
    // Ends socat (SIGTERM to its own pid) and waits until it has exited and its links are gone.
    void Stop();

    std::filesystem::path ProgramEnd() const { return directory_ / "a"; }
    std::filesystem::path TestEnd() const { return directory_ / "b"; }
    // Opens the test's end for reading, raw and non-blocking.
    UniqueFd OpenTestEnd() const;

  private:
    std::filesystem::path directory_;
    pid_t pid_ = -1;
};

}  // namespace sondrel::test

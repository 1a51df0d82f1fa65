// A socat pseudo-terminal pair standing in for a serial line: the recorder opens one end as its
// serial device, the test plays the instrument on the other, or hands that end to a program that
// does (sondrel-play). The test keeps its own descriptor of the instrument end open throughout, so
// such a program closing it is no hang-up of the line. Cut stands for an unplugged adapter, Mend
// for it plugged in again (the same paths, new pseudo-terminals behind them).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "tests/support/child_process.h"

namespace sondrel::test {

class SocatLine {
  public:
    // The two ends are links in `directory`.
    explicit SocatLine(const std::filesystem::path& directory);

    const std::string& RecorderEnd() const { return recorderPath_; }
    const std::string& InstrumentEnd() const { return instrumentPath_; }

    void Cut();
    void Mend();

    // Writes all of `bytes`, waiting while the line is full; false when `stop` is set first or
    // the line fails.
    bool Send(std::string_view bytes, const std::atomic<bool>& stop) const;
    bool Send(std::string_view bytes) const;

  private:
    std::filesystem::path directory_;
    std::string instrumentPath_;
    std::string recorderPath_;
    std::unique_ptr<ChildProcess> socat_;
    UniqueFd instrument_;
};

}  // namespace sondrel::test

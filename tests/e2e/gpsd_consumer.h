// gpsd, the GPS daemon, as a consumer of Sondrel's output that nobody here wrote. It runs in the
// foreground on one source (udp://HOST:PORT: it receives datagrams there; tcp://HOST:PORT: it
// connects there), read-only, and reports what it decodes as JSON on a port of its own, with
// its own control socket: the system's gpsd, if any, is never touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/arriving_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

class GpsdConsumer {
  public:
    // The gpsd program's path, or nothing when it is not installed.
    static std::optional<std::string> Program();

    // Starts `program` on `source`; its control socket goes into `directory`.
    GpsdConsumer(const std::string& program, const TempDir& directory, const std::string& source);

    // Connects to the report port once gpsd listens there and asks for JSON reports; false when
    // gpsd did not answer with its device list within `timeout`. The reply lists the source
    // already opened: gpsd opens it before it serves anyone.
    bool Watch(std::chrono::milliseconds timeout);
    // Every report so far, one JSON object a line; read with ReadUntil.
    ArrivingStream& Reports() { return *reports_; }
    const std::string& Errors() { return process_.Errors(); }

  private:
    std::uint16_t port_;
    ChildProcess process_;
    std::optional<ArrivingStream> reports_;
};

// A position report (class TPV) that carries a position.
struct ReportedFix {
    std::optional<std::string> time;  // "2024-01-15T12:00:03.000Z", once gpsd knows the date
    double latitude = 0;
    double longitude = 0;
};

// The position reports among `reports`, in order; lines still arriving are left out.
std::vector<ReportedFix> ReportedFixes(const std::string& reports);

}  // namespace sondrel::test

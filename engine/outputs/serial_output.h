// Records to a serial device (or a pseudo-terminal standing in for one).
//
// The device is held exclusively and set up as platform/serial_line.h says. When it fails under
// a write or hangs up (an unplugged adapter, a pseudo-terminal whose other end went away) the
// line is reported lost and reopened by its path about once a second, with the same settings
// and exclusivity, until it opens or the output is closed.
//
// What the line carries is read from the device each time it is opened (platform/line_speed.h):
// the rate the driver reports back, for a serial line; none for a pseudo-terminal, which moves
// bytes as fast as its other end reads them whatever its rate says.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/outputs/output.h"
#include "engine/outputs/reconnecting_line.h"
#include "platform/outcome.h"
#include "platform/serial_line.h"

namespace sondrel {

class SerialOutput final : public Output {
  public:
    // Opens the device now: a device that cannot be opened fails the open (and so Start).
    static Outcome<std::unique_ptr<Output>> Open(const std::string& path, LineEvents& events,
                                                 int baud = kDefaultBaud);

    SerialOutput(const std::string& path, int baud, LineEvents& events, SerialLine opened);

    SendResult Send(std::string_view record, const StopSignal& stop) override;
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>* ends) override {
        static_cast<void>(ends);  // a byte stream: the records' bytes are the same joined
        return line_.TrySend(joined);
    }
    SendResult FinishHeld(const StopSignal& stop) override { return line_.Send({}, stop); }
    void Close() override { line_.Close(); }
    const std::string& Where() const override { return path_; }
    std::optional<double> CapacityBytesPerSecond() const override;

  private:
    void Opened(int fd);  // a line has been opened on `fd`

    // What the line opened last carries; written by whoever opens it (Open, the line's keeper).
    class Capacity {
      public:
        void Set(std::optional<double> value);
        std::optional<double> Get() const;

      private:
        mutable std::mutex lock_;
        std::optional<double> value_;
    };

    const std::string path_;
    Capacity capacity_;  // before line_, whose keeper sets it
    ReconnectingLine line_;
};

}  // namespace sondrel

/*
 * Runs a serial device as an output by giving a ReconnectingLine the means to open it. The first
 * open happens in the caller's thread, so its failure is returned directly; later ones run on the
 * keeper's thread with the same path and baud. Both pass the new descriptor to Opened before any
 * send can use it, which refreshes the capacity that callers read.
 */
#include "engine/outputs/serial_output.h"

#include <functional>
#include <system_error>

#include "platform/line_speed.h"

namespace sondrel {

namespace {

// Owns the SerialLine behind the OpenLine interface, so the device is held for as long as the
// ReconnectingLine keeps this object.
class OpenSerialLine final : public OpenLine {
  public:
    explicit OpenSerialLine(SerialLine line) : line_(std::move(line)) {}
    int Descriptor() const override { return line_.Descriptor(); }

  private:
    SerialLine line_;
};

using OpenedHook = std::function<void(int fd)>;

// The line as the output keeps it, once `opened` has heard of it.
std::unique_ptr<OpenLine> Kept(SerialLine line, const OpenedHook& opened) {
    opened(line.Descriptor());
    return std::make_unique<OpenSerialLine>(std::move(line));
}

// `opened` hears of each line opened, before it is used.
LineKind SerialKind(const std::string& path, int baud, OpenedHook opened) {
    LineKind kind;
    // Path, baud and hook are captured by value because the keeper calls this long after
    // SerialKind has returned.
    kind.open = [path, baud, opened](const StopSignal&) -> Outcome<std::unique_ptr<OpenLine>> {
        auto line = SerialLine::Open(path, baud);
        if (!line) return line.Fault();
        return Kept(std::move(line).Value(), opened);
    };
    kind.medium = Medium::kDevice;
    kind.watchEvents = 0;
    return kind;
}

}  // namespace

Outcome<std::unique_ptr<Output>> SerialOutput::Open(const std::string& path, LineEvents& events,
                                                    int baud) {
    auto opened = SerialLine::Open(path, baud);
    if (!opened) return opened.Fault();
    // The constructor starts the keeper thread, which throws std::system_error when it cannot;
    // callers get that as a Failure like any other.
    try {
        return std::unique_ptr<Output>(
            std::make_unique<SerialOutput>(path, baud, events, std::move(opened).Value()));
    } catch (const std::system_error& error) {
        return Failure{error.code().value(),
                       "cannot start the line's thread: " + std::string(error.code().message())};
    }
}

SerialOutput::SerialOutput(const std::string& path, int baud, LineEvents& events, SerialLine opened)
    : path_(path),
      line_(SerialKind(path, baud, [this](int fd) { Opened(fd); }), events,
            Kept(std::move(opened), [this](int fd) { Opened(fd); })) {}

void SerialOutput::Opened(int fd) {
    capacity_.Set(SerialLineCapacity(fd));
}

SendResult SerialOutput::Send(std::string_view record, const StopSignal& stop) {
    return line_.Send(record, stop);
}

std::optional<double> SerialOutput::CapacityBytesPerSecond() const {
    return capacity_.Get();
}

void SerialOutput::Capacity::Set(std::optional<double> value) {
    // The keeper may set the value on a reopen while another thread asks for it.
    std::lock_guard guard(lock_);
    value_ = value;
}

std::optional<double> SerialOutput::Capacity::Get() const {
    std::lock_guard guard(lock_);
    return value_;
}

}  // namespace sondrel

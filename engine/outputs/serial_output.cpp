#include "engine/outputs/serial_output.h"

#include <system_error>

namespace sondrel {

namespace {

class OpenSerialLine final : public OpenLine {
  public:
    explicit OpenSerialLine(SerialLine line) : line_(std::move(line)) {}
    int Descriptor() const override { return line_.Descriptor(); }

  private:
    SerialLine line_;
};

LineKind SerialKind(const std::string& path, int baud) {
    LineKind kind;
    kind.open = [path, baud](const StopSignal&) -> Outcome<std::unique_ptr<OpenLine>> {
        auto opened = SerialLine::Open(path, baud);
        if (!opened) return opened.Fault();
        return std::unique_ptr<OpenLine>(
            std::make_unique<OpenSerialLine>(std::move(opened).Value()));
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
      baud_(baud),
      line_(SerialKind(path, baud), events, std::make_unique<OpenSerialLine>(std::move(opened))) {}

SendResult SerialOutput::Send(std::string_view record, const StopSignal& stop) {
    return line_.Send(record, stop);
}

std::optional<double> SerialOutput::CapacityBytesPerSecond() const {
    // 8N1 puts ten bits on the wire per byte: a start bit, eight data bits, a stop bit.
    return static_cast<double>(baud_) / 10.0;
}

}  // namespace sondrel

// The serial output port.
//
// Open makes the device exclusive (a second open, by this or any other program,
// fails), sets 9600 baud in and out, 8 data bits, no parity, one stop bit and raw output, and
// leaves flow control and every other setting as the driver had it.
//
// Write sends all bytes or reports failure. While the device cannot take more (flow control),
// it waits on the device together with the run's stop signal, so Stop is never held up by it.
// Close marks the port closed and wakes such a wait; the descriptor is released only once no
// write is using it, so no write ever lands on a closed or reused descriptor.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_line.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel {

class SerialPort {
  public:
    // Opens and configures the device at `path` (see platform/serial_line.h); nullptr on
    // failure, with errno telling why.
    static std::shared_ptr<SerialPort> Open(const std::string& path);

    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Writes every byte of `payload`; false when the port is closed, the device fails or `stop`
    // is raised first. A zero-byte payload succeeds and sends nothing.
    bool Write(std::string_view payload, const StopSignal& stop);
    void Close();
    bool IsOpen() const;

    // Only Open can make the token, so only Open constructs ports.
    class Token {
        friend class SerialPort;
        explicit Token() = default;
    };
    SerialPort(Token, SerialLine line, UniqueFd wake);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sondrel

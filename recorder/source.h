// Where recorded bytes come from: a serial device, a UDP port or a TCP server.
//
// A source is opened, then polled on its descriptor and read while it is up. A read that finds
// the source gone (a device hang-up or I/O error, a connection closed) reports it lost with a
// cause; the recording then closes it and opens it again later. All descriptors are
// non-blocking: a read never waits, so the recording can always see its stop request.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace sondrel::recorder {

struct ReadResult {
    enum class Status {
        kBytes,  // `bytes` holds what one read took (one datagram for UDP)
        kIdle,   // nothing is waiting now
        kLost,   // the source is gone; `cause` says why
    };
    Status status = Status::kIdle;
    std::string_view bytes;  // valid until the next Read
    std::string cause;
    // The bytes are one whole message (a UDP datagram): a line ends with them, line end or not.
    bool message = false;
};

class Source {
  public:
    virtual ~Source() = default;

    // How the messages name the source: "/dev/ttyUSB0", "udp://:10110", "tcp://gps.local:2000".
    virtual const std::string& Where() const = 0;

    // Opens the source, or opens it again after it was lost. A slow open (a TCP connect) also
    // watches `stopDescriptor` and gives up once it is readable.
    virtual std::optional<Failure> Open(int stopDescriptor) = 0;
    virtual void Close() = 0;

    // The descriptor to poll for input; valid while open.
    virtual int Descriptor() const = 0;

    virtual ReadResult Read() = 0;

    // How many bytes are waiting to be read at most (an upper bound where the exact count is
    // not known). The recording reads that much more when it is asked to stop, so what had
    // arrived by then is recorded even while a flood goes on arriving.
    virtual std::size_t Waiting() const = 0;

    // True for a source that may come up after the recorder (a TCP server on another machine
    // that boots later): not there at the start, it is waited for as a lost one is. A device
    // path or a local port that cannot be opened is a fault of the command line instead.
    virtual bool AwaitedAtStart() const { return false; }
};

}  // namespace sondrel::recorder

// A serial device as a source: the line is held exclusively at the given baud, 8N1 (see
// platform/serial_line.h), and its input is made raw: no line editing, no echo, no signal
// characters and no CR/LF translation, so every byte arrives as the instrument sent it. Flow
// control stays as the driver had it. A hang-up or an I/O error loses the line.
#pragma once

#include <string>

#include "platform/serial_line.h"
#include "recorder/source.h"

namespace sondrel::recorder {

class SerialSource final : public Source {
  public:
    SerialSource(std::string path, int baud);

    const std::string& Where() const override { return path_; }
    std::optional<Failure> Open(int stopDescriptor) override;
    void Close() override { line_.Release(); }
    int Descriptor() const override { return line_.Descriptor(); }
    ReadResult Read() override;
    std::size_t Waiting() const override;

  private:
    std::string path_;
    int baud_;
    SerialLine line_;
    std::string buffer_;
};

}  // namespace sondrel::recorder

// A RAW file read as the recorder's text mode reads it.
//
// The recordings come from a system whose C library opens text files in translated mode, and the
// bytes sent to the port must be the bytes that mode delivers: a CR directly before an LF is
// dropped, a lone CR stays, a byte 0x1A ends the file for good. Lines are delivered in pieces of
// at most a given number of characters, the LF kept, as fgets() does; a zero byte ends what the
// piece delivers, since the recorder's string never saw past it, but the piece still reads on to
// its LF or its limit, so a long line continues after the limit as a record of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace sondrel {

class RawTextStream {
  public:
    explicit RawTextStream(UniqueFd file) : file_(std::move(file)) {}

    // The next piece of a line: at most `limit` characters, stopping after an LF (kept).
    // False at the end of the file, after 0x1A, or on a read error (treated as the end).
    bool ReadPiece(std::size_t limit, std::string& piece);

    // Goes on from byte `offset` of the file (not past a 0x1A already met). False on a seek
    // error, which also ends the stream.
    bool Seek(std::uint64_t offset);

    // How many bytes of the file have been taken so far (for showing progress).
    std::uint64_t Consumed() const { return bytesRead_ - (buffer_.size() - position_); }

  private:
    // The next delivered (translated) character, or -1 at the end.
    int Next();
    int NextByte();
    int PeekByte();

    UniqueFd file_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace sondrel

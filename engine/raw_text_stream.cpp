#include "engine/raw_text_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/retrying_read.h"

namespace sondrel {
namespace {

constexpr int kEndOfFileMark = 0x1A;
constexpr std::size_t kChunk = 64 * 1024;

// The line end, the carriage return the text mode may drop, the zero byte that ends what a piece
// delivers, and the end-of-file mark.
bool TreatedApart(char c) {
    return c == '\n' || c == '\r' || c == '\0' || c == static_cast<char>(kEndOfFileMark);
}

}  // namespace

int RawTextStream::PeekByte() {
    if (ended_) return -1;
    if (position_ == buffer_.size()) {
        buffer_.resize(kChunk);
        position_ = 0;
        const ssize_t n = RetryingRead(file_.Get(), buffer_.data(), buffer_.size());
        if (n <= 0) {
            buffer_.clear();
            ended_ = true;
            return -1;
        }
        buffer_.resize(static_cast<std::size_t>(n));
        bytesRead_ += static_cast<std::uint64_t>(n);
    }
    return static_cast<unsigned char>(buffer_[position_]);
}

bool RawTextStream::Seek(std::uint64_t offset) {
    buffer_.clear();
    position_ = 0;
    if (ended_) return false;
    if (::lseek(file_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        ended_ = true;
        return false;
    }
    bytesRead_ = offset;
    return true;
}

int RawTextStream::NextByte() {
    const int c = PeekByte();
    if (c >= 0) ++position_;
    return c;
}

int RawTextStream::Next() {
    int c = NextByte();
    if (c == kEndOfFileMark) {
        ended_ = true;
        return -1;
    }
    if (c == '\r' && PeekByte() == '\n') c = NextByte();
    return c;
}

bool RawTextStream::ReadPiece(std::size_t limit, std::string& piece) {
    piece.clear();
    bool cut = false;  // a zero byte was met: the rest of the piece is read but delivers nothing
    bool any = false;
    // The limit counts every character read, the ones after a zero byte too, as fgets() does.
    for (std::size_t taken = 0; taken < limit;) {
        if (PeekByte() < 0) break;
        // A run of plain bytes already in the buffer goes in one step; only the bytes the text
        // mode treats apart are taken one at a time.
        const char* run = buffer_.data() + position_;
        const std::size_t available = std::min(buffer_.size() - position_, limit - taken);
        std::size_t plain = 0;
        while (plain < available && !TreatedApart(run[plain])) ++plain;
        if (plain > 0) {
            if (!cut) piece.append(run, plain);
            position_ += plain;
            taken += plain;
            any = true;
            continue;
        }
        const int c = Next();
        if (c < 0) break;
        ++taken;
        any = true;
        if (c == 0) cut = true;
        if (!cut) piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return any;
}

}  // namespace sondrel

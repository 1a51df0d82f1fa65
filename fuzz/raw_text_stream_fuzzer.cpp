// A RAW file's whole contents through the text stream the record reader reads, and every
// piece's date and time through the record scan.
//
// The bytes reach the stream through a socket that delivers them one packet per read, cut at
// places chosen from the contents (often right after a CR), so a CR LF pair or a line split
// across two reads of the file is met as often as one inside a single read. Each piece must be
// exactly what the recorder's text mode delivers (fuzz/support/record_reference.h): at most 254
// characters, an LF only at its end, no 0x1A or zero byte, no CR of the file's CR LF pairs (a
// CR before a CR LF pair is an ordinary character and stays).
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/raw_text_stream.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/record_reference.h"
#include "platform/unique_fd.h"

namespace sondrel::fuzz {
namespace {

// A socket read returns at most this much (the stream's own read size); a longer packet would
// be cut short.
constexpr std::size_t kLargestPacket = 64 * 1024;

// Packet lengths that depend only on the contents, so a finding replays the same way.
std::vector<std::size_t> PacketLengths(std::string_view bytes) {
    std::uint64_t state = 0xcbf29ce484222325u;  // FNV-1a of the contents seeds the choices
    for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t length = 1 + next() % (next() % 8 == 0 ? kLargestPacket : 300);
        length = std::min(length, bytes.size() - start);
        const std::size_t cr = bytes.substr(start, length).find('\r');
        if (cr != std::string_view::npos && next() % 2 == 0) length = cr + 1;
        lengths.push_back(length);
        start += length;
    }
    return lengths;
}

// Sends packets from `next` on, waiting for room only when `wait`; returns the first packet not
// sent (all sent: lengths.size()). Stops early when the reader has gone.
std::size_t SendPackets(int socket, std::string_view bytes, const std::vector<std::size_t>& lengths,
                        std::size_t next, bool wait) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < next; ++i) offset += lengths[i];
    for (; next < lengths.size(); offset += lengths[next++]) {
        ssize_t sent;
        do {
            sent = ::send(socket, bytes.data() + offset, lengths[next],
                          MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
        } while (sent < 0 && errno == EINTR);
        if (sent != static_cast<ssize_t>(lengths[next])) break;
    }
    return next;
}

bool DroppedByTextMode(char c) {
    return c == '\0' || c == '\x1a';
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = ReferencePieces(file, kRecordPieceLength);

    int ends[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    const std::vector<std::size_t> lengths = PacketLengths(file);
    // Most files fit in the socket at once; the rest is sent by a thread as the stream reads.
    const std::size_t unsent = SendPackets(writeEnd.Get(), file, lengths, 0, false);
    std::jthread sender;
    if (unsent < lengths.size()) {
        sender = std::jthread([&, unsent, socket = std::move(writeEnd)] {
            SendPackets(socket.Get(), file, lengths, unsent, true);
        });
    } else {
        writeEnd.Reset();
    }

    std::vector<std::string> pieces;
    RecordTime time;
    {
        RawTextStream stream(std::move(readEnd));
        std::string piece;
        while (stream.ReadPiece(kRecordPieceLength, piece)) {
            FUZZ_CHECK(piece.size() <= kRecordPieceLength);
            for (std::size_t i = 0; i < piece.size(); ++i) {
                FUZZ_CHECK(!DroppedByTextMode(piece[i]));
                FUZZ_CHECK(piece[i] != '\n' || i + 1 == piece.size());
            }
            ScanRecordTimeChecked(piece, time);
            pieces.push_back(piece);
            FUZZ_CHECK(pieces.size() <= expected.size());
        }
        // The end is for good.
        FUZZ_CHECK(!stream.ReadPiece(kRecordPieceLength, piece));
        FUZZ_CHECK(piece.empty());
    }  // the read end closes here, so a sender still blocked on a full socket gives up
    FUZZ_CHECK(pieces == expected);
    return 0;
}

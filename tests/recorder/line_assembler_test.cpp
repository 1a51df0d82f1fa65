/*
 * Feeds pieces of bytes, each with an arrival time, to a LineAssembler and checks what it hands to
 * the callback: the text of a line, the time of its first byte and whether it was cut at the
 * longest length. A table drives the first test: each row gets a fresh assembler, adds its pieces
 * in order, and then takes the line in progress with TakePartial. The later tests cover the stamp
 * of a line in progress, a callback that refuses a line, and an LF that arrives after TakePartial.
 */
#include "recorder/line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sondrel::recorder {
namespace {

using TimePoint = LineAssembler::TimePoint;

// Counts from the epoch of the assembler's clock, so the table test can turn a stamp back into the
// same small number with time_since_epoch.
TimePoint At(int ms) {
    return TimePoint(std::chrono::milliseconds(ms));
}

struct Piece {
    std::string bytes;
    int arrivalMs;
};

// A line expected from the callback. With a longest length of 4, "abcdefg\n" gives "abcd" with cut
// set and then "efg\n" without it: the flag marks the piece broken off, not the rest of the line.
// The defaulted comparison covers the stamp and the flag as well as the text.
struct Line {
    std::string text;
    int firstByteMs;
    bool cut = false;
    bool operator==(const Line&) const = default;
};

// gtest prints a mismatch through this operator. PrintToString escapes control characters, so a
// missing CR or LF shows in the message.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << "{" << testing::PrintToString(line.text) << " @" << line.firstByteMs
               << (line.cut ? " cut}" : "}");
}

struct Case {
    const char* name;
    std::vector<Piece> pieces;
    // Passed to the constructor. An LF that completes a CR LF may go one byte past it: with 4,
    // "abc\r\n" is handed on whole, five bytes and not cut.
    std::size_t longest;
    std::vector<Line> lines;
    std::string partial;  // left in progress after the pieces
};

std::string Repeated(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(LineAssembler, CutsLinesAndStampsEachWithItsFirstByte) {
    // The length is given because a string built from the literal alone would stop at its first
    // zero byte and be empty.
    const std::string nonText{"\x00\x1A\x00x\n", 5};
    // A CR that ends a piece hands its line on at once, without waiting to see whether an LF
    // follows, so that LF is dropped when it opens a later piece. Inside one piece the pair stays
    // together: "\r\r\n\n" gives "\r", then "\r\n", then "\n".
    const Case cases[] = {
        {"one line", {{"$GPGGA,1\n", 10}}, LineAssembler::kLongestLine, {{"$GPGGA,1\n", 10}}, ""},
        {"CR LF kept",
         {{"a\r\nb\r\n", 10}},
         LineAssembler::kLongestLine,
         {{"a\r\n", 10}, {"b\r\n", 10}},
         ""},
        {"CR alone ends a line",
         {{"a\rb\rc", 10}},
         LineAssembler::kLongestLine,
         {{"a\r", 10}, {"b\r", 10}},
         "c"},
        {"empty lines of each kind",
         {{"\r\r\n\n", 10}},
         LineAssembler::kLongestLine,
         {{"\r", 10}, {"\r\n", 10}, {"\n", 10}},
         ""},
        {"line over pieces keeps the first piece's time",
         {{"ab", 10}, {"cd", 20}, {"e\nf", 30}},
         LineAssembler::kLongestLine,
         {{"abcde\n", 10}},
         "f"},
        {"a CR ending a piece ends its line; an LF starting the next is the rest of it",
         {{"a\r", 10}, {"\nb\r", 20}, {"c\n", 30}},
         LineAssembler::kLongestLine,
         {{"a\r", 10}, {"b\r", 20}, {"c\n", 30}},
         ""},
        {"only the first LF after such a CR is dropped",
         {{"a\r", 10}, {"", 15}, {"\n\n", 20}},
         LineAssembler::kLongestLine,
         {{"a\r", 10}, {"\n", 20}},
         ""},
        {"next line starts at its own piece",
         {{"a\n", 10}, {"b", 20}, {"\n", 30}},
         LineAssembler::kLongestLine,
         {{"a\n", 10}, {"b\n", 20}},
         ""},
        {"zero bytes and 0x1A are data",
         {{nonText, 10}},
         LineAssembler::kLongestLine,
         {{nonText, 10}},
         ""},
        {"empty lines", {{"\n\n", 10}}, LineAssembler::kLongestLine, {{"\n", 10}, {"\n", 10}}, ""},
        {"empty piece changes nothing",
         {{"a", 10}, {"", 20}, {"\n", 30}},
         LineAssembler::kLongestLine,
         {{"a\n", 10}},
         ""},
        {"no line end yet", {{"abc", 10}}, LineAssembler::kLongestLine, {}, "abc"},
        {"longer than the player's pieces, whole",
         {{Repeated('x', 5000) + "\n", 10}},
         LineAssembler::kLongestLine,
         {{Repeated('x', 5000) + "\n", 10}},
         ""},
        {"long line over many pieces",
         {{Repeated('x', 3000), 10}, {Repeated('y', 3000), 20}, {"\n", 30}},
         LineAssembler::kLongestLine,
         {{Repeated('x', 3000) + Repeated('y', 3000) + "\n", 10}},
         ""},
        {"a line reaching the longest length is handed on",
         {{"abcdefg\n", 10}},
         4,
         {{"abcd", 10, true}, {"efg\n", 10}},
         ""},
        {"longest length reached over pieces",
         {{"ab", 10}, {"cdef", 20}},
         4,
         {{"abcd", 10, true}},
         "ef"},
        {"a CR LF whose CR is the last byte allowed stays one line end",
         {{"abc\r\nd\n", 10}},
         4,
         {{"abc\r\n", 10}, {"d\n", 10}},
         ""},
        {"the same with the LF in the next piece",
         {{"abc\r", 10}, {"\nd\n", 20}},
         4,
         {{"abc\r", 10}, {"d\n", 20}},
         ""},
        {"a line of exactly the longest length keeps its LF",
         {{"abc\n", 10}},
         4,
         {{"abc\n", 10}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineAssembler assembler(c.longest);
        std::vector<Line> lines;
        for (const auto& piece : c.pieces) {
            // Add returns true here because the callback accepts each line. The callback copies
            // the view into a string, as the lines are compared after the call is over.
            ASSERT_TRUE(assembler.Add(
                piece.bytes, At(piece.arrivalMs),
                [&](std::string_view line, TimePoint first, bool cut) {
                    lines.push_back(
                        {std::string(line),
                         static_cast<int>(first.time_since_epoch() / std::chrono::milliseconds(1)),
                         cut});
                    return true;
                }));
        }
        EXPECT_EQ(lines, c.lines);
        // Has to be asked before TakePartial, which leaves nothing in progress. It also tells an
        // empty result from a callback that was never called, which the comparison of partial
        // cannot.
        EXPECT_EQ(assembler.HasPartial(), !c.partial.empty());
        std::string partial;
        assembler.TakePartial([&](std::string_view line, TimePoint, bool cut) {
            EXPECT_FALSE(cut);
            partial = line;
            return true;
        });
        EXPECT_EQ(partial, c.partial);
        EXPECT_FALSE(assembler.HasPartial());
    }
}

TEST(LineAssembler, PartialLineIsStampedWithItsFirstPiece) {
    LineAssembler assembler;
    auto none = [](std::string_view, TimePoint, bool) { return true; };
    // Completes "a\n" and leaves "b" in progress, begun at 10. The "c" that arrives at 20 joins it
    // without moving its stamp.
    assembler.Add("a\nb", At(10), none);
    assembler.Add("c", At(20), none);
    TimePoint stamp{};
    assembler.TakePartial([&](std::string_view line, TimePoint first, bool) {
        EXPECT_EQ(line, "bc");
        stamp = first;
        return true;
    });
    EXPECT_EQ(stamp, At(10));
}

TEST(LineAssembler, StopsWhenTheLineCannotBeTaken) {
    LineAssembler assembler;
    std::vector<std::string> lines;
    const bool went =
        assembler.Add("a\nb\nc\n", At(0), [&](std::string_view line, TimePoint, bool) {
            lines.emplace_back(line);
            // True after "a\n", false after "b\n". The refused line has already been passed to the
            // callback, so it is in the list, while "c\n" is never offered.
            return lines.size() < 2;
        });
    EXPECT_FALSE(went);
    EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\n"}));
}

TEST(LineAssembler, TakingTheLineInProgressEndsACarriageReturnsLineEndToo) {
    // A datagram, or a source opened again, begins afresh: an LF first is a line of its own.
    LineAssembler assembler;
    std::vector<std::string> lines;
    auto keep = [&](std::string_view line, TimePoint, bool) {
        lines.emplace_back(line);
        return true;
    };
    assembler.Add("a\r", At(0), keep);
    // No bytes are in progress after "a\r", so keep is not called. The call still matters: it
    // makes the assembler forget the CR, and without it the LF added next would be dropped as the
    // rest of a CR LF.
    assembler.TakePartial(keep);
    assembler.Add("\n", At(10), keep);
    EXPECT_EQ(lines, (std::vector<std::string>{"a\r", "\n"}));
}

}  // namespace
}  // namespace sondrel::recorder

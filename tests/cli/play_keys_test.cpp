// The keys sondrel-play takes, decoded from the bytes a terminal sends, and the speed steps.
#include "cli/play_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/playback_clock.h"

namespace sondrel::play {
namespace {

using Keys = std::vector<PlayerKey>;
using enum PlayerKey;

// Each row is decoded in one call and checked twice, for the keys found and for the bytes not
// consumed, so a decoder that finds the right keys but swallows the start of a sequence still
// fails.
struct DecodeCase {
    const char* name;
    std::string bytes;
    Keys keys;
    std::size_t left;  // bytes kept for the next read
};

TEST(PlayKeysTest, BytesDecodeToKeysAndAnUnfinishedSequenceWaitsForTheRest) {
    const DecodeCase cases[] = {
        {"plain keys", " []qQ", {kPauseResume, kSlower, kFaster, kQuit, kQuit}, 0},
        {"other keys passed over", "ax1\n\t", {}, 0},
        {"arrows", "\033[A\033[B\033[C\033[D", {kForward1min, kBack1min, kForward10s, kBack10s}, 0},
        {"arrows in application mode", "\033OA\033OD", {kForward1min, kBack10s}, 0},
        {"keys between arrows", "q\033[C ", {kQuit, kForward10s, kPauseResume}, 0},
        {"escape alone waits", " \033", {kPauseResume}, 1},
        {"escape and bracket wait", "\033[", {}, 2},
        {"escape and O wait", "]\033O", {kFaster}, 2},
        {"parameters wait for their final byte", "\033[1;5", {}, 5},
        {"arrow with Ctrl passed over", "\033[1;5C ", {kPauseResume}, 0},
        {"function key passed over", "\033[15~]", {kFaster}, 0},
        {"application key other than an arrow", "\033OP[", {kSlower}, 0},
        {"the Escape key before a key", "\033 ", {kPauseResume}, 0},
        {"a sequence that runs on is dropped", "\033[" + std::string(40, '1'), {}, 0},
    };
    for (const DecodeCase& c : cases) {
        const DecodedKeys decoded = DecodePlayerKeys(c.bytes);
        EXPECT_EQ(decoded.keys, c.keys) << c.name;
        // Whatever lies past `used` has to be kept by the caller. In "]\033O" the bracket is
        // consumed, so 3 - 1 leaves the 2 bytes of the unfinished sequence. The 42-byte run
        // without a final byte must leave 0, or such input would pile up between reads.
        EXPECT_EQ(c.bytes.size() - decoded.used, c.left) << c.name;
    }
}

TEST(PlayKeysTest, AnArrowSplitAtEveryByteIsOneKey) {
    for (const std::string arrow : {"\033[C", "\033OC"}) {
        for (std::size_t split = 1; split < arrow.size(); ++split) {
            std::string pending = arrow.substr(0, split);
            DecodedKeys decoded = DecodePlayerKeys(pending);
            EXPECT_TRUE(decoded.keys.empty());
            // Erasing just the used bytes keeps the unfinished start. Were the escape swallowed at
            // split 1, the second call would get "[C", whose bracket alone means slower.
            pending.erase(0, decoded.used);
            pending += arrow.substr(split);
            decoded = DecodePlayerKeys(pending);
            EXPECT_EQ(decoded.keys, Keys{kForward10s}) << split;
            EXPECT_EQ(decoded.used, pending.size());
        }
    }
}

TEST(PlayKeysTest, SpeedHalvesAndDoublesWithinItsRange) {
    struct Step {
        double from;
        bool faster;
        double to;
    };
    constexpr double kMax = PlaybackClock::kMaxSpeed;
    // A step is a factor of two held between 0.1 and 100: 0.125 halves to 0.0625 and gives 0.1, 64
    // doubles to 128 and gives 100. kMax lies outside that scale, so slower gives 100, not half of
    // it.
    const Step steps[] = {
        {1, true, 2},        {1, false, 0.5},
        {0.125, false, 0.1}, {0.1, false, 0.1},  // the slowest stays
        {64, true, 100},     {100, true, 100},   // the fastest stays: max is not a step
        {100, false, 50},    {0.1, true, 0.2},
        {kMax, false, 100},  {kMax, true, kMax},  // from max back to the recorded pace
    };
    for (const Step& step : steps) {
        EXPECT_DOUBLE_EQ(NextSpeed(step.from, step.faster), step.to)
            << step.from << (step.faster ? " ]" : " [");
    }
}

}  // namespace
}  // namespace sondrel::play

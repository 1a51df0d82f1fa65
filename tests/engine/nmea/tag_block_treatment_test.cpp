// Records that begin with an NMEA 4.10 tag block: the filter, the checksum count and re-timing
// read the sentence after the block; the block goes with the record unless it is stripped.
#include <gtest/gtest.h>

#include "engine/nmea/record_treatment.h"

namespace sondrel::nmea {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The doubled backslashes are C++ escapes: in the record the block opens and closes with a single
// one, and the sentence's '$' follows directly.
constexpr const char* kTag = "\\s:RX1,c:1705314600*00\\";
constexpr const char* kGga =
    "$GPGGA,103000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n";
constexpr const char* kBadGga =
    "$GPGGA,103000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*44\r\n";
const RecordTime kStamp{2024, 1, 15, 10, 30, 0, 0, 15};
const Moment kLeaves = Moment(sys_days(2026y / December / 17)) + 4h + 46min + 5s;

NmeaOptions Options(bool retime, bool strip, const char* only = "") {
    NmeaOptions options;
    options.retime = retime;
    options.stripTags = strip;
    // Without a name the default filter stays. FromList refuses an empty list, which would leave
    // nothing to dereference below.
    if (*only != '\0') {
        std::string fault;
        options.filter = *SentenceFilter::FromList(SentenceFilter::Mode::kOnly, only, fault);
    }
    return options;
}

TEST(TagBlockTreatment, TheSentenceAfterTheBlockIsReadAndTheBlockKeptOrStripped) {
    const std::string tagged = std::string(kTag) + kGga;
    const std::string badTagged = std::string(kTag) + kBadGga;
    // The time's digits XOR to 2 in 103000 and to 3 in 044605, which turns the checksum from 48
    // into 49. The block is not part of that sum.
    const std::string retimedGga =
        "$GPGGA,044605,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*49\r\n";
    const struct {
        const char* what;
        NmeaOptions options;
        std::string record;
        bool passes;
        bool bad;
        // Stripping alone also fills this, since the text then differs from the record; a record
        // without a block stays empty even when stripping is asked.
        std::optional<std::string> sent;  // none: as recorded
    } cases[] = {
        {"kept as recorded", Options(false, false), tagged, true, false, std::nullopt},
        {"stripped", Options(false, true), tagged, true, false, std::string(kGga)},
        {"filtered by the sentence", Options(false, false, "GGA"), tagged, true, false,
         std::nullopt},
        {"left out by the sentence", Options(false, false, "RMC"), tagged, false, false,
         std::nullopt},
        {"a bad checksum counted", Options(false, false), badTagged, true, true, std::nullopt},
        {"a bad checksum stripped, not re-timed", Options(true, true), badTagged, true, true,
         std::string(kBadGga)},
        {"re-timed behind its block", Options(true, false), tagged, true, false,
         std::string(kTag) + retimedGga},
        {"re-timed and stripped", Options(true, true), tagged, true, false, retimedGga},
        {"no block: nothing to strip", Options(false, true), kGga, true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new treatment for each row keeps the rows independent of their order.
        RecordTreatment treatment(c.options);
        const TreatedRecord treated = treatment.Treat(c.record, kStamp, kLeaves);
        EXPECT_EQ(treated.passes, c.passes);
        EXPECT_EQ(treated.badChecksum, c.bad);
        // For a record left out by the filter the text is not compared, so this test sets no rule
        // for it.
        if (c.passes) {
            EXPECT_EQ(treated.retimed, c.sent);
        }
    }
}

// Retime is called directly here, with the record as first recorded and not with text already
// treated, so it must deal with the block itself each time.
TEST(TagBlockTreatment, ARecordRetimedAgainKeepsItsBlockOrStaysStripped) {
    const std::string tagged = std::string(kTag) + kGga;
    RecordTreatment stripping(Options(false, true));
    // Re-timing is off in these options, so only the block goes and the sentence keeps its 103000.
    EXPECT_EQ(stripping.Retime(tagged, kStamp, kLeaves), std::optional<std::string>(kGga));
    RecordTreatment retiming(Options(true, false));
    ASSERT_TRUE(retiming.Treat(tagged, kStamp, kLeaves).retimed);
    // The stamp is the same and only the leaving moment is a second later, so 04:46:05 becomes
    // 044606.
    const auto again = retiming.Retime(tagged, kStamp, kLeaves + 1s);
    ASSERT_TRUE(again);
    // Only the block and the start of the sentence are compared; the fields after the time and the
    // checksum are left to the table above.
    EXPECT_TRUE(again->starts_with(std::string(kTag) + "$GPGGA,044606,")) << *again;
}

}  // namespace
}  // namespace sondrel::nmea

// A feed's treatment of each record: filtered, checksum counted, re-timed only when asked.
#include "engine/nmea/record_treatment.h"

#include <gtest/gtest.h>

namespace sondrel::nmea {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The XOR of the characters between '$' and '*' is 0x48, so this record's checksum matches.
constexpr const char* kGga =
    "$GPGGA,103000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n";
// The body is that of kGga with 44 written for 48, so nothing but the checksum tells the two
// apart.
constexpr const char* kBadGga =
    "$GPGGA,103000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*44\r\n";
constexpr const char* kGsv = "$GPGSV,1,1,00*79\r\n";
constexpr const char* kOther = "HDT 123.4\r\n";

const RecordTime kStamp{2024, 1, 15, 10, 30, 0, 0, 15};
// A whole second, so a time field without decimals takes it as 044605 with nothing to round.
const Moment kLeaves = Moment(sys_days(2026y / December / 17)) + 4h + 46min + 5s;

// The list counts only for kDrop and kOnly; with kAll the options keep the filter they were built
// with.
NmeaOptions Options(bool retime, SentenceFilter::Mode mode = SentenceFilter::Mode::kAll,
                    const char* list = "") {
    NmeaOptions options;
    options.retime = retime;
    if (mode != SentenceFilter::Mode::kAll) {
        std::string fault;
        // FromList returns no filter for a list it refuses, so callers must pass a list that names
        // sentences properly, or this dereference is undefined.
        options.filter = *SentenceFilter::FromList(mode, list, fault);
    }
    return options;
}

TEST(RecordTreatment, FiltersCountsAndRetimesAsAsked) {
    const struct {
        const char* what;
        NmeaOptions options;
        const char* record;
        bool passes;
        bool bad;
        // Empty when no new text is made: the record goes as recorded, or is dropped.
        std::optional<std::string> retimed;
    } cases[] = {
        {"nothing asked: goes as recorded", Options(false), kGga, true, false, std::nullopt},
        {"a bad checksum is counted without options", Options(false), kBadGga, true, true,
         std::nullopt},
        {"retimed", Options(true), kGga, true, false,
         "$GPGGA,044605,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*49\r\n"},
        {"a bad checksum is not retimed", Options(true), kBadGga, true, true, std::nullopt},
        {"dropped by formatter", Options(true, SentenceFilter::Mode::kDrop, "GGA"), kGga, false,
         false, std::nullopt},
        {"a bad sentence is dropped by its address",
         Options(false, SentenceFilter::Mode::kDrop, "GPGGA"), kBadGga, false, true, std::nullopt},
        {"only GGA: GSV dropped", Options(false, SentenceFilter::Mode::kOnly, "GGA"), kGsv, false,
         false, std::nullopt},
        {"only GGA: no sentence dropped", Options(false, SentenceFilter::Mode::kOnly, "GGA"),
         kOther, false, false, std::nullopt},
        {"drop GGA: no sentence passes", Options(true, SentenceFilter::Mode::kDrop, "GGA"), kOther,
         true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new treatment for each case, so no row depends on what an earlier one left behind.
        RecordTreatment treatment(c.options);
        const TreatedRecord treated = treatment.Treat(c.record, kStamp, kLeaves);
        EXPECT_EQ(treated.passes, c.passes);
        // Counted apart from the filter: the bad GGA dropped by its address expects passes false
        // and bad true.
        EXPECT_EQ(treated.badChecksum, c.bad);
        EXPECT_EQ(treated.retimed, c.retimed);
    }
}

TEST(RecordTreatment, ReadsTheStampAsUtcAndRefusesDatesThatDoNotExist) {
    // 2024 has a 29 February. The last value, 60, is not added in: the moment expected ends at
    // 23:59:58.999.
    EXPECT_EQ(RecordedMoment(RecordTime{2024, 2, 29, 23, 59, 58, 999, 60}),
              Moment(sys_days(2024y / February / 29)) + 23h + 59min + 58s + 999ms);
    // 2023 is no leap year, so the result must be empty, not rolled over to 1 March.
    EXPECT_FALSE(RecordedMoment(RecordTime{2023, 2, 29, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(RecordedMoment(RecordTime{}));  // a line whose date could not be scanned
    EXPECT_FALSE(RecordedMoment(RecordTime{2024, 13, 1, 0, 0, 0, 0, 0}));
    // A record whose stamp has no date is sent as recorded even when retiming.
    RecordTreatment treatment(Options(true));
    // The same sentence is re-timed with kStamp in the table above, so only the missing date
    // accounts for the empty result.
    EXPECT_FALSE(treatment.Treat(kGga, RecordTime{}, kLeaves).retimed);
}

}  // namespace
}  // namespace sondrel::nmea

// Filters by formatter and by whole address, without regard to case; records that are no
// sentence pass unless only named sentences are sent.
#include "engine/nmea/sentence_filter.h"

#include <gtest/gtest.h>

namespace sondrel::nmea {
namespace {

using Mode = SentenceFilter::Mode;

SentenceFilter Filter(Mode mode, const char* list) {
    std::string fault;
    const auto filter = SentenceFilter::FromList(mode, list, fault);
    EXPECT_TRUE(filter) << fault;
    return filter.value_or(SentenceFilter());
}

TEST(SentenceFilter, PassesWhatTheListAsks) {
    const std::optional<std::string_view> none;
    const struct {
        Mode mode;
        const char* list;
        std::optional<std::string_view> address;
        bool passes;
    } cases[] = {
        {Mode::kOnly, "GGA,RMC", "GPGGA", true},
        {Mode::kOnly, "GGA,RMC", "GNRMC", true},
        {Mode::kOnly, "GGA,RMC", "GPGSV", false},
        {Mode::kOnly, "gga", "GPGGA", true},  // without regard to case
        {Mode::kOnly, "GPGGA", "GPGGA", true},
        {Mode::kOnly, "GPGGA", "GNGGA", false},  // a whole address names one talker
        {Mode::kOnly, "GGA", none, false},       // no sentence: only named ones pass
        {Mode::kOnly, "GGA", "PGGAX", false},
        {Mode::kOnly, "PGRME", "PGRME", true},
        {Mode::kOnly, "RME", "PGRME", false},  // a proprietary address has no formatter
        {Mode::kDrop, "GSV,aivdm", "GPGSV", false},
        {Mode::kDrop, "GSV,aivdm", "GLGSV", false},
        {Mode::kDrop, "GSV,aivdm", "AIVDM", false},
        {Mode::kDrop, "GSV,aivdm", "AIVDO", true},
        {Mode::kDrop, "GSV,aivdm", "GPGGA", true},
        {Mode::kDrop, "GSV,aivdm", none, true},  // no sentence passes a drop
        {Mode::kDrop, "VDM", "AIVDM", false},
        {Mode::kDrop, " GSV , GSA ", "GPGSA", false},  // blanks around names ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + std::string(c.address.value_or("(none)")));
        EXPECT_EQ(Filter(c.mode, c.list).Passes(c.address), c.passes);
    }
    EXPECT_TRUE(SentenceFilter().Passes(none));
    EXPECT_TRUE(SentenceFilter().Passes("GPGSV"));
}

TEST(SentenceFilter, KeepsNamesUpperCaseAndOnce) {
    EXPECT_EQ(Filter(Mode::kDrop, "gsv,GSV,aiVDM").Names(),
              (std::vector<std::string>{"GSV", "AIVDM"}));
}

TEST(SentenceFilter, RefusesListsThatNameNoSentence) {
    for (const char* list :
         {"", ",", "GGA,", ",GGA", "GGA,,RMC", "G-GA", "$GPGGA", "GGA RMC", " "}) {
        SCOPED_TRACE(list);
        std::string fault;
        EXPECT_FALSE(SentenceFilter::FromList(Mode::kOnly, list, fault));
        EXPECT_FALSE(fault.empty());
    }
}

}  // namespace
}  // namespace sondrel::nmea

#include "routines/latlon.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sondrel {
namespace {

TEST(LatLon, EncodeWritesTheExactLayouts) {
    struct Case {
        double x;
        int format;
        const char* text;
    } cases[] = {
        {45.5, 1, "4530.0000N"},
        {5.25, 1, "0515.0000N"},
        {-45.5, 1, "4530.0000S"},
        {90, 1, "9000.0000N"},
        {-90, 1, "9000.0000S"},
        {-0.0, 1, "0000.0000N"},
        {-120.5, 2, "12030.0000W"},
        {0.1, 2, "00006.0000E"},
        {180, 2, "18000.0000E"},
        {-180, 2, "18000.0000W"},
        {-0.0, 2, "00000.0000E"},
        {-120.5, 99, "-120.50000"},
        {180, 99, "180.00000"},
        {-180, 99, "-180.00000"},
        // Minutes that would print as 60.0000 are carried into the degrees.
        {45.99999999, 1, "4600.0000N"},
        {-119.999999999, 2, "12000.0000W"},
        {89.9999999, 1, "9000.0000N"},
        {45.999998, 1, "4559.9999N"},
        // Out of range, not a number, reserved or unknown formats: the empty text.
        {90.5, 1, ""},
        {180.1, 2, ""},
        {200, 99, ""},
        {std::nan(""), 1, ""},
        {std::nan(""), 99, ""},
        {std::numeric_limits<double>::infinity(), 2, ""},
        {10, 11, ""},
        {10, 12, ""},
        {10, 21, ""},
        {10, 22, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLatLon(c.x, c.format), c.text) << c.x << " in " << c.format;
    }
}

TEST(LatLon, UnknownFormatGoesToTheDebugTraceOnly) {
    std::vector<std::string> trace;
    auto previous = SetDebugTraceHook([&](const std::string& line) { trace.push_back(line); });
    EXPECT_EQ(EncodeLatLon(10, 3), "");
    EXPECT_EQ(EncodeLatLon(10, 11), "");  // reserved: quietly empty
    SetDebugTraceHook(previous);
    EXPECT_EQ(trace, std::vector<std::string>{"EncodeLatLon(): unknown format = 3\n"});
}

TEST(LatLon, DecodeFindsTheForm) {
    struct Case {
        const char* text;
        int format;
        double value;
    } cases[] = {
        {"4530.0000N", 1, 45.5},
        {"4530.0000s", 1, -45.5},
        {"  4530.0000N\t", 1, 45.5},
        {"12030.0000W", 2, -120.5},
        {"00006.0000E", 2, 0.1},
        {"45", 99, 45},
        {"-120", 99, -120},
        {"45,", 99, 45},
        {"45 m", 99, 45},
        {"180", 99, 180},
        // Tried as a latitude first: any text with a point reads in degrees and minutes.
        {"12030.0000", 1, 120.5},
        {"4530.5", 1, 45.5 + 0.5 / 60},
        {"-120.50000", 1, -1 + 20.5 / 60},
        {"45, N", -1, -7},
        {"200", -1, -7},
        {"abc", -1, -7},
        // Numbers read as atof reads them: hexadecimal too, infinity and not-a-number refused.
        {"0x10", 99, 16},
        {"-0X1e", 99, -30},
        {"inf", -1, -7},
        {"-infinity", -1, -7},
        {"nan", -1, -7},
        {"nan(1)", -1, -7},
        {"", 0, -7},
        {"   ", 0, -7},
    };
    for (const auto& c : cases) {
        double value = -7;
        EXPECT_EQ(DecodeLatLon(c.text, value), c.format) << "'" << c.text << "'";
        EXPECT_NEAR(value, c.value, 1e-9) << "'" << c.text << "'";
    }
}

TEST(LatLon, SingleFormDecoders) {
    EXPECT_EQ(DecodeLongitude("12030.0000"), -120.5);  // west without a letter
    EXPECT_EQ(DecodeLatitude("12030.0000"), 120.5);    // north without a letter
    const char* notLatitude[] = {"", "4530.0000W", "45N30.0000", "4530", "4530.0000E"};
    for (const char* text : notLatitude) EXPECT_EQ(DecodeLatitude(text), kInvalidLatLon) << text;
    const char* notLongitude[] = {"", "4530.0000N", "45W30.0000", "12030"};
    for (const char* text : notLongitude) EXPECT_EQ(DecodeLongitude(text), kInvalidLatLon) << text;
    EXPECT_EQ(DecodeLatitude(".5N"), 0.5 / 60);  // the whole text is the minutes
}

// A caller that keeps a decoder's answer in single precision still recognises the mark of a
// text not in the form (the largest float, exactly), and the mark is no position: nothing
// encodes it.
TEST(LatLon, TheMarkOfABadTextSurvivesSinglePrecisionAndIsNoPosition) {
    for (const double decoded : {DecodeLatitude("4530.0000W"), DecodeLongitude("45W30.0000")}) {
        const float kept = static_cast<float>(decoded);
        EXPECT_EQ(kept, std::numeric_limits<float>::max());
        EXPECT_EQ(static_cast<double>(kept), decoded);
        for (const int format : {1, 2, 99}) EXPECT_EQ(EncodeLatLon(decoded, format), "") << format;
    }
}

TEST(LatLon, EncodedTextsDecodeBack) {
    for (double x : {45.5, -33.25, 0.1, 89.75}) {
        double value = 0;
        EXPECT_EQ(DecodeLatLon(EncodeLatLon(x, 1), value), 1);
        EXPECT_NEAR(value, x, 1e-6);
    }
    for (double x : {-120.5, 179.125, 100.0}) {
        double value = 0;
        EXPECT_EQ(DecodeLatLon(EncodeLatLon(x, 2), value), 2);
        EXPECT_NEAR(value, x, 1e-6);
    }
}

TEST(LatLon, DegreesMinutesSeconds) {
    struct Case {
        const char* text;
        double degrees;
    } cases[] = {
        {"45:30:15", 45 + 30.0 / 60 + 15.0 / 3600},
        {"45d 30m 15s", 45 + 30.0 / 60 + 15.0 / 3600},
        {"-45:30:00", -45.5},
        {"0:30:00", 0.5},
        {"45 30 15", 45},
        {"45:-30:-15", 45 + 30.0 / 60 + 15.0 / 3600},
        {"45:30", 45.5},
        {"", 0},
        {"abc", 0},
        {"12.5:30.5", 12.5 + 30.5 / 60},
        {"0x10:30", 16.5},
        {"45:0x1e", 45.5},
    };
    for (const auto& c : cases) EXPECT_NEAR(DmsToDegrees(c.text), c.degrees, 1e-12) << c.text;

    struct Split {
        double x;
        int degrees;
        int minutes;
        double seconds;
    } splits[] = {
        {-45.5, -45, 30, 0.0},
        {-0.5, 0, 30, 0.0},  // the sign is lost below one degree
        {45.5 + 15.25 / 3600, 45, 30, 15.25},
        {1e300, INT32_MAX, 0, -1},  // held at the range's end; seconds not checked
    };
    for (const auto& s : splits) {
        std::int32_t degrees = 1, minutes = 1;
        double seconds = 1;
        DegreesToDms(s.x, degrees, minutes, seconds);
        EXPECT_EQ(degrees, s.degrees) << s.x;
        if (s.seconds >= 0) {
            EXPECT_EQ(minutes, s.minutes) << s.x;
            EXPECT_NEAR(seconds, s.seconds, 1e-6) << s.x;
        }
    }
}

TEST(LatLon, SignAndDistance) {
    EXPECT_EQ(Sign(2.5), 1);
    EXPECT_EQ(Sign(-1e-300), -1);
    EXPECT_EQ(Sign(0.0), 0);
    EXPECT_EQ(Sign(-0.0), 0);
    EXPECT_EQ(Sign(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(ScaledDistance(0, 0, 3, 4, 1), 5);
    EXPECT_DOUBLE_EQ(ScaledDistance(0, 0, 3, 4, 0.5), std::sqrt(13.0));
    EXPECT_DOUBLE_EQ(ScaledDistance(3, 4, 0, 0, 0), 3);
}

// Qt adopts the operator's locale at start-up; positions keep "." as their decimal point.
TEST(LatLon, TextsKeepTheirPointUnderAnotherLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    double value = 0;
    const int format = DecodeLatLon("4530.5000N", value);
    const double degrees = DmsToDegrees("12.5:30");
    const std::string encoded = EncodeLatLon(-120.5, 99);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(format, 1);
    EXPECT_NEAR(value, 45.5 + 0.5 / 60, 1e-9);
    EXPECT_DOUBLE_EQ(degrees, 13);
    EXPECT_EQ(encoded, "-120.50000");
}

}  // namespace
}  // namespace sondrel

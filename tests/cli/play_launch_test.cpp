// A launch argument's feeds chosen without a dialog, by the rules of Sondrel's replay: the list
// search (a prefix without regard to case, from the second item on, then the first), the first
// file's time stamp for every category, the selection checks, and the port item.
#include "cli/play_launch.h"

#include <gtest/gtest.h>

namespace sondrel::play {
namespace {

using Names = std::vector<std::string>;

class PlayLaunchTest : public ::testing::Test {
  protected:
    // Enumeration order decides the lists: GPS2 is listed before GPS, so GPS is not listed.
    PlayLaunchTest()
        : catalogue_(BuildCatalogueFromNames({"GPS2_T1.raw", "GPS_T1.raw", "GYRO_T1.raw",
                                              "GYRO_T2.raw", "DEPTH_T1.raw", "WIND_T2.raw",
                                              "SPEED_T1.raw", "LOG_T1.raw", "HDT_T1.raw"})) {}

    LaunchFeedsRead Choose(const std::string& launch) {
        const auto argument = batch::ParseLaunchArgument(launch);
        EXPECT_TRUE(argument) << launch;
        return ChooseLaunchFeeds(*argument, catalogue_, "/data/SondrelData/");
    }
    std::string NameOf(std::int32_t key) const { return catalogue_.files.at(key); }

    Catalogue catalogue_;
};

TEST_F(PlayLaunchTest, SelectsByPrefixAndPlaysEachCategorysFileOfTheFirstTimeStamp) {
    const LaunchFeedsRead read = Choose("COM3@,5,gyro_T1.raw,DEP_T2.raw,");
    ASSERT_EQ(read.fault, "");
    EXPECT_EQ(read.feeds.port, "COM3");
    EXPECT_EQ(read.feeds.pollInterval, 5);
    EXPECT_EQ(read.feeds.timeStamp, "T1");  // the first file's, for every category
    EXPECT_EQ(read.feeds.categories, (Names{"GYRO", "DEPTH"}));
    ASSERT_EQ(read.feeds.keys.size(), 2u);
    EXPECT_EQ(NameOf(read.feeds.keys[0]), "GYRO_T1.raw");
    EXPECT_EQ(NameOf(read.feeds.keys[1]), "DEPTH_T1.raw");
    EXPECT_TRUE(read.feeds.missing.empty());
}

TEST_F(PlayLaunchTest, SearchesFromTheSecondItemSoAPrefixFindsALaterItemFirst) {
    // "G" matches GPS2 (item 0) and GYRO (item 1): the search begins after item 0.
    const LaunchFeedsRead read = Choose("COM1@,0,G_T1.raw,");
    ASSERT_EQ(read.fault, "");
    EXPECT_EQ(read.feeds.categories, (Names{"GYRO"}));
}

TEST_F(PlayLaunchTest, SelectsInListOrderAndOnceEach) {
    const LaunchFeedsRead read = Choose("COM1@,0,HDT_T1.raw,GPS_T1.raw,HDT_T1.raw,");
    ASSERT_EQ(read.fault, "");
    // "GPS" finds GPS2, the listed item it begins; the file looked for is GPS2's.
    EXPECT_EQ(read.feeds.categories, (Names{"GPS2", "HDT"}));
    ASSERT_EQ(read.feeds.keys.size(), 2u);
    EXPECT_EQ(NameOf(read.feeds.keys[0]), "GPS2_T1.raw");
}

TEST_F(PlayLaunchTest, LeavesOutACategoryWithoutAFileOfTheTimeStamp) {
    const LaunchFeedsRead read = Choose("COM1@,0,GYRO_T2.raw,DEPTH_T2.raw,");
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.feeds.keys.size(), 1u);
    EXPECT_EQ(NameOf(read.feeds.keys[0]), "GYRO_T2.raw");
    EXPECT_EQ(read.feeds.missing, (Names{"DEPTH_T2.raw"}));
}

TEST_F(PlayLaunchTest, AnUnknownPortNumberLeavesThePortToTheCaller) {
    const struct {
        const char* launch;
        const char* port;
    } cases[] = {{"COM60@,0,GYRO_T1.raw,", "COM60"},
                 {"COM61@,0,GYRO_T1.raw,", ""},
                 {"COM0@,0,GYRO_T1.raw,", ""},
                 {"LPT@,0,GYRO_T1.raw,", ""},
                 {"COM03@,0,GYRO_T1.raw,", "COM3"}};
    for (const auto& c : cases) {
        const LaunchFeedsRead read = Choose(c.launch);
        EXPECT_EQ(read.fault, "") << c.launch;
        EXPECT_EQ(read.feeds.port, c.port) << c.launch;
    }
}

TEST_F(PlayLaunchTest, StopsAtTheFirstFaultNamingTheFile) {
    const struct {
        const char* launch;
        const char* faultName;
        const char* faultBegins;
    } cases[] = {
        {"COM1@,0,GYRO_T1.raw,RADAR_T1.raw,", "RADAR_T1.raw", "no category \"RADAR\""},
        {"COM1@,0,GYRO_T9.raw,RADAR_T1.raw,", "GYRO_T9.raw", "no time stamp \"T9\""},
        {"COM1@,0,GYRO,", "GYRO", "no category \"\""},
        {"COM1@,0,", "", "You must select one timestamp"},
        {"COM1@,0,GPS_T1.raw,GYRO_T1.raw,DEPTH_T1.raw,WIND_T1.raw,SPEED_T1.raw,LOG_T1.raw,", "",
         "You may select up to 5 RAW files for simulation."},
    };
    for (const auto& c : cases) {
        const LaunchFeedsRead read = Choose(c.launch);
        EXPECT_EQ(read.faultName, c.faultName) << c.launch;
        EXPECT_TRUE(read.fault.starts_with(c.faultBegins)) << c.launch << ": " << read.fault;
        EXPECT_EQ(read.fault.find("\r\n"), std::string::npos) << c.launch;
    }
}

}  // namespace
}  // namespace sondrel::play

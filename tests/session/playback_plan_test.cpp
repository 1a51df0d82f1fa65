// The playback plan made from each input: a launch argument chosen among a catalogue by the list
// search (a prefix without regard to case, from the second item on, then the first), the dialog's
// selection with the rules of Start, and RAW file paths.
#include "session/playback_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "session/playback_switches.h"
#include "session/sentence_list.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using Names = std::vector<std::string>;

class LaunchPlanTest : public ::testing::Test {
  protected:
    // Enumeration order decides the lists: GPS2 is listed before GPS, so GPS is not listed.
    LaunchPlanTest()
        : catalogue_(BuildCatalogueFromNames({"GPS2_T1.raw", "GPS_T1.raw", "GYRO_T1.raw",
                                              "GYRO_T2.raw", "DEPTH_T1.raw", "WIND_T2.raw",
                                              "SPEED_T1.raw", "LOG_T1.raw", "HDT_T1.raw"})) {}

    PlanRead Plan(const std::string& launch, const PlayRequest& request = {}) const {
        return PlanLaunch(launch, catalogue_, "/data/SondrelData/", request);
    }
    std::string NameOf(std::int32_t key) const { return std::string(catalogue_.files.NameOf(key)); }
    Names FeedFiles(const PlaybackPlan& plan) const {
        Names names;
        for (const PlannedFeed& feed : plan.feeds) names.push_back(NameOf(feed.startKey));
        return names;
    }
    static Names Categories(const PlaybackPlan& plan) {
        Names names;
        for (const PlannedFeed& feed : plan.feeds) names.push_back(feed.category);
        return names;
    }

    Catalogue catalogue_;
};

TEST_F(LaunchPlanTest, SelectsByPrefixAndPlaysEachCategorysFileOfTheFirstTimeStamp) {
    PlayRequest request;
    request.settings.speed = 10;
    request.settings.once = true;
    const PlanRead read = Plan("COM3@,5,gyro_T1.raw,DEP_T2.raw,", request);
    ASSERT_TRUE(read.plan) << ::testing::PrintToString(read.refusals);
    const PlaybackPlan& plan = *read.plan;
    EXPECT_EQ(plan.output, "COM3");
    EXPECT_EQ(plan.settings.pollSeconds, 5);
    // The first file's time stamp, for every category, in list order.
    EXPECT_EQ(Categories(plan), (Names{"GYRO", "DEPTH"}));
    EXPECT_EQ(FeedFiles(plan), (Names{"GYRO_T1.raw", "DEPTH_T1.raw"}));
    EXPECT_TRUE(plan.notices.empty());
    ASSERT_TRUE(plan.files);
    EXPECT_EQ(plan.files->size(), catalogue_.files.size());
    EXPECT_FALSE(plan.directory);  // the data directory
    EXPECT_EQ(plan.settings.speed, 10);
    EXPECT_TRUE(plan.settings.once);
}

TEST_F(LaunchPlanTest, SearchesFromTheSecondItemSoAPrefixFindsALaterItemFirst) {
    // "G" matches GPS2 (item 0) and GYRO (item 1): the search begins after item 0.
    const PlanRead read = Plan("COM1@,0,G_T1.raw,");
    ASSERT_TRUE(read.plan);
    EXPECT_EQ(Categories(*read.plan), (Names{"GYRO"}));
}

TEST_F(LaunchPlanTest, SelectsInListOrderAndOnceEach) {
    const PlanRead read = Plan("COM1@,0,HDT_T1.raw,GPS_T1.raw,HDT_T1.raw,");
    ASSERT_TRUE(read.plan);
    // "GPS" finds GPS2, the listed item it begins; the file looked for is GPS2's.
    EXPECT_EQ(Categories(*read.plan), (Names{"GPS2", "HDT"}));
    EXPECT_EQ(FeedFiles(*read.plan), (Names{"GPS2_T1.raw", "HDT_T1.raw"}));
}

TEST_F(LaunchPlanTest, LeavesOutACategoryWithoutAFileOfTheTimeStampAndSaysSo) {
    const PlanRead read = Plan("COM1@,0,GYRO_T2.raw,DEPTH_T2.raw,");
    ASSERT_TRUE(read.plan);
    EXPECT_EQ(FeedFiles(*read.plan), (Names{"GYRO_T2.raw"}));
    EXPECT_EQ(read.plan->notices,
              (Names{"DEPTH_T2.raw: not among the recordings in /data/SondrelData/, that feed is "
                     "left out"}));
}

TEST_F(LaunchPlanTest, ThePortNumberNamesAPortOfTheListOrTheOutputMustBeGiven) {
    const struct {
        const char* launch;
        const char* output;  // "" refused
    } cases[] = {{"COM60@,0,GYRO_T1.raw,", "COM60"},
                 {"COM61@,0,GYRO_T1.raw,", ""},
                 {"COM0@,0,GYRO_T1.raw,", ""},
                 {"LPT@,0,GYRO_T1.raw,", ""},
                 {"COM03@,0,GYRO_T1.raw,", "COM3"}};
    for (const auto& c : cases) {
        const PlanRead read = Plan(c.launch);
        if (*c.output == '\0') {
            ASSERT_FALSE(read.plan) << c.launch;
            ASSERT_EQ(read.refusals.size(), 1u) << c.launch;
            EXPECT_NE(read.refusals[0].find(": no such port (COM1 to COM60; or give --to)"),
                      std::string::npos)
                << read.refusals[0];
            PlayRequest request;
            request.to = "udp://127.0.0.1:10110";
            const PlanRead given = Plan(c.launch, request);
            ASSERT_TRUE(given.plan) << c.launch;
            EXPECT_EQ(given.plan->output, "udp://127.0.0.1:10110");
            // The dialog takes the port text as its port box takes typed text: a port beyond
            // the list is a port, other text no output, with why.
            PlayRequest typed;
            typed.portAsTyped = true;
            const PlanRead asTyped = Plan(c.launch, typed);
            ASSERT_TRUE(asTyped.plan) << c.launch;
            if (std::string(c.launch).starts_with("COM61")) {
                EXPECT_EQ(asTyped.plan->output, "COM61");
                EXPECT_EQ(asTyped.plan->outputRefusal, "");
            } else {
                EXPECT_EQ(asTyped.plan->output, "") << c.launch;
                EXPECT_NE(asTyped.plan->outputRefusal, "") << c.launch;
            }
        } else {
            ASSERT_TRUE(read.plan) << c.launch;
            EXPECT_EQ(read.plan->output, c.output) << c.launch;
        }
    }
}

// Routes give feeds lines of their own by category; the others keep the plan's output.
TEST_F(LaunchPlanTest, RoutesGiveFeedsTheirOwnLinesAndANamedCategoryMustBePlayed) {
    PlayRequest request;
    request.routes = {{"gyro", "COM2"}, {"DEPTH", "udp://127.0.0.1:1"}, {"GYRO", "-"}};
    const PlanRead read = Plan("COM1@,0,GYRO_T1.raw,DEPTH_T1.raw,HDT_T1.raw,", request);
    ASSERT_TRUE(read.plan) << read.refusals.front();
    std::map<std::string, Names> lines;
    for (const PlannedFeed& feed : read.plan->feeds) lines[feed.category] = feed.lines;
    EXPECT_EQ(lines["GYRO"], (Names{"COM2", "-"}));
    EXPECT_EQ(lines["DEPTH"], (Names{"udp://127.0.0.1:1"}));
    EXPECT_EQ(lines["HDT"], Names{});
    EXPECT_EQ(read.plan->output, "COM1");
    // Each line once, in the order the feeds first name it.
    const Names planLines = PlanLines(*read.plan);
    EXPECT_EQ(std::set<std::string>(planLines.begin(), planLines.end()),
              (std::set<std::string>{"COM1", "COM2", "-", "udp://127.0.0.1:1"}));
    EXPECT_EQ(planLines.size(), 4u);

    // Every feed routed: no port is needed, and the plan's output is none of its lines.
    request.routes = {{"GYRO", "-"}};
    const PlanRead routed = Plan("COM99@,0,GYRO_T1.raw,", request);
    ASSERT_TRUE(routed.plan);
    EXPECT_EQ(PlanLines(*routed.plan), Names{"-"});

    request.routes = {{"GYRO", "-"}, {"RADAR", "-"}};
    const PlanRead refused = Plan("COM1@,0,GYRO_T1.raw,DEPTH_T1.raw,", request);
    EXPECT_FALSE(refused.plan);
    EXPECT_TRUE(refused.requestRefused);
    EXPECT_EQ(refused.refusals,
              Names{"--to RADAR=-: RADAR is none of the feeds played (GYRO, DEPTH)"});
}

// A negative poll interval is no interval: the recorded pace, with a notice.
TEST_F(LaunchPlanTest, ANegativePollIntervalKeepsTheRecordedPace) {
    const PlanRead read = Plan("COM1@,-5,GYRO_T1.raw,");
    ASSERT_TRUE(read.plan);
    EXPECT_EQ(read.plan->settings.pollSeconds, 0);
    EXPECT_EQ(read.plan->notices,
              (Names{"COM1@,-5,GYRO_T1.raw,: poll interval -5 is no interval, the records keep "
                     "their recorded pace"}));
    // The dialog asks its question instead; a poll interval of 0 is no question.
    EXPECT_TRUE(read.plan->asksPollInterval);
    EXPECT_FALSE(Plan("COM1@,0,GYRO_T1.raw,").plan->asksPollInterval);
    PlayRequest request;
    request.settings.pollSeconds = 2;
    request.pollGiven = true;
    const PlanRead given = Plan("COM1@,-5,GYRO_T1.raw,", request);
    ASSERT_TRUE(given.plan);
    EXPECT_EQ(given.plan->settings.pollSeconds, 2);
    EXPECT_TRUE(given.plan->notices.empty());
}

TEST_F(LaunchPlanTest, RefusesAtTheFirstFaultNamingTheFile) {
    const struct {
        const char* launch;
        const char* refusalBegins;
    } cases[] = {
        {"COM1@,0,GYRO_T1.raw,RADAR_T1.raw,", "RADAR_T1.raw: no category \"RADAR\""},
        {"COM1@,0,GYRO_T9.raw,RADAR_T1.raw,", "GYRO_T9.raw: no time stamp \"T9\""},
        {"COM1@,0,GYRO,", "GYRO: no category \"\""},
        {"COM1@,0,", "COM1@,0,: You must select one timestamp"},
        {"COM1@,0,GPS_T1.raw,GYRO_T1.raw,DEPTH_T1.raw,WIND_T1.raw,SPEED_T1.raw,LOG_T1.raw,",
         "COM1@,0,GPS_T1.raw,GYRO_T1.raw,DEPTH_T1.raw,WIND_T1.raw,SPEED_T1.raw,LOG_T1.raw,: You "
         "may select up to 5 RAW files for simulation."},
        {"COM1@,0,WIND_T1.raw,", "COM1@,0,WIND_T1.raw,: none of its files is among the recordings"},
        {"GYRO_T1.raw,", "GYRO_T1.raw,: Cannot find the serial port setting."},
    };
    for (const auto& c : cases) {
        const PlanRead read = Plan(c.launch);
        EXPECT_FALSE(read.plan) << c.launch;
        ASSERT_EQ(read.refusals.size(), 1u) << c.launch;
        EXPECT_TRUE(read.refusals[0].starts_with(c.refusalBegins)) << read.refusals[0];
        EXPECT_EQ(read.refusals[0].find("\r\n"), std::string::npos) << c.launch;
        // The look-up comes with every refusal of an argument that could be read, and the
        // selection check's refusal with the classic box the dialog shows.
        EXPECT_EQ(read.launchItems.has_value(), !std::string(c.launch).starts_with("GYRO"))
            << c.launch;
        if (std::string(c.refusalBegins).find(": You ") != std::string::npos) {
            EXPECT_TRUE(read.box.ends_with("\r\nClick OK to continue.")) << read.box;
        } else {
            EXPECT_EQ(read.box, "") << c.launch;
        }
    }
}

// Among the lists and the file index a driver holds, the plan is the catalogue's, but names no
// file index of its own: the driver plays from its own.
TEST_F(LaunchPlanTest, AmongADriversListsThePlanIsTheCataloguesWithoutItsFileIndex) {
    for (const char* launch : {"COM3@,5,gyro_T1.raw,DEP_T2.raw,", "COM1@,-5,GYRO_T1.raw,",
                               "COM1@,0,GYRO_T1.raw,WIND_T1.raw,", "COM1@,0,WIND_T1.raw,"}) {
        const PlanRead whole = Plan(launch);
        const PlanRead among = PlanLaunch(launch, catalogue_.categories, catalogue_.timeStamps,
                                          catalogue_.files, "/data/SondrelData/", {});
        EXPECT_EQ(among.refusals, whole.refusals) << launch;
        ASSERT_EQ(among.plan.has_value(), whole.plan.has_value()) << launch;
        if (!whole.plan) continue;
        EXPECT_FALSE(among.plan->files) << launch;
        EXPECT_EQ(FeedFiles(*among.plan), FeedFiles(*whole.plan)) << launch;
        EXPECT_EQ(among.plan->output, whole.plan->output) << launch;
        EXPECT_EQ(among.plan->settings.pollSeconds, whole.plan->settings.pollSeconds) << launch;
        EXPECT_EQ(among.plan->asksPollInterval, whole.plan->asksPollInterval) << launch;
        EXPECT_EQ(among.plan->notices, whole.plan->notices) << launch;
    }
}

// The dialog's replay looks its items up the same way, and shows its own boxes for a fault.
TEST_F(LaunchPlanTest, TheDialogsLookUpNamesItsItemsAndItsBoxes) {
    const auto items = [this](const std::string& launch) {
        const auto argument = batch::ParseLaunchArgument(launch);
        EXPECT_TRUE(argument) << launch;
        return argument ? ChooseLaunchItems(*argument, catalogue_.categories, catalogue_.timeStamps)
                        : LaunchItems{};
    };
    const LaunchItems found = items("COM3@,0,HDT_T1.raw,G_T2.raw,");
    EXPECT_EQ(found.fault, LaunchItems::Fault::kNone);
    EXPECT_EQ(found.portItem, 2);
    EXPECT_EQ(found.timeStamp, "T1");
    ASSERT_GE(found.timeStampItem, 0);
    EXPECT_EQ(catalogue_.timeStamps[static_cast<std::size_t>(found.timeStampItem)], "T1");
    Names chosen;
    for (const int item : found.categoryItems) {
        chosen.push_back(catalogue_.categories[static_cast<std::size_t>(item)]);
    }
    EXPECT_EQ(chosen, (Names{"GYRO", "HDT"}));

    EXPECT_EQ(LaunchFaultBoxText(items("COM3@,0,GYRO_T1.raw,RADAR_T1.raw,")),
              "Cannot find the category name:RADAR.");
    EXPECT_EQ(LaunchFaultBoxText(items("COM3@,0,GYRO_T9.raw,")),
              "The timestamp (T9) does not exist on the list.");
}

PlaybackSelection Selection(std::string port, Names categories, std::string timeStamp,
                            std::optional<std::int32_t> pollEntry = std::nullopt,
                            std::string startAtEntry = "") {
    PlaybackSelection selection;
    selection.port = std::move(port);
    selection.categories = std::move(categories);
    selection.timeStamp = std::move(timeStamp);
    selection.pollEntry = pollEntry;
    selection.startAtEntry = std::move(startAtEntry);
    return selection;
}

// Start's rules for the dialog's selection, in their order of precedence.
TEST(SelectionPlanTest, RefusesWithTheBoxOfTheFirstRuleBroken) {
    const RawFileIndex files{{0, "GPS_T1.raw"}, {1, "GYRO_T1.raw"}};
    const struct {
        PlaybackSelection selection;
        const char* refusal;  // "" for a plan
    } cases[] = {
        {Selection("COM1", {"GPS"}, "", std::nullopt, "nonsense"),
         "You must select one timestamp from list for simulation.\r\nClick OK to continue."},
        {Selection("COM1", {}, "T1", std::nullopt, "nonsense"),
         "You must select at least one RAW file for simulation.\r\nClick OK to continue."},
        {Selection("COM1", {"A", "B", "C", "D", "E", "F"}, "T1", std::nullopt, "nonsense"),
         "You may select up to 5 RAW files for simulation.\r\nClick OK to continue."},
        {Selection("COM1", {"GPS"}, "T1", std::nullopt, "12:00"),
         "Invalid start time \"12:00\": give a time of day as HH:MM:SS."},
        {Selection("COM1", {"GPS"}, "T1", std::nullopt, " 12:00:05 "), ""},
    };
    for (const auto& c : cases) {
        const PlanRead read = PlanSelection(c.selection, files, 0, 1.0);
        if (*c.refusal == '\0') {
            ASSERT_TRUE(read.plan);
            EXPECT_EQ(read.plan->settings.startAtMs, std::optional<std::int64_t>(43205000));
        } else {
            EXPECT_FALSE(read.plan);
            EXPECT_EQ(read.refusals, (Names{c.refusal}));
        }
    }
}

TEST(SelectionPlanTest, TakesThePollEntryOrTheIntervalInForceAndAsksAboutNone) {
    const RawFileIndex files{{0, "GPS_T1.raw"}, {1, "gyro_T1.raw"}};
    const struct {
        std::optional<std::int32_t> entry;
        std::int32_t seconds;
        bool asks;
    } cases[] = {{std::nullopt, 7, false}, {5, 5, false}, {0, 0, true}, {-3, 0, true}};
    for (const auto& c : cases) {
        const PlaybackSelection selection =
            Selection("COM2", {"GPS", "GYRO", "DEPTH"}, "T1", c.entry);
        const PlanRead read = PlanSelection(selection, files, 7, 2.5);
        ASSERT_TRUE(read.plan);
        EXPECT_EQ(read.plan->settings.pollSeconds, c.seconds);
        EXPECT_EQ(read.plan->asksPollInterval, c.asks);
        EXPECT_EQ(read.plan->settings.speed, 2.5);
        EXPECT_EQ(read.plan->output, "COM2");
        // Letter case does not matter to the look-up; a category without a file is passed over.
        ASSERT_EQ(read.plan->feeds.size(), 2u);
        EXPECT_EQ(read.plan->feeds[1].category, "GYRO");
        EXPECT_EQ(read.plan->feeds[1].startKey, 1);
        EXPECT_FALSE(read.plan->files);  // the session's own
    }
}

// Text typed into the port box is the output when it names one; other text leaves the plan
// without one and says why, for Start to fail with (after the poll interval question).
TEST(SelectionPlanTest, TypedPortTextIsTheOutputWhenItNamesOne) {
    const struct {
        const char* typed;
        const char* output;
        const char* refusal;  // its beginning
    } cases[] = {
        {"COM61 ", "COM61", ""},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", ""},
        {"udp://127.0.0.1:10110", "udp://127.0.0.1:10110", ""},
        {"relative/path", "", "'relative/path' is not a port: "},
        {"", "", "the port box is empty"},
    };
    for (const auto& c : cases) {
        PlaybackSelection selection = Selection(c.typed, {"GPS"}, "T1");
        selection.portSelected = false;
        selection.pollEntry = 0;
        const PlanRead read = PlanSelection(selection, {{0, "GPS_T1.raw"}}, 0, 1.0);
        ASSERT_TRUE(read.plan) << c.typed;
        EXPECT_EQ(read.plan->output, c.output) << c.typed;
        EXPECT_EQ(read.plan->outputRefusal.rfind(c.refusal, 0), 0u) << read.plan->outputRefusal;
        EXPECT_EQ(read.plan->outputRefusal.empty(), *c.refusal == '\0') << c.typed;
        EXPECT_TRUE(read.plan->asksPollInterval);  // the questions before the port still come
    }
}

// Re-timing and the sentence filter come from the dialog's check box, its only/leave-out choice
// and the list typed; a blank list plays every record, a bad one refuses Start, naming it.
TEST(SelectionPlanTest, TakesRetimeAndTheSentenceListOrRefusesTheList) {
    using Mode = nmea::SentenceFilter::Mode;
    const RawFileIndex files{{0, "GPS_T1.raw"}};
    const struct {
        bool retime;
        Mode mode;
        std::string entry;
        Mode filters;  // of the plan
        Names names;
        std::string refusal;  // empty for a plan
    } cases[] = {
        {false, Mode::kOnly, "", Mode::kAll, {}, ""},
        {true, Mode::kDrop, " \t ", Mode::kAll, {}, ""},
        {true, Mode::kOnly, "gga, GPRMC", Mode::kOnly, {"GGA", "GPRMC"}, ""},
        {false, Mode::kDrop, "GSV,AIVDM,gsv", Mode::kDrop, {"GSV", "AIVDM"}, ""},
        {false,
         Mode::kDrop,
         "GSV,G-A",
         Mode::kAll,
         {},
         "Invalid sentence list: 'G-A' is no sentence formatter or address (letters and digits, "
         "as GGA or GPGGA)."},
        {false,
         Mode::kOnly,
         "GGA,,RMC",
         Mode::kAll,
         {},
         "Invalid sentence list: 'GGA,,RMC' names no sentence between two commas or at an end."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        PlaybackSelection selection = Selection("COM1", {"GPS"}, "T1");
        selection.retime = c.retime;
        selection.sentenceMode = c.mode;
        selection.sentenceEntry = c.entry;
        const PlanRead read = PlanSelection(selection, files, 0, 1.0);
        if (!c.refusal.empty()) {
            EXPECT_FALSE(read.plan);
            EXPECT_EQ(read.refusals, (Names{c.refusal}));
            continue;
        }
        ASSERT_TRUE(read.plan);
        EXPECT_EQ(read.plan->settings.nmea.retime, c.retime);
        EXPECT_EQ(read.plan->settings.nmea.filter.Filters(), c.filters);
        EXPECT_EQ(read.plan->settings.nmea.filter.Names(), c.names);
    }
    // A bad start time is named before a bad list.
    PlaybackSelection both = Selection("COM1", {"GPS"}, "T1", std::nullopt, "9h");
    both.sentenceEntry = "-";
    EXPECT_EQ(PlanSelection(both, files, 0, 1.0).refusals,
              (Names{"Invalid start time \"9h\": give a time of day as HH:MM:SS."}));
}

// Save's line is the plan's: the selection as Start checks it, then a port of the list, then the
// entries as Start reads them; every category selected is written, with a file or not.
TEST(SavePlanTest, RefusesWithTheBoxOfTheFirstRuleBrokenOrGivesTheLine) {
    const auto typed = [](std::string port, std::string startAt = "", std::string list = "") {
        PlaybackSelection selection =
            Selection(std::move(port), {"GPS"}, "T1", std::nullopt, std::move(startAt));
        selection.portSelected = false;
        selection.sentenceEntry = std::move(list);
        return selection;
    };
    const std::string listRefusal = ReadSentenceList(nmea::SentenceFilter::Mode::kOnly, "-").error;
    ASSERT_NE(listRefusal, "");
    const struct {
        PlaybackSelection selection;
        const char* refusal;
    } cases[] = {
        {Selection("COM1", {}, "T1", std::nullopt, "9h"),
         "You must select at least one RAW file for simulation.\r\nClick OK to continue."},
        {typed("", "9h"), "You must select a serial port from the list.\r\nClick OK to continue."},
        {typed("/dev/ttyUSB0", "9h"),
         "'/dev/ttyUSB0' cannot be saved: a batch file keeps a port of the list (COM1 to COM60)."
         "\r\nPick one, and lead it to the line with its SONDREL_COMn setting in ZYL40.CFG."},
        {typed("COM3", "9h", "-"), "Invalid start time \"9h\": give a time of day as HH:MM:SS."},
        {typed("COM3", "", "-"), listRefusal.c_str()},
        {Selection("COM1", {"GPS"}, "T,1"),
         "Cannot save GPS_T,1.raw: a batch line separates its file names with \",\", so a name "
         "holding one cannot be saved.\r\nRename the file to save this selection."},
    };
    for (const auto& c : cases) {
        const SaveRead read = PlanSave(c.selection, 1.0);
        EXPECT_FALSE(read.launch) << c.refusal;
        EXPECT_EQ(read.refusal, c.refusal);
    }

    PlaybackSelection selection = typed(" COM3 ", "08:01:00", "gsv");
    selection.categories = {"GPS", "NOFILE"};
    selection.pollEntry = -4;
    selection.retime = true;
    selection.sentenceMode = nmea::SentenceFilter::Mode::kDrop;
    const SaveRead read = PlanSave(selection, 2.5);
    ASSERT_TRUE(read.launch) << read.refusal;
    EXPECT_EQ(read.launch->port, "COM3");
    EXPECT_EQ(read.launch->categories, (Names{"GPS", "NOFILE"}));
    EXPECT_EQ(read.launch->timeStamp, "T1");
    EXPECT_EQ(read.launch->pollInterval, 0);  // a negative entry is saved as none
    EXPECT_EQ(FormatPlaybackSwitches(read.switches),
              (Names{"--speed=2.5", "--start-at=08:01:00", "--retime", "--drop=GSV"}));
    // What the replay reads back from those switches is what was saved.
    EXPECT_EQ(ReadPlaybackSwitches(FormatPlaybackSwitches(read.switches)).switches, read.switches);
}

TEST(PathPlanTest, EachPathIsAFeedOfItsOwnAndAPathThatCannotPlayIsRefused) {
    test::TempDir dir;
    dir.Write("a/GPS_1.raw", "x");
    dir.Write("a/GPS_2.raw", "x");
    dir.Write("EMPTY_1.raw", "");
    const std::string first = dir.Root() + "a/GPS_1.raw", second = dir.Root() + "a/GPS_2.raw";
    PlayRequest request;
    request.settings.pollSeconds = 3;
    request.pollGiven = true;
    const PlanRead read = PlanPaths({first, second}, request);
    ASSERT_TRUE(read.plan);
    ASSERT_EQ(read.plan->feeds.size(), 2u);
    ASSERT_TRUE(read.plan->files);
    // A gap after each key, so the two files play as two chains and not as one.
    EXPECT_EQ(read.plan->files->NameOf(read.plan->feeds[0].startKey), first);
    EXPECT_EQ(read.plan->files->NameOf(read.plan->feeds[1].startKey), second);
    EXPECT_FALSE(read.plan->files->contains(read.plan->feeds[0].startKey + 1));
    EXPECT_EQ(read.plan->directory, std::optional<std::string>(""));
    EXPECT_EQ(read.plan->output, "-");
    EXPECT_EQ(read.plan->settings.pollSeconds, 3);

    // A path's category is its file name's, wherever the file lies.
    request.routes = {{"GPS", "-"}};
    dir.Write("x_y/HDT_1.raw", "x");
    const PlanRead routed = PlanPaths({first, dir.Root() + "x_y/HDT_1.raw"}, request);
    ASSERT_TRUE(routed.plan);
    EXPECT_EQ(routed.plan->feeds[0].lines, Names{"-"});
    EXPECT_EQ(routed.plan->feeds[1].lines, Names{});
    request.routes = {{"x", "-"}};
    EXPECT_TRUE(PlanPaths({dir.Root() + "x_y/HDT_1.raw"}, request).requestRefused);

    const std::string missing = dir.Root() + "NONE_1.raw", empty = dir.Root() + "EMPTY_1.raw";
    const PlanRead refused = PlanPaths({missing, first, empty, dir.Root() + "a"}, {});
    EXPECT_FALSE(refused.plan);
    EXPECT_EQ(refused.refusals, (Names{missing + ": No such file or directory",
                                       empty + ": empty file, nothing to play",
                                       dir.Root() + "a: not a regular file"}));
}

}  // namespace
}  // namespace sondrel

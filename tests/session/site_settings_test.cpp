#include "session/site_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "routines/environment_variables.h"
#include "routines/site_configuration.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using test::ScopedEnv;

// A lookup over a fixed table, matched exactly.
SettingLookup Table(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        const auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(SiteSettings, LockFileFollowsTheSettings) {
    const struct {
        std::map<std::string, std::string> values;
        std::string lockFile;
    } cases[] = {
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, "/run/user/1000/Sondrel.lock"},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000/"}}, "/run/user/1000/Sondrel.lock"},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"SONDREL_LOCK", "/somewhere/else.lock"}},
         "/somewhere/else.lock"},
        {{{"SONDREL_LOCK", ""}, {"XDG_RUNTIME_DIR", ""}}, "/tmp/Sondrel-1234.lock"},
        {{}, "/tmp/Sondrel-1234.lock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadSiteSettings(Table(c.values), 1234).lockFile, c.lockFile);
    }
}

TEST(SiteSettings, PortsLeadToTheirSettingElseTheSerialDevice) {
    const SiteSettings settings =
        ReadSiteSettings(Table({{"SONDREL_COM7", "/dev/ttyUSB3"},
                                {"SONDREL_COM8", ""},
                                {"SONDREL_COM60", "udp://127.0.0.1:10110"},
                                {"SONDREL_COM61", "/dev/never"}}),
                         0);
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM60", "udp://127.0.0.1:10110"},
        {"com2", "/dev/ttyS1"},
        {"COM7", "/dev/ttyUSB3"},
        {"COM8", "/dev/ttyS7"},    // an empty setting maps nothing
        {"COM61", "/dev/ttyS60"},  // beyond the list: read only when the environment names it
        {"COM0", ""},
        {"COM", ""},
        {"COM01", ""},
        {"COM1x", ""},
        {"LPT1", ""},
        {"COM-1", ""},
        {"COM99999999999", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PortDevice(settings, c.name), c.device) << c.name;
}

// A port beyond the list (typed into the dialog, or a player's --to) has its setting too, found
// among the environment's names whatever their case; the list's ports are read as before.
TEST(SiteSettings, PortsBeyondTheListAreReadWhenTheEnvironmentNamesThem) {
    ScopedEnv beyond("sondrel_com61", "/dev/pts/61");
    ScopedEnv far("SONDREL_COM1000", "udp://127.0.0.1:1000");
    ScopedEnv leadingZero("SONDREL_COM062", "/dev/never");
    ScopedEnv listed("SONDREL_COM5", "/dev/ttyUSB5");
    const SiteSettings settings = ReadSiteSettings(env::Get, 0, env::Names());
    EXPECT_EQ(PortDevice(settings, "COM61"), "/dev/pts/61");
    EXPECT_EQ(PortDevice(settings, "COM1000"), "udp://127.0.0.1:1000");
    EXPECT_EQ(PortDevice(settings, "COM62"), "/dev/ttyS61");  // COM062 names no port
    EXPECT_EQ(PortDevice(settings, "COM5"), "/dev/ttyUSB5");
    // Without the names, only the list's ports are looked up.
    EXPECT_EQ(PortDevice(ReadSiteSettings(env::Get, 0), "COM61"), "/dev/ttyS60");
}

TEST(SiteSettings, OtherSettings) {
    const SiteSettings none = ReadSiteSettings(Table({}), 0);
    EXPECT_FALSE(none.dataRoot);
    EXPECT_FALSE(none.executableDirectory);
    EXPECT_FALSE(none.unattended);
    const SiteSettings all = ReadSiteSettings(
        Table({{"ZYLSHIP", "/ship/"}, {"ZYLExe", "/opt/zyl/"}, {"SONDREL_UNATTENDED", "1"}}), 0);
    EXPECT_EQ(all.dataRoot, "/ship/");
    EXPECT_EQ(all.executableDirectory, "/opt/zyl/");
    EXPECT_TRUE(all.unattended);
    EXPECT_FALSE(ReadSiteSettings(Table({{"SONDREL_UNATTENDED", "yes"}}), 0).unattended);
}

// The two spellings of the data root are one setting: the environment's upper-case one counts,
// unless ZYL40.CFG wrote one, which then replaces both.
TEST(SiteSettings, DataRootIsOneSettingUnderBothSpellings) {
    test::TempDir dir;
    test::ScriptedBoxes boxes;
    const SiteConfigurationPlaces places{dir.Root(), dir.Root()};
    ScopedEnv upper("ZYLSHIP", "/a/");
    // env::Set replaces every spelling, so the second spelling goes in beside it by hand.
    ASSERT_EQ(::setenv("ZYLShip", "/b/", 1), 0);
    EXPECT_EQ(ReadSiteSettings(env::Get, 0).dataRoot, "/a/");

    dir.Write("ZYL40.CFG", "ZYLShip=/c/\n");
    ASSERT_EQ(LoadSiteConfiguration(places), 1);
    EXPECT_EQ(ReadSiteSettings(env::Get, 0).dataRoot, "/c/");
    EXPECT_EQ(::getenv("ZYLShip"), nullptr);
    ::unsetenv("ZYLShip");
}

}  // namespace
}  // namespace sondrel

// The port box's typed text read as a port: what it names, and the refusals that name it.
#include "session/typed_port.h"

#include <gtest/gtest.h>

namespace sondrel {
namespace {

TEST(TypedPortTest, PortsPathsAndAddressesNameTheLineAsTyped) {
    const struct {
        const char* typed;
        const char* output;
    } cases[] = {
        {"COM61", "COM61"},  // beyond the list: still a port
        {"com3", "com3"},
        {"  COM7\t", "COM7"},  // blanks around the text are no part of it
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/5", "/dev/pts/5"},
        {"/tmp/a b", "/tmp/a b"},  // a path is taken as written, blanks inside and all
        {"udp://127.0.0.1:10110", "udp://127.0.0.1:10110"},
        {"UDP://[::1]:9", "UDP://[::1]:9"},
        {"tcp://localhost:4001", "tcp://localhost:4001"},
        {"tcp-listen://:4002", "tcp-listen://:4002"},
    };
    for (const auto& c : cases) {
        const auto read = ReadTypedPort(c.typed);
        ASSERT_TRUE(read) << c.typed << ": " << read.Fault().reason;
        EXPECT_EQ(read.Value(), c.output);
    }
}

TEST(TypedPortTest, AnythingElseIsRefusedNamingTheTextAndWhy) {
    const struct {
        const char* typed;
        const char* why;  // a part of the reason after the quoted text
    } cases[] = {
        {"COM", "type COMn (COM1, COM2, ...), a device path"},
        {"COMx", "type COMn"},
        {"COM0", "type COMn"},
        {"COM01", "type COMn"},
        {"relative/path", "a device path such as /dev/ttyUSB0"},
        {"~/ttyUSB0", "a device path"},  // no expansion: not absolute
        {"$HOME/tty", "a device path"},
        {"tcp:nohost", "tcp://HOST:PORT"},
        {"-", "type COMn"},  // standard output is sondrel-play's, not a line of the dialog
        {"tcp://nohost", "missing port in 'nohost'"},
        {"udp://127.0.0.1:70000", "70000"},
        {"http://example.org:80", "unknown scheme 'http'"},
        {"#!?garbage", "type COMn"},
        // A path that is there but is no terminal is refused before anything opens it.
        {"/dev/null", "/dev/null is not a terminal"},
        {"/dev/zero", "/dev/zero is not a terminal"},
        {"/tmp", "/tmp is not a character device: a directory"},
    };
    for (const auto& c : cases) {
        const auto read = ReadTypedPort(c.typed);
        ASSERT_FALSE(read) << c.typed;
        const std::string& reason = read.Fault().reason;
        EXPECT_EQ(reason.rfind("'" + std::string(c.typed) + "' is not a port: ", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    }
    const auto empty = ReadTypedPort("  ");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.Fault().reason.rfind("the port box is empty: pick a port from the list", 0), 0u)
        << empty.Fault().reason;
}

TEST(TypedPortTest, OnlyAPortOfTheListCanBeSaved) {
    EXPECT_EQ(SavablePort("COM7"), "COM7");
    EXPECT_EQ(SavablePort(" com60 "), "COM60");  // written as the list writes it
    for (const char* typed : {"COM61", "/dev/ttyUSB0", "udp://127.0.0.1:10110", "", "COMx"}) {
        EXPECT_FALSE(SavablePort(typed)) << typed;
    }
    EXPECT_EQ(SavedPortRefusalText("/dev/ttyUSB0"),
              "'/dev/ttyUSB0' cannot be saved: a batch file keeps a port of the list (COM1 to "
              "COM60).\r\nPick one, and lead it to the line with its SONDREL_COMn setting in "
              "ZYL40.CFG.");
    EXPECT_EQ(SavedPortRefusalText(""),
              "You must select a serial port from the list.\r\nClick OK to continue.");
}

}  // namespace
}  // namespace sondrel

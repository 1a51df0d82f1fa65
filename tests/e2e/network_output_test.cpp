// The real program, started from a launch argument, playing to each kind of network output on
// 127.0.0.1: UDP datagrams, a TCP port it listens on (readers and a client that never reads),
// and a TCP server it connects to that comes late, goes away and comes back. A value COM1 cannot
// lead to fails Start with the port's box and the reason on standard error.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/arriving_stream.h"
#include "tests/e2e/numbered_feed.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;

constexpr Loopback kIpv4 = kLoopbacks[0];
static_assert(kIpv4.family == AF_INET);

std::string At(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

TEST(NetworkOutputs, UdpDatagramsAreThePayloadsInOrder) {
    TempDir root;
    const NumberedFeed gps("GPS", 15);
    const std::string file = gps.Write(root, "T1", 5ms);
    const UniqueFd receiver = BoundUdp(AF_INET, "127.0.0.1");
    UnattendedSondrel sondrel(root, "udp://" + At(LocalPort(receiver.Get())),
                              "COM1@,0," + file + ",");

    // Bound before Start, so nothing is missed: the file from its first record, and again.
    std::vector<std::string> expected = gps.payloads;
    expected.insert(expected.end(), gps.payloads.begin(), gps.payloads.end());
    std::vector<std::string> received;
    while (received.size() < expected.size()) {
        const auto datagram = ReceiveDatagram(receiver.Get(), kDeadline);
        ASSERT_TRUE(datagram) << "after " << received.size() << " datagrams\n" << sondrel.Errors();
        received.push_back(*datagram);
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

TEST(NetworkOutputs, ListeningPortFeedsEveryReaderAndDropsAClientThatNeverReads) {
    TempDir root;
    // Records near the longest a record line gives, 1 ms apart: about 200 KB a second, so a
    // client that does not read overflows its buffer within a second, while readers keep up.
    const NumberedFeed gps("GPS", 100, 200);
    const std::string file = gps.Write(root, "T1", 1ms);
    const std::uint16_t port = UnusedPort(kIpv4);
    UnattendedSondrel sondrel(root, "tcp-listen://" + At(port), "COM1@,0," + file + ",");

    ArrivingStream first(ConnectWithin(kIpv4, port, kDeadline));
    ASSERT_GE(first.Descriptor(), 0) << sondrel.Errors();
    ArrivingStream second(ConnectedTcp(kIpv4, port));
    const UniqueFd stalled = ConnectedTcp(kIpv4, port, 4096);

    // Three rounds of the file for each reader, and the stalled client gone.
    bool dropped = false;
    const auto enough = [&] {
        dropped = dropped || PeerGone(stalled.Get(), 0ms);
        return dropped && WholeRecords(first.Text()).size() >= 3 * gps.payloads.size() &&
               WholeRecords(second.Text()).size() >= 3 * gps.payloads.size();
    };
    EXPECT_TRUE(ReadUntil({&first, &second}, enough, kDeadline))
        << "dropped: " << dropped << ", records: " << WholeRecords(first.Text()).size() << " and "
        << WholeRecords(second.Text()).size() << "\n"
        << sondrel.Errors();
    for (const ArrivingStream* reader : {&first, &second}) {
        EXPECT_FALSE(reader->Ended());
        EXPECT_TRUE(gps.FollowOneAnother(WholeRecords(reader->Text())));
    }

    // The readers now stop reading too; ending the program waits for none of them.
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

TEST(NetworkOutputs, ConnectionToAServerThatComesLateAndComesBackCarriesWholeRecords) {
    TempDir root;
    const NumberedFeed gps("GPS", 40, 40);
    const std::string file = gps.Write(root, "T1", 10ms);
    const std::uint16_t port = UnusedPort(kIpv4);
    const std::string name = "Sondrel: COM1 (tcp://" + At(port) + ")";
    UnattendedSondrel sondrel(root, "tcp://" + At(port), "COM1@,0," + file + ",");

    // Nobody listens yet: Start goes through and the line is reported lost.
    ASSERT_TRUE(sondrel.WaitForErrorLines(name + " lost: ")) << sondrel.Errors();
    for (int connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE("connection " + std::to_string(connection));
        UniqueFd listener = ListeningTcp(kIpv4, port);
        ArrivingStream server(AcceptWithin(listener.Get(), kDeadline));
        ASSERT_GE(server.Descriptor(), 0) << sondrel.Errors();
        ASSERT_TRUE(sondrel.WaitForErrorLines(name + " back", static_cast<std::size_t>(connection)))
            << sondrel.Errors();
        ASSERT_TRUE(ReadUntil(
            {&server},
            [&] { return WholeRecords(server.Text()).size() >= 2 * gps.payloads.size(); },
            kDeadline))
            << sondrel.Errors();
        // Each connection starts with a whole record, wherever in the file it falls.
        EXPECT_TRUE(gps.FollowOneAnother(WholeRecords(server.Text())));

        // The server goes away: no listener, and the connection closed.
        listener.Reset();
        server.Close();
        ASSERT_TRUE(
            sondrel.WaitForErrorLines(name + " lost: ", static_cast<std::size_t>(connection) + 1))
            << sondrel.Errors();
    }
    EXPECT_EQ(sondrel.ErrorLinesStartingWith(name + " back"), 2u) << sondrel.Errors();
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

TEST(NetworkOutputs, ValueThatLeadsNowhereFailsStartWithThePortBoxAndTheReason) {
    TempDir root;
    const NumberedFeed gps("GPS", 3);
    const std::string file = gps.Write(root, "T1", 10ms);
    // A port another program listens on.
    const UniqueFd holder = ListeningTcp(kIpv4, 0);
    const std::string held = At(LocalPort(holder.Get()));
    const struct {
        std::string value;
        std::string reason;  // a part of the reason that names the fault
    } cases[] = {
        {"udp://nohost", "missing port in 'nohost'"},
        {"udp://127.0.0.1:0", "port 0 is outside 1-65535"},
        {"udp://127.0.0.1:70000", "port 70000 is outside 1-65535"},
        {"http://x:1", "unknown scheme 'http'"},
        {"tcp://[::1", "missing ']'"},
        {"tcp-listen://" + held, "cannot listen on " + held + ": Address already in use"},
        {"COM7", "'COM7' is neither a device path"},
        {root.Root() + "no-such-tty", "no-such-tty: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        UnattendedSondrel sondrel(root, c.value, "COM1@,0," + file + ",");
        const std::string reasonLine = "Sondrel: COM1 (" + c.value + "): ";
        EXPECT_TRUE(sondrel.WaitForErrorLines("Sondrel: Error open the serial port.COM1"))
            << sondrel.Errors();
        ASSERT_TRUE(sondrel.WaitForErrorLines(reasonLine)) << sondrel.Errors();
        const std::string& errors = sondrel.Errors();
        const std::string reason = errors.substr(errors.find(reasonLine) + reasonLine.size());
        EXPECT_NE(reason.substr(0, reason.find('\n')).find(c.reason), std::string::npos) << errors;
        EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
    }
}

}  // namespace
}  // namespace sondrel::test

/*
 * Sends records through the UDP output to real sockets on the loopback interface and compares what
 * the receiver reads with what went in. The receiver is bound before the output is opened, because
 * its port becomes part of the destination. The cases cover record boundaries, broadcast, and the
 * refusal to send after a stop or a close. Each case builds its own sockets and output, so no
 * state passes between them.
 */
#include "engine/outputs/udp_output.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/outputs/open_output.h"
#include "tests/engine/outputs/line_event_log.h"
#include "tests/support/loopback.h"

namespace sondrel {
namespace {

using test::kLoopbacks;

std::vector<std::string> SomeRecords() {
    std::vector<std::string> records{
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        std::string(1400, 'L') + "\n",
    };
    // One record with all 256 byte values, NUL, CR and LF among them: a payload cut at a
    // terminator or changed as text would not compare equal.
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    records.push_back(everyByte);
    // These bring the list to 104 records. Their numbers make a swapped or lost datagram show up
    // in the comparison.
    for (int i = 0; i < 100; ++i) records.push_back("record " + std::to_string(i) + "\r\n");
    return records;
}

TEST(UdpOutput, DatagramsEqualTheRecordsInOrder) {
    for (const auto& loopback : kLoopbacks) {
        SCOPED_TRACE(loopback.name);
        if (!test::HasLoopback(loopback)) {
            GTEST_SKIP() << "the kernel has no " << loopback.name << " loopback address";
        }
        const auto receiver = test::BoundUdp(loopback.family, loopback.host);
        const NetAddress destination{loopback.host, test::LocalPort(receiver.Get())};
        test::LineEventLog events;
        auto output = OpenOutput("udp://" + FormatNetAddress(destination), events);
        ASSERT_TRUE(output) << output.Fault().reason;
        EXPECT_EQ(output.Value()->Where(), "udp://" + FormatNetAddress(destination));

        StopSignal stop;
        const auto records = SomeRecords();
        // Each record on its own, then all of them joined as a batch at max speed is: one
        // datagram per record either way.
        for (const auto& record : records) {
            ASSERT_EQ(output.Value()->Send(record, stop), SendResult::kSent);
        }
        std::string joined;
        // Offsets just past each record in the joined text: records of 3 and 5 bytes would give 3
        // and 8. Line ends could not replace them, since the all-bytes record has a line feed in
        // its middle.
        std::vector<std::size_t> ends;
        for (const auto& record : records) {
            joined += record;
            ends.push_back(joined.size());
        }
        ASSERT_EQ(output.Value()->SendJoined(joined, ends, stop), SendResult::kSent);
        // Round 0 reads the single sends, round 1 the batch. Nothing is read before both are sent,
        // so the receiver's socket has to queue all 208 datagrams.
        for (int round = 0; round < 2; ++round) {
            for (const auto& record : records) {
                const auto datagram = test::ReceiveDatagram(receiver.Get());
                ASSERT_TRUE(datagram.has_value());
                EXPECT_EQ(*datagram, record);
            }
        }
        EXPECT_EQ(events.Count(), 0u);
    }
}

TEST(UdpOutput, BroadcastReachesAReaderOnTheBroadcastAddress) {
    // Only a socket bound to the broadcast address itself receives a loopback broadcast.
    const auto receiver = test::BoundUdp(AF_INET, "127.255.255.255");
    const std::uint16_t port = test::LocalPort(receiver.Get());
    const auto destination = [&] {
        SocketAddress address = test::LoopbackAddress(kLoopbacks[0], port);
        reinterpret_cast<sockaddr_in*>(&address.storage)->sin_addr.s_addr = htonl(0x7fffffff);
        return address;
    }();
    // Without SO_BROADCAST the kernel refuses it: this test shows the output sets it.
    const auto plain = test::BoundUdp(AF_INET, "127.0.0.1");
    ASSERT_LT(::sendto(plain.Get(), "x", 1, 0, destination.Get(), destination.length), 0);
    ASSERT_EQ(errno, EACCES);

    test::LineEventLog events;
    auto output = OpenOutput("udp://127.255.255.255:" + std::to_string(port), events);
    ASSERT_TRUE(output) << output.Fault().reason;
    StopSignal stop;
    for (const char* record : {"$GPZDA,1*00\r\n", "$GPZDA,2*00\r\n"}) {
        ASSERT_EQ(output.Value()->Send(record, stop), SendResult::kSent);
        EXPECT_EQ(test::ReceiveDatagram(receiver.Get()), record);
    }
}

TEST(UdpOutput, NothingGoesOnceStoppedOrClosed) {
    const auto receiver = test::BoundUdp(AF_INET, "127.0.0.1");
    test::LineEventLog events;
    auto output = UdpOutput::Open({"127.0.0.1", test::LocalPort(receiver.Get())}, events);
    ASSERT_TRUE(output) << output.Fault().reason;
    StopSignal stopped;
    stopped.Raise();
    // The signal goes with the call, so a raised one stops this send while the output stays open.
    // The later send gets a signal that was never raised, so its kStopped can only come from
    // Close.
    EXPECT_EQ(output.Value()->Send("x", stopped), SendResult::kStopped);
    StopSignal running;
    output.Value()->Close();
    output.Value()->Close();  // idempotent
    EXPECT_EQ(output.Value()->Send("y", running), SendResult::kStopped);
    EXPECT_EQ(test::ReceiveDatagram(receiver.Get(), std::chrono::milliseconds(0)), std::nullopt);
}

}  // namespace
}  // namespace sondrel

#include "engine/outputs/serial_output.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <future>
#include <string>

#include "engine/outputs/open_output.h"
#include "tests/engine/outputs/line_event_log.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

std::string Records(int from, int to) {
    std::string records;
    for (int number = from; number < to; ++number) {
        records += "$GPZDA," + std::to_string(number) + ",16,12,2024,00,00*7A\r\n";
    }
    return records;
}

void SendEach(Output& output, const std::string& records, const StopSignal& stop) {
    for (std::size_t from = 0; from < records.size();) {
        const std::size_t end = records.find('\n', from) + 1;
        ASSERT_EQ(output.Send(std::string_view(records).substr(from, end - from), stop),
                  SendResult::kSent);
        from = end;
    }
}

TEST(SerialOutput, BytesArriveExactly) {
    test::PseudoTerminal pty;
    test::LineEventLog events;
    auto output = SerialOutput::Open(pty.SlavePath(), events);
    ASSERT_TRUE(output) << output.Fault().reason;
    EXPECT_EQ(output.Value()->Where(), pty.SlavePath());
    // A pseudo-terminal takes any rate and carries what its other end reads: no capacity.
    EXPECT_EQ(output.Value()->CapacityBytesPerSecond(), std::nullopt);
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    StopSignal stop;
    for (const std::string& record : {std::string("line\r\nnext\n"), everyByte}) {
        ASSERT_EQ(output.Value()->Send(record, stop), SendResult::kSent);
        EXPECT_EQ(pty.ReadExactly(record.size()), record);
    }
    EXPECT_EQ(events.Count(), 0u);
}

// The master never reads, so the line fills up as under flow control: Stop and Close must both
// cut the held-up send short.
TEST(SerialOutput, ASendHeldUpByAFullLineEndsAtStopAndAtClose) {
    const std::string flood(4 << 20, 'F');
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "stop");
        test::PseudoTerminal pty;
        test::LineEventLog events;
        auto output = SerialOutput::Open(pty.SlavePath(), events);
        ASSERT_TRUE(output) << output.Fault().reason;
        StopSignal stop;
        auto sending =
            std::async(std::launch::async, [&] { return output.Value()->Send(flood, stop); });
        pollfd arrived{pty.Master(), POLLIN, 0};
        ASSERT_EQ(::poll(&arrived, 1, 10000), 1);
        if (byClose) {
            output.Value()->Close();
        } else {
            stop.Raise();
        }
        ASSERT_EQ(sending.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(sending.get(), SendResult::kStopped);
        output.Value()->Close();
        EXPECT_EQ(events.Count(), 0u);
    }
}

// The line's far end goes away (socat ends, as an adapter is unplugged) and comes back under the
// same name: lost once, back once, and the stream resumes with whole records.
TEST(SerialOutput, ALostLineIsReopenedUnderItsName) {
    test::TempDir dir;
    test::SocatPair pair(dir.Path());
    pair.Start();
    auto far = pair.OpenTestEnd();
    test::LineEventLog events;
    auto output = OpenOutput(pair.ProgramEnd().string(), events);
    ASSERT_TRUE(output) << output.Fault().reason;
    Output& line = *output.Value();
    StopSignal stop;
    const std::string before = Records(0, 10);
    SendEach(line, before, stop);
    EXPECT_EQ(test::ReceiveExactly(far.Get(), before.size()), before);

    pair.Stop();
    far.Reset();
    // Whether a send or the idle watch finds it first, the loss is reported once.
    ASSERT_TRUE(
        test::WaitUntil([&] { return line.Send("gone\n", stop) == SendResult::kLineDown; }));
    ASSERT_TRUE(events.WaitForCount(1));
    const std::string lost = events.Events()[0];
    EXPECT_TRUE(lost == "lost: the device hung up" || lost == "lost: Input/output error") << lost;
    EXPECT_EQ(line.Send("gone\n", stop), SendResult::kLineDown);

    pair.Start();
    far = pair.OpenTestEnd();
    ASSERT_TRUE(events.WaitForCount(2));
    EXPECT_EQ(events.Events()[1], "back");
    const std::string after = Records(10, 20);
    SendEach(line, after, stop);
    EXPECT_EQ(test::ReceiveExactly(far.Get(), after.size()), after);
    EXPECT_EQ(events.Count(), 2u);

    // Held exclusively again after the reopen, with the same settings.
    test::LineEventLog other;
    auto second = OpenOutput(pair.ProgramEnd().string(), other);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.Fault().reason, pair.ProgramEnd().string() + " is already in use");
}

TEST(SerialOutput, StopAndCloseArePromptWhileTheLineIsDown) {
    test::TempDir dir;
    test::SocatPair pair(dir.Path());
    pair.Start();
    test::LineEventLog events;
    auto output = OpenOutput(pair.ProgramEnd().string(), events);
    ASSERT_TRUE(output) << output.Fault().reason;
    pair.Stop();
    ASSERT_TRUE(events.WaitForCount(1));

    StopSignal stop;
    stop.Raise();
    EXPECT_EQ(output.Value()->Send("x\n", stop), SendResult::kStopped);
    auto closing = std::async(std::launch::async, [&] { output.Value()->Close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    // Closed while down: it is not reopened behind the run's back.
    pair.Start();
    test::LineEventLog other;
    EXPECT_TRUE(OpenOutput(pair.ProgramEnd().string(), other));
    EXPECT_EQ(events.Count(), 1u);
}

}  // namespace
}  // namespace sondrel

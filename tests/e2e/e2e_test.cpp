// The real Sondrel executable, started as a rig starts it: a launch argument, unattended boxes,
// COM1 on a pseudo-terminal. What arrives at the far end is exactly the recorded payloads, each
// feed in its recorded order; SIGTERM and SIGINT take the Exit path and end it with status 0.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

struct Feed {
    std::string category;
    std::vector<std::string> payloads;  // each ends with "\n"
};

Feed MakeFeed(const std::string& category, const std::string& talker, int count) {
    Feed feed{category, {}};
    for (int i = 0; i < count; ++i) {
        feed.payloads.push_back("$" + talker + "," + std::to_string(i) + ",A*00\n");
    }
    return feed;
}

class SondrelProcess {
  public:
    SondrelProcess(const TempDir& root, const PseudoTerminal& port, const QStringList& arguments) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SONDREL_UNATTENDED", "1");
        environment.insert("ZYLSHIP", QString::fromStdString(root.Root()));
        environment.insert("SONDREL_COM1", QString::fromStdString(port.SlavePath()));
        environment.insert("SONDREL_LOCK", QString::fromStdString(root.Root() + "Sondrel.lock"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(SONDREL_TEST_BINARY_DIR "/app/Sondrel"), arguments);
    }
    ~SondrelProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QProcess& Process() { return process_; }

  private:
    QProcess process_;
};

// The lines of `sent` that begin with `talker`, in order.
std::vector<std::string> LinesOf(const std::string& sent, const std::string& talker) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < sent.size()) {
        const std::size_t end = sent.find('\n', start);
        if (end == std::string::npos) break;
        std::string line = sent.substr(start, end - start + 1);
        if (line.rfind("$" + talker + ",", 0) == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class EndToEndTest : public ::testing::Test {
  protected:
    void Write(const Feed& feed, const std::string& timeStamp, int gapMilliseconds) {
        std::string contents;
        for (std::size_t i = 0; i < feed.payloads.size(); ++i) {
            const std::string& payload = feed.payloads[i];
            contents += RawRecord(static_cast<int>(i) * gapMilliseconds,
                                  payload.substr(0, payload.size() - 1));
        }
        root_.Write("SondrelData/" + feed.category + "_" + timeStamp + ".raw", contents);
    }

    void ExpectExitWithStatusZeroOn(SondrelProcess& sondrel, int signal) {
        ASSERT_EQ(::kill(static_cast<pid_t>(sondrel.Process().processId()), signal), 0);
        ASSERT_TRUE(sondrel.Process().waitForFinished(10000));
        EXPECT_EQ(sondrel.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sondrel.Process().exitCode(), 0);
    }

    TempDir root_;
    PseudoTerminal port_;
};

TEST_F(EndToEndTest, TwoFeedsArriveExactlyInOrderThenSigtermEndsCleanly) {
    const Feed gps = MakeFeed("GPS", "GPGGA", 12);
    const Feed depth = MakeFeed("DEPTH", "SDDPT", 9);
    Write(gps, "T0115", 20);
    Write(depth, "T0115", 30);
    Write(MakeFeed("GYRO", "HEHDT", 3), "T0115", 10);  // not selected: never sent
    SondrelProcess sondrel(root_, port_, {"COM1@,0,GPS_T0115.raw,DEPTH_T0115.raw,"});

    // Read until both feeds have been sent whole once; they go round again after that.
    std::string sent;
    const auto complete = [&] {
        return LinesOf(sent, "GPGGA").size() >= gps.payloads.size() &&
               LinesOf(sent, "SDDPT").size() >= depth.payloads.size();
    };
    for (int attempt = 0; attempt < 100 && !complete(); ++attempt) {
        sent += port_.ReadUntil("\n", std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(complete()) << sent;

    // Every byte belongs to a whole payload of a selected feed, in the feed's order.
    std::size_t wholeLines = LinesOf(sent, "GPGGA").size() + LinesOf(sent, "SDDPT").size();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), static_cast<long>(wholeLines));
    EXPECT_EQ(sent.back(), '\n');
    for (const Feed* feed : {&gps, &depth}) {
        const auto lines = LinesOf(sent, feed == &gps ? "GPGGA" : "SDDPT");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], feed->payloads[i % feed->payloads.size()])
                << feed->category << " line " << i;
        }
    }

    ExpectExitWithStatusZeroOn(sondrel, SIGTERM);
}

TEST_F(EndToEndTest, SigintWhileFiveFeedsFloodEndsCleanly) {
    QString argument = "COM1@,0,";
    for (const char* category : {"A", "B", "C", "D", "E"}) {
        Write(MakeFeed(category, std::string("FL") + category, 50), "1", 0);
        argument += QString("%1_1.raw,").arg(category);
    }
    SondrelProcess sondrel(root_, port_, {argument});
    // Flooding: well past the first pass of one feed. Reading then stops, so the port fills up
    // and writes wait on it when the signal comes.
    std::string sent;
    for (int attempt = 0; attempt < 100 && sent.size() < 20000; ++attempt) {
        sent += port_.ReadExactly(20000 - sent.size(), std::chrono::milliseconds(200));
    }
    ASSERT_GE(sent.size(), 20000u);
    ExpectExitWithStatusZeroOn(sondrel, SIGINT);
}

}  // namespace
}  // namespace sondrel::test

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

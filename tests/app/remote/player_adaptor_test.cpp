// The player on the real dialog, offered on a private bus: what the operator does with the
// dialog's own buttons and speed list reaches real followers (playerctl --follow, dbus-monitor)
// as PropertiesChanged, and what playerctl reads matches the dialog. The dialog lives in this
// process, so the tests turn its event loop while they wait for the followers.
#include <unistd.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>

#include "app/remote/mpris_remote.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/app/remote/bus_client.h"
#include "tests/app/remote/private_bus.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/child_process.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = static_cast<int>(kDeadline.count());

class PlayerAdaptorTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
        // A record every 100 ms for a minute: the feed plays all through a test.
        std::string recording;
        for (int n = 0; n < 600; ++n)
            recording += RawRecord(n * 100LL, "$GPS," + std::to_string(n));
        AddRawFile("GPS_1.raw", recording);
        dialog_ = StartDialog();
        Select(*dialog_, {"GPS"}, "1");
        remote_ = remote::MprisRemote::Offer(
            *dialog_, QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()),
                                                    QStringLiteral("player-adaptor-test")));
    }
    void TearDown() override {
        remote_.reset();
        dialog_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("player-adaptor-test"));
        DialogTest::TearDown();
    }

    // A real client run in the background, its standard output collected with its errors.
    std::unique_ptr<ChildProcess> Follow(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 1>&2"});
        return std::make_unique<ChildProcess>(argv, bus_.Environment(), "/");
    }
    // Turns the event loop (the dialog answers the followers' questions) until `follower` has
    // written `text`.
    static bool WaitForOutput(ChildProcess& follower, const std::string& text) {
        return QTest::qWaitFor([&] { return follower.Errors().find(text) != std::string::npos; },
                               kWaitMs);
    }
    // Runs playerctl while the event loop turns, so the dialog can answer it.
    std::string Playerctl(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{"playerctl"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Run(argv);
    }
    // Calls a method of the player with dbus-send, likewise.
    std::string Send(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{"dbus-send", "--bus=" + bus_.Address(), "--print-reply",
                                      "--dest=" + remote_->ServiceName().toStdString(),
                                      "/org/mpris/MediaPlayer2"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Run(argv);
    }
    std::string Run(const std::vector<std::string>& argv) const {
        auto client = Follow(argv);
        const bool ended = QTest::qWaitFor(
            [&] { return client->WaitForExit(std::chrono::milliseconds(0)).has_value(); }, kWaitMs);
        if (!ended) return "(playerctl did not end)";
        std::string text = client->Errors();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    PrivateBus bus_;
    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
    std::unique_ptr<MainDialog> dialog_;
    std::unique_ptr<remote::MprisRemote> remote_;
};

TEST_F(PlayerAdaptorTest, TheDialogsButtonsReachPlayerctlFollow) {
    ASSERT_TRUE(remote_);
    EXPECT_EQ(remote_->ServiceName().toStdString(),
              "org.mpris.MediaPlayer2.sondrel.instance" + std::to_string(::getpid()));
    auto follow = Follow({"playerctl", "--follow", "-p", "sondrel", "status"});
    ASSERT_TRUE(WaitForOutput(*follow, "Stopped\n")) << follow->Errors();

    Controls(dialog_).startButton->click();
    ASSERT_TRUE(WaitForOutput(*follow, "Stopped\nPlaying\n")) << follow->Errors();
    EXPECT_EQ(Playerctl({"-p", "sondrel", "metadata", "title"}), "COM1: GPS");
    Controls(dialog_).pauseButton->click();
    ASSERT_TRUE(WaitForOutput(*follow, "Playing\nPaused\n")) << follow->Errors();
    Controls(dialog_).pauseButton->click();
    ASSERT_TRUE(WaitForOutput(*follow, "Paused\nPlaying\n")) << follow->Errors();
    Controls(dialog_).stopButton->click();
    ASSERT_TRUE(WaitForOutput(*follow, "Playing\nStopped\n")) << follow->Errors();
    EXPECT_EQ(follow->Errors(), "Stopped\nPlaying\nPaused\nPlaying\nStopped\n");
}

TEST_F(PlayerAdaptorTest, TheSpeedListIsAnnouncedAsTheRate) {
    ASSERT_TRUE(remote_);
    auto monitor = Follow({"dbus-monitor", "--address", bus_.Address(),
                           "type='signal',interface='org.freedesktop.DBus.Properties',"
                           "member='PropertiesChanged'"});
    // dbus-monitor tells of its own name first: it listens from then on.
    ASSERT_TRUE(WaitForOutput(*monitor, "NameAcquired")) << monitor->Errors();

    Controls(dialog_).speedCombo->setCurrentIndex(
        Controls(dialog_).speedCombo->findText("5\u00D7"));
    ASSERT_TRUE(WaitForOutput(*monitor, "string \"Rate\"\n         variant             double 5"))
        << monitor->Errors();
    EXPECT_EQ(Playerctl({"-p", "sondrel", "status"}), "Stopped");
    // "max" has no factor: it reads as the fastest rate.
    Controls(dialog_).speedCombo->setCurrentIndex(Controls(dialog_).speedCombo->findText("max"));
    ASSERT_TRUE(WaitForOutput(*monitor, "double 100")) << monitor->Errors();
}

TEST_F(PlayerAdaptorTest, PlayerctlSeeksTheRunAndEverySeekIsAnnounced) {
    ASSERT_TRUE(remote_);
    auto monitor =
        Follow({"dbus-monitor", "--address", bus_.Address(),
                "type='signal',interface='org.freedesktop.DBus.Properties',"
                "member='PropertiesChanged'",
                "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'"});
    ASSERT_TRUE(WaitForOutput(*monitor, "NameAcquired")) << monitor->Errors();
    const auto position = [&] { return dialog_->Session().Position().value_or(-1s).count(); };
    // Nothing plays: nothing to seek.
    EXPECT_EQ(Playerctl({"-p", "sondrel", "position"}), "0.000000");
    EXPECT_EQ(Send({"org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
                    "string:CanSeek"})
                  .find("boolean true"),
              std::string::npos);

    Controls(dialog_).startButton->click();
    // The feeds tell the timeline a moment after Start; then CanSeek turns true, and the length
    // is in the metadata.
    ASSERT_TRUE(WaitForOutput(*monitor,
                              "string \"CanSeek\"\n         variant             boolean "
                              "true"))
        << monitor->Errors();
    EXPECT_EQ(Playerctl({"-p", "sondrel", "metadata", "mpris:length"}), "59900000");
    Controls(dialog_).pauseButton->click();  // the run stands still: every seek is exact

    struct Case {
        std::vector<std::string> arguments;
        long long expected;  // µs
    };
    const Case cases[] = {
        {{"position", "30"}, 30'000'000},   // SetPosition, with the current track id
        {{"position", "10+"}, 40'000'000},  // Seek, relative
        {{"position", "50-"}, 0},           // before the start: the start
        {{"position", "25.5"}, 25'500'000},
        {{"position", "60"}, 25'500'000},     // past the end: ignored
        {{"position", "40+"}, 25'500'000},    // likewise
        {{"position", "34.4+"}, 59'900'000},  // the very end is on the track
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"-p", "sondrel"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(Playerctl(arguments), "") << c.arguments[1];
        EXPECT_EQ(position(), c.expected) << c.arguments[1];
    }
    EXPECT_EQ(Playerctl({"-p", "sondrel", "position"}), "59.900000");
    EXPECT_TRUE(WaitForOutput(*monitor, "member=Seeked\n   int64 59900000\n")) << monitor->Errors();
    // Each seek told once, and the ignored ones not at all.
    const std::string seeks = monitor->Errors();
    std::size_t told = 0;
    for (std::size_t at = seeks.find("member=Seeked"); at != std::string::npos;
         at = seeks.find("member=Seeked", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 5u);
    EXPECT_NE(seeks.find("int64 25500000"), std::string::npos);

    // A track id that is not the current run's is ignored, as a position outside the track is.
    Send({"org.mpris.MediaPlayer2.Player.SetPosition", "objpath:/org/sondrel/Run0",
          "int64:1000000"});
    Send({"org.mpris.MediaPlayer2.Player.SetPosition", "objpath:/org/sondrel/Run1", "int64:-1"});
    EXPECT_EQ(position(), 59'900'000);
    Send({"org.mpris.MediaPlayer2.Player.SetPosition", "objpath:/org/sondrel/Run1",
          "int64:1000000"});
    EXPECT_EQ(position(), 1'000'000);

    // A seek from the dialog is told too.
    QTest::keyClick(Controls(dialog_).positionSlider, Qt::Key_Right);
    EXPECT_EQ(position(), 11'000'000);
    EXPECT_TRUE(WaitForOutput(*monitor, "member=Seeked\n   int64 11000000\n")) << monitor->Errors();

    // At max speed the clock follows the slowest feed and is sought as at any other speed.
    Controls(dialog_).speedCombo->setCurrentIndex(Controls(dialog_).speedCombo->findText("max"));
    EXPECT_TRUE(dialog_->CanSeek());
    Playerctl({"-p", "sondrel", "position", "20"});
    EXPECT_TRUE(WaitForOutput(*monitor, "member=Seeked\n   int64 20000000\n")) << monitor->Errors();
}

}  // namespace
}  // namespace sondrel::test

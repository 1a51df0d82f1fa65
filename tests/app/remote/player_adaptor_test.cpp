// The player on the real dialog, offered on a private bus: what the operator does with the
// dialog's own buttons and speed list reaches real followers (playerctl --follow, dbus-monitor)
// as PropertiesChanged, and what playerctl reads matches the dialog. The dialog lives in this
// process, so the tests turn its event loop while they wait for the followers.
#include <unistd.h>

#include <QComboBox>
#include <QDBusConnection>
#include <QPushButton>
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

}  // namespace
}  // namespace sondrel::test

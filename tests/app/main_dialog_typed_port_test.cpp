// The port box's typed text on the real dialog: where its arrow label says it leads as it is
// typed, a Start that plays there (a port beyond the list, a pseudo-terminal's path, UDP and TCP
// on 127.0.0.1), and text that names no line, refused with the reason in the status line.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "session/message_texts.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

const std::string kArrow = "\u2192 ";

class TypedPortTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com61_.emplace("SONDREL_COM61", com61Line_.SlavePath());
        AddRawFile("GPS_1.raw", RawRecord(0, "$GPS,1") + RawRecord(1000, "$GPS,2"));
        dialog_ = StartDialog();
        Select(*dialog_, {"GPS"}, "1");
        dialog_->setWindowState(Qt::WindowNoState);
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    }

    // Replaces the port box's text by `text`, key by key, as the operator types it.
    void Type(const std::string& text) {
        QLineEdit* field = Controls(dialog_).portCombo.Widget()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromUtf8(text));
    }
    std::string Arrow() const { return Controls(dialog_).portTarget->text().toStdString(); }
    std::string Status() const { return Controls(dialog_).lineStatus->text().toStdString(); }
    bool Idle() const {
        return Controls(dialog_).startButton->isEnabled() &&
               !Controls(dialog_).stopButton->isEnabled() && !dialog_->PortOpen();
    }

    PseudoTerminal com61Line_;
    std::optional<ScopedEnv> com61_;
    std::unique_ptr<MainDialog> dialog_;
};

// Each typed form plays where its arrow says; the line's other end gets the records.
TEST_F(TypedPortTest, TypedPortsPlayWhereTheArrowSays) {
    PseudoTerminal pathLine;
    const UniqueFd udp = BoundUdp(AF_INET, "127.0.0.1");
    const UniqueFd listener = ListeningTcp(kLoopbacks[0], 0);
    const std::string udpAddress = "udp://127.0.0.1:" + std::to_string(LocalPort(udp.Get()));
    const std::string tcpAddress = "tcp://127.0.0.1:" + std::to_string(LocalPort(listener.Get()));
    const struct {
        std::string typed;
        std::string where;
        std::function<std::string()> received;
    } cases[] = {
        {"COM61", com61Line_.SlavePath(), [&] { return com61Line_.ReadExactly(7); }},
        {" " + pathLine.SlavePath() + " ", pathLine.SlavePath(),
         [&] { return pathLine.ReadExactly(7); }},
        {udpAddress, udpAddress, [&] { return ReceiveDatagram(udp.Get()).value_or(""); }},
        {tcpAddress, tcpAddress,
         [&] {
             const UniqueFd client = AcceptWithin(listener.Get());
             return client.Valid() ? ReceiveExactly(client.Get(), 7) : std::string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        EXPECT_EQ(Controls(dialog_).portCombo.GetCurSel(), -1);
        EXPECT_EQ(Arrow(), kArrow + c.where);
        Controls(dialog_).startButton->click();
        EXPECT_TRUE(DialogBoxes().empty()) << DialogBoxes()[0].text;
        EXPECT_TRUE(dialog_->PortOpen()) << Status();
        // A TCP line comes up in the background: the first record may be due before it is.
        const std::string received = c.received();
        const bool tcpLate = c.typed.starts_with("tcp://") && received == "$GPS,2\n";
        EXPECT_TRUE(received == "$GPS,1\n" || tcpLate) << received;
        Controls(dialog_).stopButton->click();
        EXPECT_TRUE(Idle());
    }
}

// The arrow follows each key, and an item picked again over the typed text leads where it did.
TEST_F(TypedPortTest, TheArrowFollowsTheTextAsItIsTyped) {
    Type("CO");
    EXPECT_EQ(Arrow(), "not a port");
    EXPECT_NE(Controls(dialog_).portTarget->toolTip().indexOf("'CO' is not a port"), -1);
    Type("COM6");
    EXPECT_EQ(Arrow(), kArrow + "/dev/ttyS5");
    QTest::keyClicks(Controls(dialog_).portCombo.Widget()->lineEdit(), "1");
    EXPECT_EQ(Arrow(), kArrow + com61Line_.SlavePath());
    Type("");
    EXPECT_EQ(Arrow(), "");
    // Down picks the item after the one selected before the typing (COM1): COM2.
    QTest::keyClick(Controls(dialog_).portCombo.Widget(), Qt::Key_Down);
    EXPECT_EQ(Controls(dialog_).portCombo.GetCurSel(), 1);
    EXPECT_EQ(Arrow(), kArrow + "/dev/ttyS1");
}

// Text that names no line: the port's error box, as for a port that cannot be opened, then the
// dialog idle, the status line naming the text and why, and standard error the same.
TEST_F(TypedPortTest, TextThatNamesNoLineIsRefusedNamingIt) {
    const struct {
        std::string typed;
        std::string arrow;
        std::string why;  // what the status line says after "Not started: "
    } cases[] = {
        {"", "", "the port box is empty: pick a port from the list, or type COMn"},
        {"COM", "not a port", "'COM' is not a port: type COMn (COM1, COM2, ...), a device path"},
        {"COMx", "not a port", "'COMx' is not a port: type COMn"},
        {"relative/path", "not a port", "'relative/path' is not a port: type COMn"},
        {"tcp:nohost", "not a port", "'tcp:nohost' is not a port: type COMn"},
        {"tcp://nohost", "not a port", "'tcp://nohost' is not a port: missing port in 'nohost'"},
        {"-", "not a port", "'-' is not a port: "},
        {"x;rm -rf ~ *", "not a port", "'x;rm -rf ~ *' is not a port: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_->Clear();
        Type(c.typed);
        EXPECT_EQ(Arrow(), c.arrow);
        Controls(dialog_).startButton->click();
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, PortOpenFailureText(c.typed));
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Status().rfind("Not started: " + c.why, 0), 0u) << Status();
    }
    // A port that opens plays afterwards, and the status line no longer names the refusal.
    boxes_->Clear();
    Type("COM61");
    Controls(dialog_).startButton->click();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(com61Line_.ReadExactly(7), "$GPS,1\n");
    EXPECT_EQ(Status().find("Not started"), std::string::npos) << Status();
}

// A typed path that does not open fails like a port of the list: its box, then idle, and the
// status line says why. One that is there but is no terminal is refused as the text is typed,
// before anything opens it.
TEST_F(TypedPortTest, ATypedPathThatDoesNotOpenSaysWhy) {
    const std::string missing = root_.Root() + "no-such-device";
    const std::string notATerminal = root_.Root() + "SondrelData/GPS_1.raw";
    const struct {
        std::string path;
        std::string arrow;
        std::string why;  // what the status line begins with after "Not started: "
    } cases[] = {
        {missing, kArrow + missing, missing + ": "},
        {notATerminal, "not a port", "'" + notATerminal + "' is not a port: " + notATerminal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        boxes_->Clear();
        Type(c.path);
        EXPECT_EQ(Arrow(), c.arrow);
        Controls(dialog_).startButton->click();
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Error open the serial port." + c.path);
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Status().rfind("Not started: " + c.why, 0), 0u) << Status();
        EXPECT_GT(Status().size(), ("Not started: " + c.why).size());
    }
}

}  // namespace
}  // namespace sondrel::test

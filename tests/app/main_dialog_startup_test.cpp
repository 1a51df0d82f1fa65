// The main dialog's start-up: title, controls, catalogue, port, and the end without a data root.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include "session/message_texts.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using StartupTest = DialogTest;

// Both files are empty, yet each is counted, so the catalogue is built from file names and not
// from contents. The two names differ before and after the underscore (GPS and GYRO, 20030101 and
// 2003), so each list must hold two entries.
TEST_F(StartupTest, TitleCatalogueAndInitialControlStates) {
    AddRawFile("GPS_20030101.raw", "");
    AddRawFile("GYRO_2003.raw", "");
    auto dialog = StartDialog();

    EXPECT_EQ(dialog->windowTitle().toStdString(),
              "Sondrel - v4.6  " + root_.Root() + "SondrelData/*.raw");
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    for (const Qt::WindowType box : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                     Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint}) {
        EXPECT_TRUE(dialog->windowFlags().testFlag(box)) << box;
    }

    EXPECT_EQ(Controls(dialog).categoryList.GetCount(), 2);
    EXPECT_EQ(Controls(dialog).timeStampList.GetCount(), 2);
    EXPECT_EQ(dialog->IndexedFiles(), 2u);
    // Nothing is chosen for the user: -1 means no current row, and the kept time stamp is empty as
    // well. A Start in this state is answered with the request to select a time stamp.
    EXPECT_EQ(Controls(dialog).categoryList.GetSelCount(), 0);
    EXPECT_EQ(Controls(dialog).timeStampList.GetCurSel(), -1);
    EXPECT_TRUE(Controls(dialog).chosenTimeStamp.empty());
    EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 0);

    // The index in the box is the port number less one, so index 0 is COM1 and index 59 is COM60.
    // Other tests pick ports by index and rely on this.
    EXPECT_EQ(Controls(dialog).portCombo.GetCount(), 60);
    EXPECT_EQ(Controls(dialog).portCombo.GetCurSel(), 0);
    EXPECT_EQ(Controls(dialog).portCombo.GetLBText(0), "COM1");
    EXPECT_EQ(Controls(dialog).portCombo.GetLBText(59), "COM60");

    // Stop is enabled here although nothing plays. This differs from the idle state after a run,
    // in which Stop is disabled, so the two states must not be merged.
    for (QPushButton* button : {Controls(dialog).startButton, Controls(dialog).stopButton,
                                Controls(dialog).exitButton, Controls(dialog).saveButton}) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    // As the default button, Start is what Enter presses while the focus is on a control that is
    // not itself a push button.
    EXPECT_TRUE(Controls(dialog).startButton->isDefault());
    EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), 0);
    EXPECT_TRUE(Controls(dialog).overridePollCheck.Widget()->isEnabled());
    EXPECT_TRUE(Controls(dialog).pollIntervalEdit.IsReadOnly());
    EXPECT_EQ(Controls(dialog).pollIntervalEdit.GetText(), "");
    EXPECT_TRUE(DialogBoxes().empty());
}

// The window is minimised before the launch argument's replay, so a rig started from a batch
// file plays with its window out of the way, as it does without one.
TEST_F(StartupTest, TheWindowIsMinimisedAlsoWhenALaunchArgumentFollows) {
    AddRawFile("GPS_T1.raw", RawRecord(0, "$GPS,1"));
    PseudoTerminal com2;
    const ScopedEnv port("SONDREL_COM2", com2.SlavePath());
    auto dialog = NewDialog({"COM2@,0,GPS_T1.raw,"});
    // The state when the replay presses Start, not only after start-up.
    bool minimisedAtStart = false;
    // Connected before StartUp(), because the replay begins inside that call and a later
    // connection would miss its signal. The PortOpen() test skips changes signalled while no port
    // is open, so the flag is set only from a state in which the replay has its port.
    QObject::connect(dialog.get(), &MainDialog::PlaybackChanged, [&] {
        if (dialog->PortOpen()) minimisedAtStart = dialog->windowState() & Qt::WindowMinimized;
    });
    ASSERT_TRUE(dialog->StartUp());
    EXPECT_TRUE(minimisedAtStart);
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMinimized);
    // Seven bytes are the six characters of $GPS,1 and the line end added when the record is sent.
    // The record lies at offset 0, so it leaves without a wait.
    EXPECT_EQ(com2.ReadExactly(7), "$GPS,1\n");
    EXPECT_TRUE(DialogBoxes().empty());
    // Ends the first run before a second dialog names the same port. No box has been shown up to
    // here, so the single box counted below must come from the second dialog.
    dialog->Exit();

    // A replay that ends start-up with its box: the window was minimised before it.
    auto refused = NewDialog({"COM2@,0,RADAR_T1.raw,"});
    // Only a GPS file exists, so the category RADAR taken from the file name is not in the
    // catalogue, and StartUp() returns false.
    EXPECT_FALSE(refused->StartUp());
    EXPECT_TRUE(refused->windowState() & Qt::WindowMinimized);
    ASSERT_EQ(DialogBoxes().size(), 1u);
    EXPECT_EQ(DialogBoxes()[0].text, "Cannot find the category name:RADAR.");
}

TEST_F(StartupTest, ControlTextsAndTabOrder) {
    auto dialog = StartDialog();
    std::vector<std::string> labels;
    // findChildren() visits the children in the order in which they were added, so the comparison
    // below fixes the order of the captions as well as their wording. A new label that shows a
    // state must be added to the exceptions, a new caption to the expected list.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        // The port's target, the line's status and load, the position's time and the count of
        // newer records show what is, not a caption.
        if (label == Controls(dialog).portTarget || label == Controls(dialog).lineStatus ||
            label == Controls(dialog).lineLoad || label == Controls(dialog).positionLabel ||
            label->objectName() == "IDC_NEWER_RECORDS") {
            continue;
        }
        labels.push_back(label->text().toStdString());
    }
    EXPECT_EQ(Controls(dialog).portTarget->text().toStdString(),
              "\u2192 " + dialog->Session().PortTarget("COM1"));
    EXPECT_TRUE(Controls(dialog).lineStatus->text().isEmpty());
    EXPECT_TRUE(Controls(dialog).lineLoad->text().isEmpty());
    EXPECT_TRUE(Controls(dialog).positionLabel->text().isEmpty());
    const auto* newer = dialog->findChild<const QLabel*>("IDC_NEWER_RECORDS");
    // An assertion that ends the test, since the pointer is dereferenced on the next line.
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->text().isEmpty());
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Select a serial port here :",
                          "RAW Record Category List : (Multiple selections)",
                          "Time Stamp List : (Single selection)",
                          "Current RAW Data In Simulator Processing :",
                          "Poll Interval in Seconds:",
                          "Speed:",
                          "Start at (HH:MM:SS):",
                          "NMEA sentences:",
                          "Feeds Playing :",
                          "Position:",
                      }));
    EXPECT_EQ(Controls(dialog).startButton->text(), "Start Simulation");
    EXPECT_EQ(Controls(dialog).stopButton->text(), "Stop Simulation");
    EXPECT_EQ(Controls(dialog).exitButton->text(), "Exit");
    EXPECT_EQ(Controls(dialog).saveButton->text(), "Save Selections");
    EXPECT_EQ(Controls(dialog).overridePollCheck.Widget()->text(), "Overide Poll Time");
    EXPECT_EQ(Controls(dialog).retimeCheck->text(), "Retime NMEA");

    const std::vector<QWidget*> expected = {
        Controls(dialog).categoryList.Widget(),
        Controls(dialog).timeStampList.Widget(),
        Controls(dialog).currentDataList.Widget(),
        Controls(dialog).portCombo.Widget(),
        Controls(dialog).startButton,
        Controls(dialog).stopButton,
        Controls(dialog).exitButton,
        Controls(dialog).saveButton,
        Controls(dialog).overridePollCheck.Widget(),
        Controls(dialog).pollIntervalEdit.Widget(),
        Controls(dialog).speedCombo,
        Controls(dialog).pauseButton,
        Controls(dialog).retimeCheck,
        Controls(dialog).startAtEdit.Widget(),
        Controls(dialog).sentenceMode,
        Controls(dialog).sentenceList,
        Controls(dialog).feedTable,
        Controls(dialog).positionSlider,
    };
    dialog->setWindowState(Qt::WindowNoState);
    // A child of a window that has not been shown reports isVisible() as false. The walk below
    // skips such widgets, so without show() its inner loop would circle the focus chain for ever.
    dialog->show();
    std::vector<QWidget*> order;
    QWidget* widget = expected.front();
    // The widget is recorded before the step to the next one, so the walk yields as many entries
    // as are expected, beginning with the category list. A stop that is missing or out of place
    // shifts the entries after it and fails the comparison.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        order.push_back(widget);
        // The focus chain is a ring of all widgets in the window, not just the Tab stops. Passed
        // over are those that take no focus, such as labels, hidden ones, those that hand their
        // focus to a proxy, and the inner parts of compound controls, whose parent is not the
        // dialog. The dialog itself is in the ring too and falls out by the same parent test.
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible() ||
                 widget->focusProxy() != nullptr || widget->parentWidget() != dialog.get());
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(dialog->focusWidget(), Controls(dialog).categoryList.Widget());
}

TEST_F(StartupTest, TimeStampSelectionIsKeptAndReplaced) {
    AddRawFile("GPS_1.raw", "");
    AddRawFile("GPS_2.raw", "");
    auto dialog = StartDialog();
    // Setting the row on the Qt widget emits its selection signals as a user's choice would, so
    // the dialog's handler runs and stores the text of row 1, which is 2.
    Controls(dialog).timeStampList.Widget()->setCurrentRow(1);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "2");
    Controls(dialog).timeStampList.Widget()->setCurrentRow(0);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "1");
    // A program selecting through the wrapper runs no handler.
    Controls(dialog).timeStampList.SetCurSel(1);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "1");
    // The highlight can go while the stored value stays, so the stored time stamp and the list's
    // current selection are not interchangeable.
    Controls(dialog).timeStampList.Widget()->clearSelection();
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "1");  // never cleared
}

TEST_F(StartupTest, TheUserCannotEmptyTheTimeStampSelection) {
    AddRawFile("GPS_1.raw", "");
    AddRawFile("GPS_2.raw", "");
    auto dialog = StartDialog();
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QListWidget* list = Controls(dialog).timeStampList.Widget();
    // visualItemRect() gives viewport coordinates, and the viewport is the widget that receives
    // the mouse events, so the click goes there and not to the list. The window must be exposed
    // first for the rectangles to be laid out.
    const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    };

    // In Qt's ordinary single selection a Ctrl+click on the selected item deselects it. The steps
    // below start from a selected row 0 to show that this list does not allow that.
    click(0, {});
    EXPECT_EQ(Controls(dialog).timeStampList.GetCurSel(), 0);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "1");
    // Ctrl+click and Ctrl+Space on the selected item keep it selected.
    click(0, Qt::ControlModifier);
    EXPECT_EQ(Controls(dialog).timeStampList.GetCurSel(), 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Controls(dialog).timeStampList.GetCurSel(), 0);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "1");
    // Ctrl+click on another item still moves the selection.
    click(1, Qt::ControlModifier);
    EXPECT_EQ(Controls(dialog).timeStampList.GetCurSel(), 1);
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "2");
}

TEST_F(StartupTest, DataRootWithoutTrailingSlashGivesAnEmptyCatalogue) {
    AddRawFile("GPS_1.raw", "");
    ship_.reset();
    // Here the root is set under the spelling ZYLShip, where other tests use ZYLSHIP. The title
    // checked below contains it, so this spelling is read too.
    ship_.emplace("ZYLShip", root_.Path().string());
    auto dialog = StartDialog();
    EXPECT_EQ(dialog->windowTitle().toStdString(),
              "Sondrel - v4.6  " + root_.Path().string() + "SondrelData/*.raw");
    EXPECT_EQ(Controls(dialog).categoryList.GetCount(), 0);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
    EXPECT_EQ(Controls(dialog).portCombo.GetCurSel(), 0);
}

TEST_F(StartupTest, SiteConfigurationIsReadFromThePlacesGiven) {
    // The fixture's directory stands for both places; its file moves the data root.
    root_.Write("ZYL40.CFG", "ZYLSHIP=" + root_.Root() + "elsewhere/\n");
    // GPS lies under the root named in the file and DEPTH under the fixture's own root. Finding
    // GPS alone shows that the configuration file replaces the root and does not add a second one.
    root_.Write("elsewhere/SondrelData/GPS_1.raw", "");
    AddRawFile("DEPTH_1.raw", "");
    auto dialog = StartDialog();
    EXPECT_EQ(dialog->windowTitle().toStdString(),
              "Sondrel - v4.6  " + root_.Root() + "elsewhere/SondrelData/*.raw");
    ASSERT_EQ(Controls(dialog).categoryList.GetCount(), 1);
    EXPECT_EQ(Controls(dialog).categoryList.GetText(0), "GPS");
    // This asks the service for its whole list, because DialogBoxes() stays empty in other tests
    // that run without a ZYL40.CFG, although start-up has a box for that case.
    EXPECT_TRUE(boxes_->Shown().empty());  // the file was found
}

TEST_F(StartupTest, WithoutDataRootTheDialogShowsTheMessageAndDoesNotRun) {
    ship_.reset();
    ship_.emplace("ZYLSHIP", std::nullopt);
    auto dialog = NewDialog();
    // False tells the caller not to run the dialog. The message has been shown by then, and the
    // window has never become visible.
    EXPECT_FALSE(dialog->StartUp());
    const auto shown = DialogBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Sondrel");
    EXPECT_EQ(shown[0].text, "Error Finding the ZYLShip name in ZYL40.CFG file");
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(dialog->isVisible());
}

// Records each box and, while the first one is open, asks the dialog to exit as SIGTERM does.
class ExitOnFirstBox : public MessageBoxService {
  public:
    // Runs inside StartUp(), in place of a real box. The request is recorded before the size is
    // tested, so a size of 1 marks the first box. The exit is requested before the answer is
    // returned, so start-up resumes with the exit already pending.
    int Show(const MessageBoxRequest& request) override {
        shown.push_back(request);
        if (shown.size() == 1 && dialog != nullptr) dialog->ExitOnRequest();
        return DefaultAnswer(request.buttons);
    }
    // Not owned. It stays null until the test sets it, because the service has to be installed
    // before the dialog exists; a box shown in between would be recorded without an exit request.
    MainDialog* dialog = nullptr;
    std::vector<MessageBoxRequest> shown;
};

TEST_F(StartupTest, ExitRequestedWhileAStartUpBoxIsOpenEndsStartUp) {
    AddRawFile("GYRO_T0115.raw", "");
    // No ZYL40.CFG in the fixture's directory: start-up's first box says so. Without the exit
    // request a second box would follow: the missing data root, or the rejected launch argument.
    const struct {
        bool dataRoot;
        std::vector<std::string> arguments;
    } cases[] = {
        {false, {}},
        {true, {"GYRO_T0115.raw,"}},
        {true, {"COM1@,0,GYRO_T0115.raw,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no data root" : c.arguments.front());
        // Lives for one pass of the loop, so each case sets or removes the data root for itself.
        ScopedEnv ship("ZYLSHIP", c.dataRoot ? std::optional(root_.Root()) : std::nullopt);
        auto boxes = std::make_shared<ExitOnFirstBox>();
        const auto previous = InstallMessageBoxService(boxes);
        auto dialog = NewDialog(c.arguments);
        boxes->dialog = dialog.get();
        EXPECT_FALSE(dialog->StartUp());
        // Put back before the assertions: a failing ASSERT leaves the test at once and would
        // otherwise keep this service installed for the tests that follow.
        InstallMessageBoxService(previous);

        // Later boxes would still be recorded, so a count of one proves that start-up stopped at
        // the first box and did not go on to the second.
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_NE(boxes->shown[0].text.find("ZYL40.CFG"), std::string::npos)
            << boxes->shown[0].text;
        EXPECT_TRUE(dialog->Exiting());
        // GYRO_T0115.raw is there to be listed in the cases that have a data root, so an empty
        // list shows that start-up ended before the catalogue was filled.
        EXPECT_EQ(Controls(dialog).categoryList.GetCount(), 0);
        EXPECT_EQ(dialog->IndexedFiles(), 0u);
        EXPECT_FALSE(dialog->PortOpen());
        EXPECT_FALSE(dialog->isVisible());
    }
}

QString SondrelExecutable() {
    // The directory macro must expand to a quoted string, as it is joined to the path by literal
    // concatenation at compile time.
    return QStringLiteral(SONDREL_TEST_BINARY_DIR "/app/Sondrel");
}

TEST_F(StartupTest, TheProgramWithoutDataRootEndsWithStatusZeroAfterTheMessage) {
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the test's environment, in which either spelling could be set, so both
    // are removed.
    environment.remove("ZYLSHIP");
    environment.remove("ZYLShip");
    // The offscreen platform lets the program create its windows on a machine without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SONDREL_UNATTENDED", "1");
    environment.insert("SONDREL_LOCK", QString::fromStdString(root_.Root() + "Sondrel.lock"));
    program.setProcessEnvironment(environment);
    program.start(SondrelExecutable(), {});
    // The exit status and code mean something only once the process has ended, so a timeout after
    // 20 seconds ends the test here.
    ASSERT_TRUE(program.waitForFinished(20000));
    // Checked apart from the code, because the exit code is valid only after a normal exit and not
    // after a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The line is the box's caption, a colon and its text. The check looks for it anywhere in the
    // output, since Qt may write lines of its own to standard error.
    EXPECT_TRUE(program.readAllStandardError().contains(
        "Sondrel: Error Finding the ZYLShip name in ZYL40.CFG file\n"));
}

}  // namespace
}  // namespace sondrel::test

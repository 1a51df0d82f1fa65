// The main dialog in a real window: run by dialog_in_window.sh on Xvfb under openbox, at
// 1366x768 and at scale 2, on the xcb platform. Five feeds play to a pseudo-terminal while the
// tests read the window: every feed's row whole inside the feed table, the current-data list
// showing its newest record (and staying put when scrolled up), and no control moving when the
// run starts, pauses, stops or a message comes and goes.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <map>

#include "app/current_data_view.h"
#include "app/status_view.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/scoped_env.h"

namespace sondrel::test {
namespace {

constexpr int kWaitMs = 20000;
const std::vector<std::string> kCategories = {"DEPTH", "ECHOSOUNDER", "GPS", "GYRO", "WIND"};

// Records 50 ms apart for a few minutes: the run plays on while the tests look.
std::string PlayingFile(const std::string& tag) {
    std::string contents;
    for (int i = 0; i < 4000; ++i) {
        contents += RawRecord(i * 50LL, "$" + tag + "," + std::to_string(i));
    }
    return contents;
}

class DialogWindowTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
        // The line is drained as it fills, as a listening instrument would.
        drain_ = std::make_unique<QSocketNotifier>(pty_.Master(), QSocketNotifier::Read);
        QObject::connect(drain_.get(), &QSocketNotifier::activated,
                         [this] { pty_.ReadAvailable(); });
        for (const std::string& category : kCategories) {
            AddRawFile(category + "_20260115.raw", PlayingFile(category));
        }
    }

    // The dialog restored from its minimised start, at its first size, mapped by openbox.
    std::unique_ptr<MainDialog> ShownDialog() {
        auto dialog = StartDialog();
        dialog->showNormal();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), kWaitMs));
        return dialog;
    }

    // Where each push button, combo box, the speed and the slider stand in the window.
    static std::map<std::string, QRect> Places(MainDialog& dialog) {
        std::map<std::string, QRect> places;
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(widget) == nullptr &&
                qobject_cast<QComboBox*>(widget) == nullptr &&
                qobject_cast<QSlider*>(widget) == nullptr) {
                continue;
            }
            if (widget->objectName().isEmpty() || !widget->isVisible()) continue;
            places[widget->objectName().toStdString()] =
                QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        }
        return places;
    }

    static bool Playing(MainDialog& dialog) {
        const QTableWidget& table = *Controls(dialog).feedTable;
        if (table.rowCount() != static_cast<int>(kCategories.size())) return false;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QTableWidgetItem* records = table.item(row, StatusView::kRecordsColumn);
            if (records == nullptr || records->text().toInt() < 3) return false;
        }
        return Controls(dialog).currentDataList.GetCount() == kCurrentDataEntries &&
               !Controls(dialog).lineLoad->text().isEmpty();
    }

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
    std::unique_ptr<QSocketNotifier> drain_;
};

TEST_F(DialogWindowTest, FiveFeedsFitAndTheWindowLiesOnTheScreen) {
    auto dialog = ShownDialog();
    // The window's inside lies on the screen (window_on_screen.sh measures the frame as openbox
    // draws it).
    const QRect screen = dialog->screen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(dialog->geometry()); }, kWaitMs))
        << dialog->geometry().x() << "," << dialog->geometry().y() << " "
        << dialog->geometry().width() << "x" << dialog->geometry().height();
    Select(*dialog, kCategories, "20260115");
    dialog->StartSimulation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*dialog); }, kWaitMs));

    // Every feed's row whole inside the table, none scrolled away.
    QTableWidget& table = *Controls(dialog).feedTable;
    EXPECT_EQ(table.verticalScrollBar()->value(), 0);
    for (int row = 0; row < table.rowCount(); ++row) {
        const QRect place = table.visualRect(table.model()->index(row, StatusView::kFileColumn));
        EXPECT_TRUE(table.viewport()->rect().contains(place))
            << "row " << row << " at " << place.y() << "+" << place.height() << " in "
            << table.viewport()->height();
    }

    // The current-data list shows its newest record whole at its bottom, and follows on.
    QListWidget& list = *Controls(dialog).currentDataList.Widget();
    const auto newestWhole = [&] {
        return list.viewport()->rect().contains(list.visualItemRect(list.item(list.count() - 1)));
    };
    EXPECT_TRUE(newestWhole());
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    const std::string newest = Controls(dialog).currentDataList.GetText(list.count() - 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Controls(dialog).currentDataList.GetText(list.count() - 1) != newest; },
        kWaitMs));
    EXPECT_TRUE(newestWhole());

    // Scrolled up by the wheel, it stays put and counts the newer records; scrolled back down by
    // the wheel, it follows again.
    if (list.verticalScrollBar()->maximum() > 0) {
        QScrollBar& bar = *list.verticalScrollBar();
        // The wheel turned over the list through the X server, as the operator's mouse does.
        const auto wheel = [&](const char* button, int clicks) {
            const QPoint middle = list.viewport()->mapToGlobal(list.viewport()->rect().center());
            const qreal ratio = list.devicePixelRatioF();
            QProcess::execute("xdotool",
                              {"mousemove", "--sync", QString::number(qRound(middle.x() * ratio)),
                               QString::number(qRound(middle.y() * ratio)), "click", "--repeat",
                               QString::number(clicks), button});
        };
        wheel("4", 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() < bar.maximum(); }, kWaitMs));
        ASSERT_EQ(list.count(), kCurrentDataEntries);
        const std::string top = Controls(dialog).currentDataList.GetText(0);
        const std::string bottom = Controls(dialog).currentDataList.GetText(list.count() - 1);
        const auto* newer = dialog->findChild<const QLabel*>("IDC_NEWER_RECORDS");
        ASSERT_NE(newer, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return newer->text().contains("newer"); }, kWaitMs));
        EXPECT_EQ(Controls(dialog).currentDataList.GetText(0), top);
        EXPECT_EQ(Controls(dialog).currentDataList.GetText(list.count() - 1), bottom);
        wheel("5", kCurrentDataEntries);
        ASSERT_TRUE(QTest::qWaitFor([&] { return newer->text().isEmpty(); }, kWaitMs));
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_EQ(list.count(), kCurrentDataEntries);
        EXPECT_NE(Controls(dialog).currentDataList.GetText(list.count() - 1), bottom)
            << "top " << top << ", " << list.count() << " entries";
        EXPECT_TRUE(newestWhole());
    } else {
        ADD_FAILURE() << "the list shows all " << list.count() << " entries: nothing to scroll";
    }
    dialog->StopSimulation();
}

// No push button, combo box or slider moves, whatever the run does or the lines below say.
TEST_F(DialogWindowTest, NothingMovesWhenTheRunStartsPausesOrStops) {
    auto dialog = ShownDialog();
    const auto idle = Places(*dialog);
    ASSERT_TRUE(idle.count("IDC_SPEED"));
    const auto expectUnmoved = [&](const char* when) {
        const auto now = Places(*dialog);
        for (const auto& [name, place] : idle) {
            EXPECT_EQ(now.at(name), place) << name << " " << when;
        }
    };
    Select(*dialog, kCategories, "20260115");
    dialog->StartSimulation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*dialog); }, kWaitMs));
    expectUnmoved("playing");
    dialog->PauseSimulation();
    QTest::qWait(StatusView::kRefreshInterval.count() * 2);
    expectUnmoved("paused");
    dialog->ResumeSimulation();
    dialog->StopSimulation();
    expectUnmoved("stopped");
    // A message in the status line, and a long one.
    Select(*dialog, kCategories, "20260115");
    dialog->SaveSelections();
    ASSERT_FALSE(Controls(dialog).lineStatus->text().isEmpty());
    expectUnmoved("with a status");
    Controls(dialog).lineStatus->setText(QString(400, 'x') + " " + QString(400, 'y'));
    Controls(dialog).lineLoad->setText("Line load: 1 B/s\nThe recordings need more");
    QCoreApplication::processEvents();
    expectUnmoved("with long lines");
}

// The captions in the rows below the classic controls sit on their fields' centre line.
TEST_F(DialogWindowTest, RowCaptionsSitOnTheirFieldsCentreLine) {
    auto dialog = ShownDialog();
    const auto centre = [&](const QWidget* widget) {
        return widget->mapTo(dialog.get(), widget->rect().center()).y();
    };
    const auto caption = [&](const char* text) -> const QLabel* {
        for (const QLabel* label : dialog->findChildren<const QLabel*>()) {
            if (label->text() == text) return label;
        }
        return nullptr;
    };
    const struct {
        const char* caption;
        const QWidget* field;
    } cases[] = {
        {"Speed:", Controls(dialog).speedCombo},
        {"Start at (HH:MM:SS):", Controls(dialog).startAtEdit.Widget()},
        {"NMEA sentences:", Controls(dialog).sentenceMode},
    };
    for (const auto& c : cases) {
        const QLabel* label = caption(c.caption);
        ASSERT_NE(label, nullptr) << c.caption;
        // The text's own middle: the label's centre, with the text centred in it.
        EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << c.caption;
        EXPECT_LE(std::abs(centre(label) - centre(c.field)), 1) << c.caption;
    }
}

}  // namespace
}  // namespace sondrel::test

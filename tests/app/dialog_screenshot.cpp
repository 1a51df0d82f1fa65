// Draws the main dialog while it plays into a PNG, on any platform (offscreen included):
//   QT_QPA_PLATFORM=offscreen dialog_screenshot <data root ending with "/"> <out.png>
// With --frame as a third argument, on a display with a window manager (the picture in docs/ is
// made on Xvfb at 1366x768 under openbox), the window is restored once it plays and taken from
// the screen with its frame and title bar.
// The dialog starts up on that data root as the program does, is restored from its minimised
// start and gets a selection (the first five categories, the first time stamp, start at
// 08:01:00, speed 2x). COM1 leads to a pseudo-terminal that this program opens and drains
// itself; once every feed has sent a few records and the line's load shows, the dialog is
// grabbed with QWidget::grab and exits. With SONDREL_UNATTENDED unset, boxes go to standard
// error anyway. (The sample data of scripts/sample-data begin at 08:00.)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QWindow>
#include <iostream>
#include <string>

#include "app/main_dialog.h"
#include "app/status_view.h"
#include "platform/unique_fd.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "tests/app/dialog_controls.h"

namespace {

constexpr int kRecordsEach = 4;
constexpr qint64 kDeadlineMs = 30000;

// True once the feed table shows every feed with kRecordsEach records sent, the line's load
// shows bytes sent and the position slider where the run stands.
bool ShowsEnough(const sondrel::MainDialog& dialog) {
    const QTableWidget& table = *Controls(dialog).feedTable;
    // The list repaints in batches; a grab in between would find it blank.
    if (table.rowCount() == 0 || !Controls(dialog).currentDataList.Widget()->updatesEnabled())
        return false;
    if (!Controls(dialog).positionSlider->isEnabled() ||
        Controls(dialog).positionLabel->text().isEmpty()) {
        return false;
    }
    if (!Controls(dialog).lineLoad->text().startsWith("Line load: ") ||
        Controls(dialog).lineLoad->text().startsWith("Line load: 0 ")) {
        return false;
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem* records = table.item(row, sondrel::StatusView::kRecordsColumn);
        if (records == nullptr || records->text().toInt() < kRecordsEach) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool withFrame = argc == 4 && std::string(argv[3]) == "--frame";
    if (argc != 3 && !withFrame) {
        std::cerr << "usage: dialog_screenshot <data root/> <out.png> [--frame]\n";
        return 2;
    }
    sondrel::InstallMessageBoxService(
        std::make_shared<sondrel::UnattendedMessageBoxService>(std::cerr));

    sondrel::UniqueFd line(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!line.Valid() || ::grantpt(line.Get()) != 0 || ::unlockpt(line.Get()) != 0) {
        std::cerr << "dialog_screenshot: no pseudo-terminal\n";
        return 1;
    }
    const char* device = ::ptsname(line.Get());
    if (device == nullptr) return 1;
    // Held open here too, so the line never reads as hung up before the dialog opens it.
    const sondrel::UniqueFd held(::open(device, O_RDWR | O_NOCTTY | O_CLOEXEC));
    QSocketNotifier drain(line.Get(), QSocketNotifier::Read);
    QObject::connect(&drain, &QSocketNotifier::activated, [&line, &drain] {
        std::string bytes(4096, '\0');
        if (::read(line.Get(), bytes.data(), bytes.size()) < 0) drain.setEnabled(false);
    });

    sondrel::env::Set("ZYLSHIP", argv[1]);
    sondrel::env::Set("SONDREL_COM1", device);
    sondrel::MainDialog dialog({});
    // The data root given is the one drawn: a ZYL40.CFG is looked for only there.
    dialog.SetSiteConfigurationPlaces(sondrel::SiteConfigurationPlaces{argv[1], argv[1]});
    if (!dialog.StartUp()) return 1;
    dialog.setWindowState(Qt::WindowNoState);
    dialog.show();
    for (int i = 0; i < std::min(5, Controls(dialog).categoryList.GetCount()); ++i) {
        Controls(dialog).categoryList.SetSel(i);
    }
    Controls(dialog).timeStampList.Widget()->setCurrentRow(0);
    Controls(dialog).startAtEdit.SetText("08:01:00");
    dialog.SetPlaybackSpeed(2.0);
    dialog.StartSimulation();
    if (!dialog.PortOpen()) {
        std::cerr << "dialog_screenshot: the dialog does not play\n";
        return 1;
    }

    QElapsedTimer waited;
    waited.start();
    while (!ShowsEnough(dialog)) {
        if (waited.elapsed() > kDeadlineMs) {
            std::cerr << "dialog_screenshot: the feeds did not play\n";
            return 1;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    QPixmap shot;
    if (withFrame) {
        // Start-up minimised the window; restored, it is drawn with its frame once the window
        // manager has framed it.
        dialog.showNormal();
        dialog.raise();
        dialog.activateWindow();
        while (!dialog.windowHandle()->isExposed() || dialog.isMinimized() ||
               dialog.frameGeometry() == dialog.geometry() || !ShowsEnough(dialog)) {
            if (waited.elapsed() > kDeadlineMs) {
                std::cerr << "dialog_screenshot: the window was not framed on screen\n";
                return 1;
            }
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        // The repaint that follows the restore, and the frame's own.
        QElapsedTimer settled;
        settled.start();
        while (settled.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 50);
        const QRect frame = dialog.frameGeometry();
        shot = dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    } else {
        shot = dialog.grab();
    }
    const bool saved = shot.save(QString::fromLocal8Bit(argv[2]));
    dialog.Exit();
    if (!saved) return 1;
    std::cout << "written " << argv[2] << " (" << dialog.width() << "x" << dialog.height()
              << ", title: " << dialog.windowTitle().toStdString() << ")\n";
    return 0;
}

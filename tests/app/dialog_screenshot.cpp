// Draws the main dialog into a PNG, on any platform (offscreen included):
//   QT_QPA_PLATFORM=offscreen dialog_screenshot <data root ending with "/"> <out.png>
// The dialog starts up on that data root as the program does, is restored from its minimised
// start, gets a selection (first two categories, first time stamp, override ticked) and is
// grabbed with QWidget::grab. With SONDREL_UNATTENDED unset, boxes go to standard error anyway.
#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <iostream>

#include "app/main_dialog.h"
#include "routines/environment.h"
#include "routines/message_box.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: dialog_screenshot <data root/> <out.png>\n";
        return 2;
    }
    sondrel::InstallMessageBoxService(
        std::make_shared<sondrel::UnattendedMessageBoxService>(std::cerr));
    sondrel::env::Set("ZYLSHIP", argv[1]);
    sondrel::MainDialog dialog({});
    // The data root given is the one drawn: a ZYL40.CFG is looked for only there.
    dialog.SetSiteConfigurationPlaces(sondrel::SiteConfigurationPlaces{argv[1], argv[1]});
    if (!dialog.StartUp()) return 1;
    dialog.setWindowState(Qt::WindowNoState);
    dialog.show();
    for (int i = 0; i < std::min(2, dialog.categoryList.GetCount()); ++i) {
        dialog.categoryList.SetSel(i);
    }
    dialog.timeStampList.Widget()->setCurrentRow(0);
    dialog.overridePollCheck.SetCheck(1);
    dialog.OverridePollTimeToggled();
    dialog.pollIntervalEdit.SetText("5");
    QApplication::processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[2]))) return 1;
    std::cout << "written " << argv[2] << " (" << dialog.width() << "x" << dialog.height()
              << ", title: " << dialog.windowTitle().toStdString() << ")\n";
    return 0;
}

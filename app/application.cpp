#include "app/application.h"

#include <QScreen>
#include <QSocketNotifier>
#include <iostream>
#include <memory>

#include "app/main_dialog.h"
#include "app/minimised_start.h"
#include "app/qt_message_box_service.h"
#include "app/remote/mpris_remote.h"
#include "app/window_cascade.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"

namespace sondrel {

Application::Application(std::vector<std::string> launchArguments, const ExitRequestSignals* exits)
    : launchArguments_(std::move(launchArguments)), exits_(exits) {}

int Application::Run() {
    std::shared_ptr<QtMessageBoxService> qtBoxes;
    if (env::Get("SONDREL_UNATTENDED") == "1") {
        InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));
    } else {
        qtBoxes = std::make_shared<QtMessageBoxService>();
        InstallMessageBoxService(qtBoxes);
    }

    MainDialog dialog(launchArguments_);
    if (qtBoxes) qtBoxes->SetMainWindow(&dialog);
    // A signal is taken off the descriptor at once, so the notifier waits again.
    std::unique_ptr<QSocketNotifier> exitRequested;
    if (exits_ != nullptr) {
        exitRequested =
            std::make_unique<QSocketNotifier>(exits_->Descriptor(), QSocketNotifier::Read);
        QObject::connect(exitRequested.get(), &QSocketNotifier::activated, &dialog,
                         [this, &dialog] {
                             while (exits_->Take()) {
                             }
                             dialog.ExitOnRequest();
                         });
    }

    // A failed start-up ends the program with status 0 after its message; no dialog is shown.
    if (dialog.StartUp()) {
        // Remote control once the dialog stands (a launch argument may already have started
        // it); none without a session bus. It leaves the bus before the dialog goes.
        const auto remote = remote::MprisRemote::OfferOnSessionBus(dialog);
        // A second copy opens beside the first, not on top of it.
        const WindowCascade cascade;
        if (const QScreen* screen = dialog.screen()) {
            // Before the window is mapped its position is that of its inside: the frame's
            // border and title bar go left of and above it.
            const QPoint inside(
                MainDialog::kFrameRoom.width() / 2,
                MainDialog::kFrameRoom.height() - MainDialog::kFrameRoom.width() / 2);
            dialog.move(WindowCascade::Position(cascade.Place(), dialog.size(),
                                                screen->availableGeometry(),
                                                MainDialog::kFrameRoom) +
                        inside);
        }
        // Start-up minimised the window; the window manager is to keep it so.
        if (dialog.windowState() & Qt::WindowMinimized) new MinimisedStart(dialog);
        dialog.exec();
    }
    // Boxes asked for from here on have no dialog to belong to.
    InstallMessageBoxService(nullptr);
    return 0;
}

}  // namespace sondrel

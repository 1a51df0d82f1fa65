#include "app/application.h"

#include <iostream>
#include <memory>

#include "routines/environment.h"
#include "app/exit_signals.h"
#include "routines/message_box.h"
#include "app/qt_message_box_service.h"
#include "app/main_dialog.h"

namespace sondrel {

CSondrelApp::CSondrelApp(std::vector<std::string> launchArguments)
    : m_launchArguments(std::move(launchArguments)) {}

int CSondrelApp::InitInstance() {
    std::shared_ptr<QtMessageBoxService> qtBoxes;
    if (env::Get("SONDREL_UNATTENDED") == "1") {
        InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));
    } else {
        qtBoxes = std::make_shared<QtMessageBoxService>();
        InstallMessageBoxService(qtBoxes);
    }

    CSondrelDlg dialog(m_launchArguments);
    if (qtBoxes) qtBoxes->SetMainWindow(&dialog);
    ExitSignals exitSignals;
    QObject::connect(&exitSignals, &ExitSignals::requested, &dialog, &CSondrelDlg::ExitOnRequest);

    // A failed start-up ends the program with status 0 after its message; no dialog is shown.
    if (dialog.OnInitDialog()) dialog.exec();
    // Boxes asked for from here on have no dialog to belong to.
    InstallMessageBoxService(nullptr);
    return 0;
}

}  // namespace sondrel

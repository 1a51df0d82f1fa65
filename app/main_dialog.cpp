#include "app/main_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <iostream>

#include "app/category_list.h"
#include "app/current_data_view.h"
#include "engine/raw_file_name.h"
#include "routines/environment_variables.h"
#include "routines/site_configuration.h"
#include "session/message_texts.h"
#include "session/typed_port.h"
#include "sondrel/version.h"

// The icon lives in the resources linked into the application library, which a static library
// must register itself (outside any namespace).
static void RegisterApplicationResources() {
    Q_INIT_RESOURCE(sondrel);
}

namespace sondrel {

namespace {

// The title's version is the build's, as --version prints it.
std::string Title() {
    return std::string("Sondrel - v") + kVersion;
}

QIcon ApplicationIcon() {
    RegisterApplicationResources();
    QIcon icon;
    for (const char* size : {"16", "32", "48", "256"}) {
        icon.addFile(QString(":/sondrel/sondrel-%1.png").arg(size));
    }
    return icon;
}

}  // namespace

MainDialog::MainDialog(std::vector<std::string> launchArguments, QWidget* parent)
    : QDialog(parent), launchArguments_(std::move(launchArguments)) {
    CreateControls();
    AddToolTips();
    view_ = new CurrentDataView(currentDataList_, *lineStatus_, this);
    view_->ShowNewerIn(*newerRecords_);
    setWindowIcon(ApplicationIcon());
}

MainDialog::~MainDialog() {
    // Workers report to the view, a child of this dialog; they end before it goes.
    session_.reset();
}

void MainDialog::BeginSession() {
    session_ = std::make_unique<PlaybackSession>(
        ReadSiteSettings(env::Get, ::getuid(), env::Names()), *view_, clock_, std::cerr);
    ShowPortTarget();
}

bool MainDialog::StartUp() {
    // An exit request (SIGTERM, SIGINT) can arrive while a box of start-up is open: it closes
    // the box and runs Exit, which empties the file index. Start-up then ends there, before it
    // shows another box or fills a catalogue that nobody will use.
    // Reports its own failures; start-up goes on regardless.
    LoadSiteConfiguration(siteConfigurationPlaces_);
    if (exiting_) return false;
    BeginSession();
    // ZYL40.CFG may ask for unattended mode too: from here on no box waits for an operator.
    if (session_->Settings().unattended) {
        InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));
    }

    const auto& dataRoot = session_->Settings().dataRoot;
    if (!dataRoot) {
        DialogMessageBox(kNoDataRootText);
        return false;
    }
    // No separator is inserted: the data root ends with "/" by convention. Any length works.
    searchPattern_ = DataDirectory(*dataRoot) + "*.raw";
    setWindowTitle(QString::fromUtf8(Title() + "  " + searchPattern_));
    setWindowState(windowState() | Qt::WindowMinimized);

    const Catalogue catalogue = session_->LoadCatalogue();
    ShowCategoriesSorted(categoryList_, catalogue.categories);
    timeStampList_.AddStrings(catalogue.timeStamps);

    portCombo_.SetCurSel(0);
    ShowPortTarget();
    categoryList_.Widget()->setFocus();

    if (exiting_) return false;
    // The replay's boxes, and those of the Start it presses, may meet an exit request too.
    if (!ReplayLaunchArgument()) return false;
    return !exiting_;
}

void MainDialog::ShowPortTarget() {
    if (!session_) {
        portTarget_->clear();
        return;
    }
    // Typed text leads where it names, shown at each key, so the operator sees the line before
    // Start; text that names none says so, and the tool tip says why.
    const PlaybackSelection selection = CurrentSelection();
    std::string port;
    if (selection.portSelected) {
        port = selection.port;
    } else if (!selection.port.empty()) {
        auto read = ReadTypedPort(selection.port);
        if (!read) {
            portTarget_->setText("not a port");
            portTarget_->setToolTip(QString::fromUtf8(read.Fault().reason));
            return;
        }
        port = std::move(read).Value();
    }
    const std::string target = port.empty() ? std::string() : session_->PortTarget(port);
    portTarget_->setText(target.empty() ? QString() : QString::fromUtf8("\u2192 " + target));
    portTarget_->setToolTip(kPortTargetTip);
}

void MainDialog::TimeStampSelected() {
    const int index = timeStampList_.GetCurSel();
    if (index != -1) chosenTimeStamp_ = timeStampList_.GetText(index);
}

int MainDialog::DialogMessageBox(const std::string& text, MessageButtons buttons,
                                 MessageIcon icon) {
    const int answer =
        ShowMessageBox(MessageBoxRequest{kApplicationName, text, buttons, icon, true});
    KeepFocusOffButtons();
    return answer;
}

void MainDialog::ExitOnRequest() {
    Exit();
    // A box open now runs a modal loop above the dialog's own; end it so both unwind. Bounded,
    // in case a window refuses to go.
    for (int attempt = 0; attempt < 32; ++attempt) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == this) break;
        if (auto* box = qobject_cast<QDialog*>(modal)) {
            box->done(QDialog::Rejected);
        } else {
            modal->close();
        }
    }
}

}  // namespace sondrel

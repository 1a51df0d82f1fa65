#include "app/main_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>

#include <unistd.h>

#include <iostream>

#include "app/playback_view.h"
#include "engine/raw_file_name.h"
#include "routines/environment.h"
#include "routines/site_configuration.h"
#include "session/message_texts.h"

// The icon lives in the resources linked into the application library, which a static library
// must register itself (outside any namespace).
static void RegisterApplicationResources() {
    Q_INIT_RESOURCE(sondrel);
}

namespace sondrel {

namespace {

constexpr const char* kTitle = "Sondrel - v4.6";

QIcon ApplicationIcon() {
    RegisterApplicationResources();
    QIcon icon;
    for (const char* size : {"16", "32", "48", "256"}) {
        icon.addFile(QString(":/sondrel/sondrel-%1.png").arg(size));
    }
    return icon;
}

}  // namespace

CSondrelDlg::CSondrelDlg(std::vector<std::string> launchArguments, QWidget* parent)
    : QDialog(parent), m_launchArguments(std::move(launchArguments)) {
    CreateControls();
    m_view = new PlaybackView(m_lstCurrentData, this);
    setWindowIcon(ApplicationIcon());
}

CSondrelDlg::~CSondrelDlg() {
    // Workers report to the view, a child of this dialog; they end before it goes.
    m_session.reset();
}

void CSondrelDlg::BeginSession() {
    m_session = std::make_unique<PlaybackSession>(ReadSiteSettings(env::Get, ::getuid()), *m_view,
                                                  m_clock);
}

bool CSondrelDlg::OnInitDialog() {
    // An exit request (SIGTERM, SIGINT) can arrive while a box of start-up is open: it closes
    // the box and runs Exit, which empties the file index. Start-up then ends there, before it
    // shows another box or fills a catalogue that nobody will use.
    // Reports its own failures; start-up goes on regardless.
    LoadSiteConfiguration(m_siteConfigurationPlaces);
    if (m_bExiting) return false;
    BeginSession();
    // ZYL40.CFG may ask for unattended mode too: from here on no box waits for an operator.
    if (m_session->Settings().unattended) {
        InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));
    }

    const auto& dataRoot = m_session->Settings().dataRoot;
    if (!dataRoot) {
        DialogMessageBox(g_strNoZylShip);
        return false;
    }
    // No separator is inserted: the data root ends with "/" by convention. Any length works.
    m_strSearchPattern = DataDirectory(*dataRoot) + "*.raw";
    setWindowTitle(QString::fromUtf8(std::string(kTitle) + "  " + m_strSearchPattern));
    setWindowState(windowState() | Qt::WindowMinimized);

    const Catalogue catalogue = m_session->LoadCatalogue();
    m_lstCategory.AddStrings(catalogue.categories);
    m_lstTimeStamp.AddStrings(catalogue.timeStamps);

    m_cboPort.SetCurSel(0);
    m_lstCategory.Widget()->setFocus();

    if (m_bExiting) return false;
    // The replay's boxes, and those of the Start it presses, may meet an exit request too.
    if (!ProcessBatchCommandLine()) return false;
    return !m_bExiting;
}

void CSondrelDlg::OnSelchangeTimeStampList() {
    const int index = m_lstTimeStamp.GetCurSel();
    if (index != -1) m_strTimeStamp = m_lstTimeStamp.GetText(index);
}

int CSondrelDlg::DialogMessageBox(const std::string& text, MessageButtons buttons,
                                  MessageIcon icon) {
    return ShowMessageBox(MessageBoxRequest{kApplicationName, text, buttons, icon, true});
}

void CSondrelDlg::ExitOnRequest() {
    OnCancel();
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

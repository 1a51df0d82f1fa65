#include "app/main_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>

#include "session/catalogue.h"
#include "platform/environment.h"
#include "session/message_texts.h"
#include "app/qt_playback_ui.h"
#include "routines/site_configuration.h"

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
    : QDialog(parent), m_launchArguments(std::move(launchArguments)), m_runs([this] {
          if (m_playbackUi != nullptr) m_playbackUi->WakeWaiters();
      }) {
    CreateControls();
    m_playbackUi = new QtPlaybackUi(m_lstCurrentData, this);
    setWindowIcon(ApplicationIcon());
}

CSondrelDlg::~CSondrelDlg() {
    // Workers reach the list and RawFileMap; they end before either goes.
    m_runs.StopAndJoinAll();
}

bool CSondrelDlg::OnInitDialog() {
    // An exit request (SIGTERM, SIGINT) can arrive while a box of start-up is open: it closes
    // the box and runs Exit, which empties RawFileMap. Start-up then ends there, before it
    // shows another box or fills a catalogue that nobody will use.
    m_writeLock = std::make_unique<WriteLock>();
    // Reports its own failures; start-up goes on regardless.
    LoadSiteConfiguration(m_siteConfigurationPlaces);
    if (m_bExiting) return false;

    const auto dataRoot = env::Get("ZYLSHIP");
    if (!dataRoot) {
        DialogMessageBox(g_strNoZylShip);
        return false;
    }
    // No separator is inserted: the data root ends with "/" by convention. Any length works.
    m_strSearchPattern = *dataRoot + "SondrelData/*.raw";
    setWindowTitle(QString::fromUtf8(std::string(kTitle) + "  " + m_strSearchPattern));
    setWindowState(windowState() | Qt::WindowMinimized);

    Catalogue catalogue = BuildCatalogue(*dataRoot + "SondrelData/");
    m_lstCategory.AddStrings(catalogue.categories);
    m_lstTimeStamp.AddStrings(catalogue.timeStamps);
    RawFileMap = std::move(catalogue.files);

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

// CSondrelDlg: the main dialog, the whole user interface of Sondrel.
//
// The operator picks up to five RAW record categories and one time stamp, a port, and starts
// the simulation; workers then play the chosen files to the port and show each payload in the
// current-data list. Files of one job each implement it:
//   main_dialog.cpp             construction, start-up (OnInitDialog), time stamp selection, boxes
//   main_dialog_layout.cpp      the controls, their texts, places and tab order
//   main_dialog_simulation.cpp  Start, Stop, Exit and Overide Poll Time
//   main_dialog_batch.cpp       Save Selections and the replay of a launch argument
//
// Keys: Enter presses the default button "Start Simulation" (or a push button that has the
// focus); Escape and the window's close box run Exit.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/controls.h"
#include "engine/pacing_clock.h"
#include "routines/message_box.h"
#include "routines/site_configuration.h"
#include "session/playback_session.h"

class QPushButton;
class QListWidget;

namespace sondrel {

class PlaybackView;

class CSondrelDlg : public QDialog {
    Q_OBJECT
  public:
    // `launchArguments`: the program's arguments after the toolkit took its own options, without
    // the program name.
    explicit CSondrelDlg(std::vector<std::string> launchArguments, QWidget* parent = nullptr);
    ~CSondrelDlg() override;

    // Where start-up looks for ZYL40.CFG; by default beside the executable, then at "/". Tests
    // point both places at their own directory, so a machine's file never reaches them.
    void SetSiteConfigurationPlaces(SiteConfigurationPlaces places) {
        m_siteConfigurationPlaces = std::move(places);
    }

    // Start-up, in order: site configuration, site settings and the playback session (with its
    // write lock), data root check, title, minimise, catalogue, COM1, batch replay. False when the process must end now with status 0 (no data
    // root, a rejected launch argument, or Exit already asked for); the dialog is then not run.
    bool OnInitDialog();
    // Reads the site settings from the environment and makes the playback session (start-up
    // does this once ZYL40.CFG is loaded; tests that skip start-up call it themselves).
    void BeginSession();
    PlaybackSession& Session() { return *m_session; }
    const PlaybackSession& Session() const { return *m_session; }

    void OnOK();              // "Start Simulation", Enter
    void OnStopSimulation();  // "Stop Simulation"
    void OnCancel();          // "Exit", Escape, the close box
    void OnOverridePollTime();
    void OnSaveSelections();
    void OnSelchangeTimeStampList();
    bool ProcessBatchCommandLine();

    // Exit asked for from outside (SIGINT/SIGTERM): the Exit path, and any box that is open is
    // closed so the modal runs unwind.
    void ExitOnRequest();

    // A box owned by the dialog with the application's name as caption.
    int DialogMessageBox(const std::string& text, MessageButtons buttons = MessageButtons::Ok,
                         MessageIcon icon = MessageIcon::None);

    const std::vector<std::string>& LaunchArguments() const { return m_launchArguments; }
    // The search pattern of the RAW files (data root + "SondrelData/*.raw"); empty before start-up.
    const std::string& SearchPattern() const { return m_strSearchPattern; }
    // True once Exit has run: nothing starts any more.
    bool Exiting() const { return m_bExiting; }
    // Workers of every run kept (current and stopped, not yet joined).
    int RunningWorkers() const { return m_session ? m_session->Status().runningWorkers : 0; }
    std::size_t KeptRuns() const { return m_session ? m_session->Status().keptRuns : 0; }
    bool PortOpen() const { return m_session && m_session->Status().playing; }
    std::size_t IndexedFiles() const { return m_session ? m_session->Files().size() : 0; }

    // Controls, named as the dialog logic knows them.
    ListBox m_lstCategory;     // RAW record categories, multiple selection, not sorted
    ListBox m_lstTimeStamp;    // time stamps, single selection, sorted
    ListBox m_lstCurrentData;  // payloads being sent
    ComboBox m_cboPort;        // COM1 .. COM60
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPushButton* m_btnSaveSelections = nullptr;
    Edit m_edtPollInterval;
    CheckBox m_chkOverridePoll;
    std::string m_strTimeStamp;  // the time stamp last selected (or set by the replay)

  public slots:
    void accept() override;  // the default button's work is Start; the dialog never accepts
    void reject() override;  // Escape and the close box: Exit

  private:
    void CreateControls();
    void EnterRunningState();
    void EnterIdleState(bool emptyCurrentData);

    std::vector<std::string> m_launchArguments;
    std::string m_strSearchPattern;
    SiteConfigurationPlaces m_siteConfigurationPlaces = DefaultSiteConfigurationPlaces();
    bool m_bExiting = false;
    SteadyPacingClock m_clock;
    PlaybackView* m_view = nullptr;  // owned by the dialog (QObject child)
    // Last: its workers report to the view and read the clock, so they end before either goes.
    std::unique_ptr<PlaybackSession> m_session;
};

}  // namespace sondrel

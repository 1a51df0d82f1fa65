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
#include "platform/message_box.h"
#include "engine/pacing_clock.h"
#include "session/playback_runs.h"
#include "engine/raw_file_index.h"
#include "routines/site_configuration.h"
#include "platform/write_lock.h"

class QPushButton;
class QListWidget;

namespace sondrel {

class QtPlaybackUi;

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

    // Start-up, in order: write lock, site configuration, data root check, title, minimise,
    // catalogue, COM1, batch replay. False when the process must end now with status 0 (no data
    // root, a rejected launch argument, or Exit already asked for); the dialog is then not run.
    bool OnInitDialog();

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
    int RunningWorkers() const { return m_runs.RunningWorkers(); }
    std::size_t KeptRuns() const { return m_runs.KeptRuns(); }
    bool PortOpen() const { return m_runs.HasCurrent(); }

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

    RawFileIndex RawFileMap;  // file index -> RAW file name, filled once at start-up

  public slots:
    void accept() override;  // the default button's work is Start; the dialog never accepts
    void reject() override;  // Escape and the close box: Exit

  private:
    void CreateControls();
    void EnterRunningState();
    void EnterIdleState(bool emptyCurrentData);
    bool OpenPortAndBeginRun(const std::string& portName);

    std::vector<std::string> m_launchArguments;
    std::string m_strSearchPattern;
    SiteConfigurationPlaces m_siteConfigurationPlaces = DefaultSiteConfigurationPlaces();
    bool m_bExiting = false;
    std::unique_ptr<WriteLock> m_writeLock;  // g_hWriteMutex, from start-up on
    SteadyPacingClock m_clock;
    QtPlaybackUi* m_playbackUi = nullptr;  // owned by the dialog (QObject child)
    PlaybackRuns m_runs;
};

}  // namespace sondrel

// MainDialog: the main dialog, the whole user interface of Sondrel.
//
// The operator picks up to five RAW record categories and one time stamp, a port, and starts
// the simulation; workers then play the chosen files to the port and show each payload in the
// current-data list. Files of one job each implement it:
//   main_dialog.cpp             construction, start-up (StartUp), time stamp selection, boxes
//   main_dialog_layout.cpp      the controls, their texts, places and tab order
//   main_dialog_simulation.cpp  Start, Stop, Exit and Overide Poll Time
//   main_dialog_playback.cpp    speed, Pause/Resume, the start time and seeking
//   main_dialog_batch.cpp       Save Selections and the replay of a launch argument
//   main_dialog_tooltips.cpp    what the controls beyond the classic ones do, when pointed at
//   nmea_controls.cpp           re-timing and the sentence filter (NmeaControls)
// What is playing (the feed table and the line's load) is shown by StatusView (status_view.h),
// where the run stands by PositionSlider (position_slider.h).
//
// Keys: Enter presses the default button "Start Simulation" (or a push button that has the
// focus; the position slider leaves Enter to them); Escape and the window's close box run Exit.
// The focus never moves to a push button by itself (KeepFocusOffButtons): after Start, Stop and
// every box it rests where Enter means Start, so a key pressed out of habit cannot end a run.
#pragma once

#include <QDialog>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/nmea_controls.h"
#include "controls/controls.h"
#include "engine/pacing_clock.h"
#include "routines/message_box_service.h"
#include "routines/site_configuration.h"
#include "session/feed_coverage.h"
#include "session/playback_session.h"

class QComboBox;
class QLabel;
class QPushButton;
class QListWidget;
class QSlider;
class QTableWidget;

namespace sondrel {

class CurrentDataView;
class RunTimeline;
class PositionSlider;
class StatusView;
template <typename Dialog>
struct ControlsOf;

class MainDialog : public QDialog {
    Q_OBJECT
  public:
    // Room kept for the window manager's frame and title bar where the window is sized or placed
    // to fit the screen (the frame is not known before the window is first mapped).
    static constexpr QSize kFrameRoom{16, 48};

    // `launchArguments`: the program's arguments after the toolkit took its own options, without
    // the program name.
    explicit MainDialog(std::vector<std::string> launchArguments, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Where start-up looks for ZYL40.CFG; by default beside the executable, then at "/". Tests
    // point both places at their own directory, so a machine's file never reaches them.
    void SetSiteConfigurationPlaces(SiteConfigurationPlaces places) {
        siteConfigurationPlaces_ = std::move(places);
    }

    // Start-up, in order: site configuration, site settings and the playback session (with its
    // write lock), data root check, title, minimise, catalogue, COM1, batch replay. False when the
    // process must end now with status 0 (no data root, a rejected launch argument, or Exit already
    // asked for); the dialog is then not run.
    bool StartUp();
    // Reads the site settings from the environment and makes the playback session (start-up
    // does this once ZYL40.CFG is loaded; tests that skip start-up call it themselves).
    void BeginSession();
    PlaybackSession& Session() { return *session_; }
    const PlaybackSession& Session() const { return *session_; }

    void StartSimulation();  // "Start Simulation", Enter
    void StopSimulation();   // "Stop Simulation"
    void Exit();             // "Exit", Escape, the close box
    // Hold every feed before its next record / let them go on from where they stood ("Pause" /
    // "Resume"). Pause does nothing unless a run plays; a Stop ends the pause with its run.
    void PauseSimulation();
    void ResumeSimulation();
    bool SimulationPaused() const { return session_ && session_->Paused(); }
    // The speed factor: PlaybackClock::kSlowest .. kFastest, or kMaxSpeed (no waits). A run
    // that plays takes a new speed at its next wait. False, and nothing changed, for any other.
    bool SetPlaybackSpeed(double factor);
    double PlaybackSpeed() const;
    // Whether the current run can be sought now (PlaybackSession::CanSeek).
    bool CanSeek() const { return session_ && session_->CanSeek(); }
    // Moves every feed of the current run to `position` (recorded time from the run's first
    // recorded moment, clamped to the run's length) and tells Sought; false, and nothing
    // changed, when the run cannot be sought.
    bool SeekTo(std::chrono::microseconds position);
    void OverridePollTimeToggled();
    void SaveSelections();
    void TimeStampSelected();
    bool ReplayLaunchArgument();

    // Exit asked for from outside (SIGINT/SIGTERM): the Exit path, and any box that is open is
    // closed so the modal runs unwind.
    void ExitOnRequest();

    // A box owned by the dialog with the application's name as caption.
    int DialogMessageBox(const std::string& text, MessageButtons buttons = MessageButtons::Ok,
                         MessageIcon icon = MessageIcon::None);

    const std::vector<std::string>& LaunchArguments() const { return launchArguments_; }
    // The search pattern of the RAW files (data root + "SondrelData/*.raw"); empty before start-up.
    const std::string& SearchPattern() const { return searchPattern_; }
    // True once Exit has run: nothing starts any more.
    bool Exiting() const { return exiting_; }
    // Workers of every run kept (current and stopped, not yet joined).
    int RunningWorkers() const { return session_ ? session_->RunningWorkers() : 0; }
    std::size_t KeptRuns() const { return session_ ? session_->KeptRuns() : 0; }
    bool PortOpen() const { return session_ && session_->Playing(); }
    std::size_t IndexedFiles() const { return session_ ? session_->Files().size() : 0; }

  signals:
    // Whether a run plays, its pause, its speed or what it plays may have changed, whoever
    // changed it (a button, the launch-argument replay, the remote control): listeners read the
    // state again and announce what differs.
    void PlaybackChanged();
    // The current run was sought, whoever asked (the slider, its keys, the remote control): it
    // now stands at `positionUs` microseconds from its first recorded moment.
    void Sought(qlonglong positionUs);

  public slots:
    void accept() override;  // the default button's work is Start; the dialog never accepts
    void reject() override;  // Escape and the close box: Exit

  private:
    template <typename Dialog>
    friend struct ControlsOf;

    // The controls, in four steps (main_dialog_layout.cpp): create them with their texts, names
    // and views; lay them out and give the window its first size; set the tab order; connect
    // them to the handlers. Widgets holds the controls the dialog keeps no member for.
    struct Widgets;
    void CreateControls();
    Widgets CreateWidgets();
    void LayOut(const Widgets& widgets);
    void SetTabOrder(const Widgets& widgets);
    void ConnectControls(const Widgets& widgets);
    void AddToolTips();  // on every control beyond the classic ones
    // Shows where the selected port, or the text typed into the port box, leads (the typed text
    // as it is typed: session/typed_port.h).
    void ShowPortTarget();
    static constexpr const char* kPortTargetTip =
        "Where the selected port, or the port typed, leads";
    void EnterRunningState();
    void EnterIdleState(bool emptyCurrentData);
    // Moves the keyboard focus to the category list when a push button holds it (or nothing
    // does), before a button is disabled and after each box. A disabled button hands the focus
    // to the next in tab order, and a box hands it back to the button clicked: either way Stop
    // or Exit would take the next Enter.
    void KeepFocusOffButtons();
    // Shows a launch argument's look-up in the controls, as the operator would have set them:
    // the poll interval, the port, the categories (`categoryRows`: the list's rows in catalogue
    // order) and the time stamp.
    void ShowLaunch(const batch::LaunchArgument& argument, const LaunchItems& items,
                    const std::vector<int>& categoryRows);
    // Starts a plan made for Start or for a launch argument: the poll interval question when it
    // asks one, then the session's Start; a failure names `port` as the port box shows it. The
    // plan's notices (a feed left out) stand in the status line once the run begins.
    void StartPlan(const PlaybackPlan& plan, const std::string& port);
    // Shows in the status line why the last Start did not play.
    void ShowStartFailure(const std::string& reason);
    // The status line tells the latest thing: what the dialog itself wrote there (where a save
    // went, why a Start did not play) goes when a later Save or Stop makes it stale, and a run
    // that begins clears the line. The run's own news (a line's loss, a bad checksum) stays until
    // the next run begins.
    void ShowStatus(const std::string& text);
    void ClearOwnStatus();
    void AddSpeedItems();
    void SpeedChosen(int index);
    void SelectSpeedItem(double factor);  // adds an item for a factor the list lacks
    void PauseClicked();
    // Shows whether a run plays and is paused, and tells PlaybackChanged: every Start, Stop,
    // Pause, Resume and Exit ends here.
    void ShowPauseState();
    // Shows where the run stands on the position slider, and tells PlaybackChanged when whether
    // it can be sought, or its timeline, has changed since last shown (the feeds tell the
    // timeline a moment after Start, and nothing else signals that).
    void ShowPosition();
    // What the controls hold, for the plans of Start and Save (session/playback_plan.h).
    PlaybackSelection CurrentSelection() const;
    // Fills the timeline's lanes from the coverage scan, starting one for a new run.
    void ShowCoverage();

    // Controls, named as the dialog logic knows them. Tests reach them through ControlsOf
    // (tests/app/dialog_controls.h) and nothing else does.
    ListBox categoryList_;     // RAW record categories, shown A-Z (app/category_list.h)
    ListBox timeStampList_;    // time stamps, single selection, sorted
    ListBox currentDataList_;  // payloads being sent
    ComboBox portCombo_;       // COM1 .. COM60
    QPushButton* stopButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    Edit pollIntervalEdit_;
    CheckBox overridePollCheck_;
    QLabel* portTarget_ = nullptr;        // where the selected port leads
    QLabel* lineStatus_ = nullptr;        // the current line's last loss or return
    std::string chosenTimeStamp_;         // the time stamp last selected (or set by the replay)
    std::string ownStatus_;               // what the dialog last wrote into the status line
    QComboBox* speedCombo_ = nullptr;     // 0.1x .. 100x and max; each item's data is its factor
    QPushButton* pauseButton_ = nullptr;  // "Pause" / "Resume", enabled while a run plays
    Edit startAtEdit_;                    // the recorded time of day to start at, or empty
    NmeaControls nmea_;                   // re-timing and the sentence filter
    QTableWidget* feedTable_ = nullptr;   // one row per feed of the current run
    QSlider* positionSlider_ = nullptr;   // the run's recorded time, under the feed table
    QLabel* positionLabel_ = nullptr;     // the recorded time of day at the slider, the length
    QLabel* lineLoad_ = nullptr;          // the line's load, and when the recordings need more
    QLabel* newerRecords_ = nullptr;      // records newer than a current-data list scrolled up

    std::vector<std::string> launchArguments_;
    std::string searchPattern_;
    SiteConfigurationPlaces siteConfigurationPlaces_ = DefaultSiteConfigurationPlaces();
    bool exiting_ = false;
    SteadyPacingClock clock_;
    CurrentDataView* view_ = nullptr;     // owned by the dialog (QObject child)
    StatusView* statusView_ = nullptr;    // likewise
    PositionSlider* position_ = nullptr;  // likewise
    RunTimeline* timeline_ = nullptr;     // the run's lanes, under the position slider
    // Where the latest run's feeds have records, read beside the run for the timeline, and the
    // run it was started for (PlaybackSession::Runs).
    std::unique_ptr<CoverageScanner> coverage_;
    std::uint64_t coverageRun_ = 0;
    std::vector<std::string> coverageNames_;
    bool coverageShownComplete_ = false;
    // What ShowPosition showed last: whether the run could be sought, and had a timeline.
    bool canSeekShown_ = false;
    bool timelineShown_ = false;
    // Last: its workers report to the view and read the clock, so they end before either goes.
    std::unique_ptr<PlaybackSession> session_;
};

}  // namespace sondrel

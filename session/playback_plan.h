// The playback plan: what a run plays, where to and how, decided in one place for every driver.
//
// A plan names its feeds (each a chain of RAW files of one category, from its start key on), the
// lines they go to (the plan's output, or a feed's own lines), and how the run plays (its
// RunSettings: the poll interval, the speed, the recorded time to start at, whether the chains
// play once, the NMEA options), which the run is handed whole. The session builds it from
// whichever input a driver has:
//   - the dialog's controls (PlaybackSession::Plan, with the rules of Start: the selection
//     check, the start time, the poll interval entry, the port item or the text typed for it);
//   - a launch argument (PlanLaunch, the one planner of the dialog's replay and the headless
//     player, with ChooseLaunchItems for its look-up in the lists);
//   - RAW file paths (PlanPaths), each one a feed of its own.
// PlaybackSession::Start(plan) is the one way a run begins.
//
// A poll interval entry below 0 is no interval: the records keep their recorded pace. The dialog
// asks the operator first (as for an empty entry) and sondrel-play says so before it plays; a
// launch line's plan says both (asksPollInterval and a notice) and each driver takes its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "engine/nmea/nmea_options.h"
#include "engine/raw_file_index.h"
#include "engine/run_settings.h"
#include "session/catalogue.h"
#include "session/launch_argument.h"
#include "session/launch_line.h"
#include "session/site_settings.h"

namespace sondrel {

// The output that stands for the program's standard output, and how messages name it.
inline constexpr std::string_view kStandardOutputAddress = "-";
inline const std::string kStandardOutputName = "standard output";

// One feed: the chain of files that begins at `startKey` of the plan's file index and runs on
// while the names share the file's category.
struct PlannedFeed {
    std::string category;
    std::int32_t startKey = 0;
    // The outputs this feed goes to, each written as the plan's `output` is; two or more: the
    // feed is copied to each. Empty: the plan's output.
    std::vector<std::string> lines;
};

struct PlaybackPlan {
    std::vector<PlannedFeed> feeds;
    // The file index the keys name; none: the session's own (its catalogue).
    std::optional<RawFileIndex> files;
    // Where those files lie: none for the data directory, "" when their names are paths.
    std::optional<std::string> directory;
    // Where the records go: a port (COMn, led where its site setting says), else taken as it is,
    // a device path, a network address (engine/outputs/output_address.h) or
    // kStandardOutputAddress. Messages name it as written ("COM3 (/dev/ttyS2)" for a port).
    // Empty: nowhere, and Start fails as for a port it cannot open.
    std::string output;
    // Why `output` is empty, when the text the operator typed for it was refused; Start fails
    // with it.
    std::string outputRefusal;
    RunSettings settings;  // how the run plays
    // The dialog asks "Invalid Poll Interval Entry" before it starts: the override box is ticked
    // and its entry is no interval.
    bool asksPollInterval = false;
    // Lines a driver shows before it plays, each "<name>: <what>" (a feed left out, a poll
    // interval not taken): sondrel-play on standard error, the dialog on its status line.
    std::vector<std::string> notices;
};

// A launch argument's files looked up in the lists the operator sees, by the list search
// (session/list_search.h: a prefix without regard to case, from the second item on, then the
// first): each file's category in the category list, the first file's time stamp in the time
// stamp list. Stops at the first name not found.
struct LaunchItems {
    std::vector<int> categoryItems;  // found, in list order, each once
    int timeStampItem = -1;
    std::string timeStamp;  // the first file's, found or not
    enum class Fault { kNone, kCategory, kTimeStamp } fault = Fault::kNone;
    std::string faultValue;  // the category or time stamp not found
    std::string faultFile;   // the file name it came from
    int portItem = -1;       // port n is item n - 1; -1 for no port of the list
};

struct PlanRead {
    std::optional<PlaybackPlan> plan;
    // The refusal is of what the command line asked (a line for a category not played), not of
    // the recordings.
    bool requestRefused = false;
    // When there is no plan: why. The dialog shows the first as a box; a headless player writes
    // each as a line ("<file or port>: <cause>").
    std::vector<std::string> refusals;
    // The dialog's box for the refusal when it is not the first line (the selection check's
    // classic box, whose first line only the headless player writes).
    std::string box;
    // A launch argument's look-up in the lists (PlanLaunch), that the dialog shows in its
    // controls whether a plan came of it or not; none when the argument could not be read.
    std::optional<LaunchItems> launchItems;
};

// The poll interval a typed or written entry gives: a negative one is none (the recorded pace),
// and `negative` tells the driver to say so.
struct PollEntry {
    std::int32_t seconds = 0;
    bool negative = false;
};
PollEntry ReadPollEntry(std::int32_t entry);

// What the dialog's controls hold when Start is pressed.
struct PlaybackSelection {
    std::string port;  // the selected port item's text, or the text typed when none is
                       // (session/typed_port.h)
    std::vector<std::string> categories;  // selected, in list order
    std::string timeStamp;
    // The poll edit's number when "Overide Poll Time" is ticked; none: the interval in force.
    std::optional<std::int32_t> pollEntry;
    std::string startAtEntry;  // the start time as typed; blank: from the beginning
    bool portSelected = true;  // an item of the port list is selected
    bool retime = false;       // the sentences read as the moment they leave
    // The sentence list as typed and what it does (kOnly or kDrop); blank: every record.
    nmea::SentenceFilter::Mode sentenceMode = nmea::SentenceFilter::Mode::kOnly;
    std::string sentenceEntry;
};

// The plan of the dialog's Start: refused with the box of the first check that fails (the
// selection, the start time, then the sentence list); a category without a file of the time
// stamp gets no feed.
// `pollInForce` and `speed` are the session's, taken when the selection names none.
PlanRead PlanSelection(const PlaybackSelection& selection, const RawFileIndex& files,
                       std::int32_t pollInForce, double speed);

// What Save Selections writes for the dialog's selection: the launch selection of its batch line
// and the switches before it (session/launch_line.h, session/playback_switches.h); or the box of
// the first check that fails: the selection (as Start checks it), the port (a port of the list
// only, since it names the batch file and a replay selects it by number), the start time and the
// sentence list (as Start reads them), then a file name the line cannot carry. Every category
// selected is written, with a file of the time stamp or not, as the replay selects them all.
// `speed` is the session's.
struct SaveRead {
    std::optional<batch::LaunchSelection> launch;
    RunSettings switches;
    std::string refusal;
};
SaveRead PlanSave(const PlaybackSelection& selection, double speed);

LaunchItems ChooseLaunchItems(const batch::LaunchArgument& argument,
                              const std::vector<std::string>& categories,
                              const std::vector<std::string>& timeStamps);

// The dialog's box for a launch look-up fault.
std::string LaunchFaultBoxText(const LaunchItems& items);

// A feed of one category sent to a line of its own ("GPS=udp://127.0.0.1:10110").
struct LineRoute {
    std::string category;  // as a feed's category is named, letter case aside
    std::string output;
    bool operator==(const LineRoute&) const = default;
};

// What a headless player's command line asks beside what to play.
struct PlayRequest {
    std::optional<std::string> to;  // an output; none: the launch argument's port, else "-"
    // Feeds given lines of their own; a category named twice goes to both.
    std::vector<LineRoute> routes;
    RunSettings settings;  // taken into the plan as they are
    // settings.pollSeconds was given; otherwise a launch argument's poll interval counts.
    bool pollGiven = false;
    // File paths only: the form every file must have (none: each its own, engine/log_form.h),
    // and the category every log feed is named by (none: the talkers of its sentences).
    std::optional<LogForm> format;
    std::optional<std::string> category;
    // A launch argument's port outside the port list is read as text typed for the port
    // (session/typed_port.h), as the dialog's port box takes it, instead of refused.
    bool portAsTyped = false;
};

// A launch argument played without a dialog: the catalogue of the data directory, the look-up
// above, the selection check, each selected category's file of the time stamp (a category without
// one is left out with a notice; none at all is refused), the port and the poll interval.
PlanRead PlanLaunch(const std::string& launch, const SiteSettings& settings,
                    const PlayRequest& request);
// The same among a catalogue already read from `dataDirectory` (which only names it in
// messages).
PlanRead PlanLaunch(const std::string& launch, const Catalogue& catalogue,
                    const std::string& dataDirectory, const PlayRequest& request);
// The same among the lists a driver shows and the file index it plays from (the dialog's): the
// plan names no file index of its own.
PlanRead PlanLaunch(const std::string& launch, const std::vector<std::string>& categories,
                    const std::vector<std::string>& timeStamps, const RawFileIndex& files,
                    const std::string& dataDirectory, const PlayRequest& request);

// The outputs one feed of the plan goes to: its own lines, or the plan's output when it has none.
std::vector<std::string> FeedOutputs(const PlaybackPlan& plan, const PlannedFeed& feed);

// The distinct outputs of a plan's feeds, in the order they are first named; a plan without feeds
// has its output.
std::vector<std::string> PlanLines(const PlaybackPlan& plan);

// RAW files or logs (engine/log_form.h), each path one feed; every path that cannot be played is
// refused, naming it: one that is no text, or whose first lines are not of the form asked for.
// A RAW file's category is its name's; a log's, `request.category`, else the talkers of its
// first sentences ("GP", "GP+AIS"), else its name's.
PlanRead PlanPaths(const std::vector<std::string>& paths, const PlayRequest& request);

// Why `path` cannot be played ("No such file or directory", "not a regular file", "empty
// file, nothing to play"), or nothing when it can.
std::optional<std::string> RawFileFault(const std::string& path);

}  // namespace sondrel

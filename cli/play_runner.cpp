#include "cli/play_runner.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/play_events.h"
#include "cli/play_keys.h"
#include "cli/play_messages.h"
#include "cli/play_plan.h"
#include "cli/play_progress.h"
#include "platform/exit_request_signals.h"
#include "platform/ignored_signals.h"
#include "platform/terminal_keys.h"
#include "platform/wakeup_event.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "routines/site_configuration.h"
#include "session/playback_session.h"

namespace sondrel::play {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStandardInputDescriptor = 0;
constexpr int kStandardOutputDescriptor = 1;
constexpr int kStandardErrorDescriptor = 2;

std::string Line(const std::string& text) {
    return std::string(kProgramName) + ": " + text;
}

// The site configuration's boxes (a file not found, a line refused) as lines, answered at once.
class LineBoxes : public MessageBoxService {
  public:
    explicit LineBoxes(MessageQueue& messages) : messages_(messages) {}
    int Show(const MessageBoxRequest& request) override {
        messages_.Post(Line(UnattendedMessageBoxService::OneLine(request)));
        return DefaultAnswer(request.buttons);
    }

  private:
    MessageQueue& messages_;
};

// Installs a message-box service for as long as it lives.
class InstalledBoxes {
  public:
    explicit InstalledBoxes(std::shared_ptr<MessageBoxService> service)
        : previous_(InstallMessageBoxService(std::move(service))) {}
    ~InstalledBoxes() { InstallMessageBoxService(previous_); }
    InstalledBoxes(const InstalledBoxes&) = delete;
    InstalledBoxes& operator=(const InstalledBoxes&) = delete;

  private:
    std::shared_ptr<MessageBoxService> previous_;
};

// The path form needs no site configuration, so a missing ZYL40.CFG is no news there; one that
// is present still counts (its ports and lock file).
bool SiteConfigurationPresent(const SiteConfigurationPlaces& places) {
    const auto present = [](std::string directory) {
        if (directory.empty() || directory.back() != '/') directory += '/';
        return ::access((directory + kSiteConfigurationFileName).c_str(), F_OK) == 0;
    };
    return (places.systemDirectory && present(*places.systemDirectory)) ||
           (places.executableDirectory && present(*places.executableDirectory)) ||
           present(places.rootDirectory);
}

ProgressDisplay::Mode DisplayMode(const PlayOptions& options, const PlaybackPlan& plan) {
    if (options.quiet) return ProgressDisplay::Mode::kNone;
    if (::isatty(kStandardErrorDescriptor) == 0) return ProgressDisplay::Mode::kPlain;
    // Records on the same terminal would be drawn over.
    const std::vector<std::string> lines = PlanLines(plan);
    const bool toStandardOutput =
        std::ranges::find(lines, std::string(kStandardOutputAddress)) != lines.end();
    if (toStandardOutput && ::isatty(kStandardOutputDescriptor) != 0) {
        return ProgressDisplay::Mode::kPlain;
    }
    return ProgressDisplay::Mode::kLive;
}

int MillisecondsUntil(Clock::time_point moment) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

constexpr auto kShortSeek = std::chrono::seconds(10);
constexpr auto kLongSeek = std::chrono::minutes(1);
constexpr const char* kKeysHint = "  (space pause, arrows seek, [ ] speed, q quit)";

// The clock's line first, then a row per feed (per line and feed).
std::vector<std::string> StatusRows(const SessionStatus& status, bool keys) {
    std::vector<std::string> rows{FormatClockStatus(status) + (keys ? kKeysHint : "")};
    std::vector<std::string> feeds = ProgressRows(status);
    rows.insert(rows.end(), std::make_move_iterator(feeds.begin()),
                std::make_move_iterator(feeds.end()));
    return rows;
}

// Moves the run's clock by `offset` of recorded time; a message when it cannot be moved.
void SeekBy(PlaybackSession& session, std::chrono::microseconds offset, MessageQueue& messages) {
    const auto position = session.Position();
    if (!position || !session.CanSeek()) {
        messages.Post(Line(session.PollInterval() > 0
                               ? "no seeking while a poll interval paces the records"
                               : "no seeking until every feed has its first record"));
        return;
    }
    // The session keeps the position within the recordings.
    session.Seek(std::max(std::chrono::microseconds::zero(), *position + offset));
}

// What a key does to the session; false for the key that ends the player.
bool Act(PlayerKey key, PlaybackSession& session, MessageQueue& messages) {
    using std::chrono::microseconds;
    switch (key) {
        case PlayerKey::kPauseResume:
            if (session.Paused()) {
                session.Resume();
            } else {
                session.Pause();
            }
            break;
        case PlayerKey::kBack10s:
            SeekBy(session, -microseconds(kShortSeek), messages);
            break;
        case PlayerKey::kForward10s:
            SeekBy(session, microseconds(kShortSeek), messages);
            break;
        case PlayerKey::kBack1min:
            SeekBy(session, -microseconds(kLongSeek), messages);
            break;
        case PlayerKey::kForward1min:
            SeekBy(session, microseconds(kLongSeek), messages);
            break;
        case PlayerKey::kSlower:
        case PlayerKey::kFaster:
            session.SetSpeed(NextSpeed(session.Speed(), key == PlayerKey::kFaster));
            break;
        case PlayerKey::kQuit:
            return false;
    }
    return true;
}

// Shows progress and messages and takes keys until every feed has ended, an exit signal has come,
// q was pressed or, when `watchesStandardOutput`, the reader of standard output has gone: a hang-up
// or an error there ends playback even while every feed waits for its next record, as a write's
// EPIPE would.
void PlayUntilEnd(PlaybackSession& session, const ExitRequestSignals& signals, WakeupEvent& wakeup,
                  const std::optional<TerminalKeys>& keys, MessageQueue& messages,
                  ProgressDisplay& display, bool watchesStandardOutput) {
    const bool showing = display.Shows() != ProgressDisplay::Mode::kNone;
    // Live lines appear at once; plain ones only once there is something to tell.
    Clock::time_point nextShow =
        Clock::now() + (display.Shows() == ProgressDisplay::Mode::kLive ? Clock::duration::zero()
                                                                        : display.Interval());
    // The keyboard is polled until its terminal goes away (a negative descriptor is passed over).
    int keyboard = keys ? keys->Descriptor() : -1;
    std::string pendingKeys;  // the start of an escape sequence that a later read completes
    for (;;) {
        display.Write(messages.Take());
        // A worker counts itself out before it wakes us, so none can end unseen.
        if (session.RunningWorkers() == 0) return;
        if (showing && Clock::now() >= nextShow) {
            display.Show(StatusRows(session.Status(), keyboard >= 0));
            nextShow = Clock::now() + display.Interval();
        }
        // No events asked of standard output: poll tells its hang-up and error all the same.
        std::array<pollfd, 4> waits{
            {{signals.Descriptor(), POLLIN, 0},
             {wakeup.Descriptor(), POLLIN, 0},
             {keyboard, POLLIN, 0},
             {watchesStandardOutput ? kStandardOutputDescriptor : -1, 0, 0}}};
        const int ready =
            ::poll(waits.data(), waits.size(), showing ? MillisecondsUntil(nextShow) : -1);
        if (ready <= 0) continue;
        if ((waits[0].revents & POLLIN) != 0 && signals.Take()) return;
        if ((waits[3].revents & (POLLHUP | POLLERR)) != 0) return;
        if ((waits[1].revents & POLLIN) != 0) wakeup.Clear();
        if (waits[2].revents != 0) {
            const TerminalKeys::Read read = keys->ReadWaiting();
            if (read.ended) {
                keyboard = -1;
                continue;
            }
            pendingKeys += read.bytes;
            const DecodedKeys decoded = DecodePlayerKeys(pendingKeys);
            pendingKeys.erase(0, decoded.used);
            for (const PlayerKey key : decoded.keys) {
                if (!Act(key, session, messages)) return;
            }
            // What a key changed shows at once.
            if (!decoded.keys.empty() && display.Shows() == ProgressDisplay::Mode::kLive) {
                nextShow = Clock::now();
            }
        }
    }
}

}  // namespace

int RunPlayer(const PlayOptions& options, bool standardOutputClosed) {
    // Before any thread, so every thread inherits the block.
    auto exits = ExitRequestSignals::Open();
    if (!exits) throw std::system_error(exits.Fault().code, std::generic_category(), "signalfd");
    const ExitRequestSignals& signals = exits.Value();
    // A reader of standard output that went away is an EPIPE the stream output handles, not a
    // death.
    IgnoreBrokenPipe();
    WakeupEvent wakeup;
    MessageQueue messages(wakeup);
    const InstalledBoxes boxes(std::make_shared<LineBoxes>(messages));

    // A missing ZYL40.CFG is worth a word only to a launch argument without its data root: a
    // service's unit sets ZYLSHIP, and the path form needs no site configuration at all.
    const SiteConfigurationPlaces places = DefaultSiteConfigurationPlaces();
    if (options.launchArgument || SiteConfigurationPresent(places)) {
        const bool hasDataRoot = env::Get("ZYLSHIP") || env::Get("ZYLShip");
        LoadSiteConfiguration(places, options.launchArgument && !hasDataRoot
                                          ? MissingSiteConfiguration::kWarn
                                          : MissingSiteConfiguration::kQuiet);
    }
    const SiteSettings settings = ReadSiteSettings(env::Get, ::getuid(), env::Names());
    PlanRead read = MakePlayPlan(options, settings);
    if (!read.plan) {
        ProgressDisplay display(kStandardErrorDescriptor, ProgressDisplay::Mode::kNone);
        display.Write(messages.Take());
        std::vector<std::string> faults;
        for (const std::string& refusal : read.refusals) {
            faults.push_back(Line(WithRigLine(options, refusal)));
        }
        display.Write(faults);
        return read.requestRefused ? 2 : 1;
    }
    const PlaybackPlan& plan = *read.plan;
    const std::vector<std::string> lines = PlanLines(plan);
    if (standardOutputClosed && std::ranges::find(lines, kStandardOutputAddress) != lines.end()) {
        ProgressDisplay display(kStandardErrorDescriptor, ProgressDisplay::Mode::kNone);
        display.Write(messages.Take());
        display.Write({Line(kStandardOutputName + ": closed (" + std::string(kProgramName) +
                            " was started without a standard output)")});
        return 1;
    }
    ProgressDisplay display(kStandardErrorDescriptor, DisplayMode(options, plan));
    // Keys go with the progress: a quiet player is one a script runs, and a script's terminal is
    // left as it is. Taken before the output opens, so every way out from here puts the
    // terminal's mode back.
    const std::optional<TerminalKeys> keys =
        options.quiet ? std::nullopt : TerminalKeys::Take(kStandardInputDescriptor);
    for (const std::string& notice : plan.notices) messages.Post(Line(notice));

    PlayEvents events(messages, wakeup);
    SteadyPacingClock clock;
    MessageStream diagnostics(messages);
    PlaybackSession session(settings, events, clock, diagnostics, std::string(kProgramName));
    if (session.Start(plan) != StartResult::kStarted) {
        display.Write(messages.Take());
        return 1;
    }

    const bool toStandardOutput = std::ranges::find(lines, kStandardOutputAddress) != lines.end();
    PlayUntilEnd(session, signals, wakeup, keys, messages, display, toStandardOutput);
    const std::vector<std::string> rows = StatusRows(session.Status(), false);
    // Stops whatever still plays, between records, and waits for it; a failed write to standard
    // output is told now.
    session.Exit();

    const bool failed = events.AnyFileProblem() || session.OutputFailed();
    display.Write(messages.Take());
    display.Show(rows);
    return failed ? 1 : 0;
}

}  // namespace sondrel::play

#include "cli/play_runner.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <system_error>

#include "cli/play_events.h"
#include "cli/play_messages.h"
#include "cli/play_plan.h"
#include "cli/play_progress.h"
#include "platform/exit_request_signals.h"
#include "platform/wakeup_event.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "routines/site_configuration.h"
#include "session/playback_session.h"

namespace sondrel::play {
namespace {

using Clock = std::chrono::steady_clock;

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
    return (places.executableDirectory && present(*places.executableDirectory)) ||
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

// Shows progress and messages until every feed has ended or an exit signal has come.
void PlayUntilEnd(PlaybackSession& session, const ExitRequestSignals& signals, WakeupEvent& wakeup,
                  MessageQueue& messages, ProgressDisplay& display) {
    const bool showing = display.Shows() != ProgressDisplay::Mode::kNone;
    // Live lines appear at once; plain ones only once there is something to tell.
    Clock::time_point nextShow =
        Clock::now() + (display.Shows() == ProgressDisplay::Mode::kLive ? Clock::duration::zero()
                                                                        : display.Interval());
    for (;;) {
        display.Write(messages.Take());
        // A worker counts itself out before it wakes us, so none can end unseen.
        if (session.RunningWorkers() == 0) return;
        if (showing && Clock::now() >= nextShow) {
            display.Show(ProgressRows(session.Status()));
            nextShow = Clock::now() + display.Interval();
        }
        std::array<pollfd, 2> waits{
            {{signals.Descriptor(), POLLIN, 0}, {wakeup.Descriptor(), POLLIN, 0}}};
        const int ready =
            ::poll(waits.data(), waits.size(), showing ? MillisecondsUntil(nextShow) : -1);
        if (ready <= 0) continue;
        if ((waits[0].revents & POLLIN) != 0 && signals.Take()) return;
        if ((waits[1].revents & POLLIN) != 0) wakeup.Clear();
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
    ::signal(SIGPIPE, SIG_IGN);
    WakeupEvent wakeup;
    MessageQueue messages(wakeup);
    const InstalledBoxes boxes(std::make_shared<LineBoxes>(messages));

    const SiteConfigurationPlaces places = DefaultSiteConfigurationPlaces();
    if (options.launchArgument || SiteConfigurationPresent(places)) {
        LoadSiteConfiguration(places);
    }
    const SiteSettings settings = ReadSiteSettings(env::Get, ::getuid());
    PlanRead read = MakePlayPlan(options, settings);
    if (!read.plan) {
        ProgressDisplay display(kStandardErrorDescriptor, ProgressDisplay::Mode::kNone);
        display.Write(messages.Take());
        std::vector<std::string> faults;
        for (const std::string& refusal : read.refusals) faults.push_back(Line(refusal));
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
    for (const std::string& notice : plan.notices) messages.Post(Line(notice));

    PlayEvents events(messages, wakeup);
    SteadyPacingClock clock;
    MessageStream diagnostics(messages);
    PlaybackSession session(settings, events, clock, diagnostics, std::string(kProgramName));
    if (session.Start(plan) != StartResult::kStarted) {
        display.Write(messages.Take());
        return 1;
    }

    PlayUntilEnd(session, signals, wakeup, messages, display);
    const std::vector<std::string> rows = ProgressRows(session.Status());
    // Stops whatever still plays, between records, and waits for it; a failed write to standard
    // output is told now.
    session.Exit();

    const bool failed = events.AnyFileProblem() || session.OutputFailed();
    display.Write(messages.Take());
    display.Show(rows);
    return failed ? 1 : 0;
}

}  // namespace sondrel::play

/*
 * Plays two feeds at full speed through a real dialog while a reader counts the lines that come
 * out of the pseudo-terminal. A 10 ms timer on the same event loop records how late it fires,
 * which shows how far the playing holds up the user interface. The environment and the message box
 * service are set up before the dialog is built, and the counts are taken before it is told to
 * exit.
 */
#include "bench/pacing/max_speed.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "bench/support/recorded_feed.h"
#include "bench/support/schedule_figures.h"
#include "bench/support/stamped_line_reader.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"

namespace sondrel::bench {
namespace {

constexpr double kLatenessGoalMs = 50.0;
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kRunFor = std::chrono::seconds(5);
constexpr char kTimeStamp[] = "MAX";

// Counts the lines and those that are no whole record of a feed.
class CountedLines : public LineSink {
  public:
    // Runs on the reader's thread while the event loop's thread reads the totals, hence the atomic
    // counters.
    void LineArrived(std::string_view text, Clock::time_point) override {
        ++lines_;
        if (!ParseFeedLine(text)) ++broken_;
    }
    std::uint64_t Lines() const { return lines_.load(); }
    std::uint64_t Broken() const { return broken_.load(); }

  private:
    std::atomic<std::uint64_t> lines_{0};
    std::atomic<std::uint64_t> broken_{0};
};

}  // namespace

bool RunMaxSpeedCase(const ExitRequestSignals& interruption) {
    // Recorded 25 ms apart, which at speed "max" means nothing: no record waits.
    const std::vector<RecordedFeed> feeds = {{"MAXA", 20000, 25}, {"MAXB", 20000, 25}};
    std::printf("max: two feeds at speed \"max\" for %lld s, the dialog in this process\n",
                static_cast<long long>(kRunFor.count()));
    test::TempDir root;
    WriteRecordings(root, feeds, kTimeStamp);
    CountedLines lines;
    StampedLineReader wire(lines);

    env::Set("ZYLSHIP", root.Root());
    env::Set("SONDREL_COM1", wire.SlavePath());
    env::Set("SONDREL_LOCK", root.Root() + "Sondrel.lock");
    // Taken out again on both ways out of this function, so later code does not keep it.
    InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));

    std::vector<double> latenessMs;
    std::uint64_t linesAtStart = 0;
    std::uint64_t linesAtEnd = 0;
    double seconds = 0;
    {
        MainDialog dialog({"--speed=max", LaunchArgument(feeds, kTimeStamp)});
        dialog.SetSiteConfigurationPlaces(SiteConfigurationPlaces{root.Root(), root.Root()});
        if (!dialog.StartUp() || !dialog.PortOpen()) {
            std::printf("  the dialog did not start playing   MISSED\n");
            InstallMessageBoxService(nullptr);
            return false;
        }
        dialog.show();

        QEventLoop loop;
        QTimer tick;
        // Qt's default coarse timer may stray by 5% of the interval, which would be counted here
        // as lateness.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTick);
        auto expected = Clock::now() + kTick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            // A tick that comes early counts as 0, not as a negative lateness.
            latenessMs.push_back(std::max(0.0, Milliseconds(now - expected)));
            // The next tick is due from this one, so one stall is counted once: due at 10 ms but
            // run at 30 ms, a tick is 20 ms late and the next is due at 40 ms.
            expected = now + kTick;
        });
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer watchInterruption;
        // A signal only raises a flag, so the loop has to look at it, here every 100 ms.
        QObject::connect(&watchInterruption, &QTimer::timeout, [&] {
            if (interruption.Raised()) loop.quit();
        });
        const auto began = Clock::now();
        // StartUp has already run, so lines that arrived before the measured stretch are left out
        // by subtraction.
        linesAtStart = lines.Lines();
        tick.start();
        end.start(std::chrono::duration_cast<std::chrono::milliseconds>(kRunFor));
        watchInterruption.start(100);
        loop.exec();
        // Read before Exit, as is the elapsed time, so that shutting down affects neither.
        linesAtEnd = lines.Lines();
        seconds = Milliseconds(Clock::now() - began) / 1000.0;
        dialog.Exit();
    }
    InstallMessageBoxService(nullptr);

    // Divides by the time measured, not by kRunFor, since an interruption ends the loop early.
    const double perSecond = static_cast<double>(linesAtEnd - linesAtStart) / seconds;
    std::printf("  %.0f records a second to the pseudo-terminal (%llu in %.1f s)\n", perSecond,
                static_cast<unsigned long long>(linesAtEnd - linesAtStart), seconds);
    std::printf("  event loop: %zu ticks of %lld ms, median lateness %.3f ms\n", latenessMs.size(),
                static_cast<long long>(kTick.count()), Percentile(latenessMs, 0.5));
    bool met = GoalLine("event loop p99 lateness", Percentile(latenessMs, 0.99), kLatenessGoalMs);
    // Covers the whole run, including lines from before and after the measured stretch; a single
    // broken one misses the goal.
    if (lines.Broken() > 0) {
        std::printf("  %llu lines were no whole record   MISSED\n",
                    static_cast<unsigned long long>(lines.Broken()));
        met = false;
    }
    return met && !interruption.Raised();
}

}  // namespace sondrel::bench

// bench_flood: is the dialog still responsive, and do Stop and Exit end a flood at once?
//
// Five feeds play records with no gap between them to one pseudo-terminal that a reader thread
// drains, so every worker goes round the user-interface thread three times per payload as fast
// as it can. Measured:
//   event-loop latency  lateness of a 10 ms timer on the user-interface thread during the flood
//                       (goal p99 <= 50 ms), and the delay of a posted call (operator input)
//   Stop return         how long StopSimulation takes (goal <= 50 ms)
//   all ended           from the Stop call until no worker of the run is left (goal <= 200 ms)
//   Exit                Exit during a flood: ends and joins every worker
//   SIGTERM             the real executable flooding five feeds, from the signal to its exit
//                       with status 0 (goal <= 1000 ms)
// Usage: bench_flood [cycles] (default 10; each cycle floods for one second)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/main_dialog.h"
#include "bench/flood/flood_setup.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "tests/app/dialog_controls.h"

extern char** environ;

namespace sondrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    std::vector<double> values;
    double Percentile(double p) const {
        if (values.empty()) return 0;
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const auto index =
            static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
    double Max() const {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
    void Print(const char* name, double goal) const {
        std::printf("%-28s n=%-6zu p50=%8.2f  p99=%8.2f  max=%8.2f ms", name, values.size(),
                    Percentile(50), Percentile(99), Max());
        if (goal > 0)
            std::printf("   goal %s %.0f ms", Percentile(99) <= goal ? "met:" : "MISSED:", goal);
        std::printf("\n");
    }
};

// Runs the event loop for `duration` while probing how late a 10 ms timer and a posted call are.
void FloodFor(std::chrono::milliseconds duration, Figures& timerLateness, Figures& postedDelay) {
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    auto last = Clock::now();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        timerLateness.values.push_back(std::max(0.0, Milliseconds(now - last) - 10.0));
        last = now;
        const auto posted = Clock::now();
        QMetaObject::invokeMethod(
            &probe,
            [&postedDelay, posted] {
                postedDelay.values.push_back(Milliseconds(Clock::now() - posted));
            },
            Qt::QueuedConnection);
    });
    probe.start();
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// A dialog started on the flood data, shown, with all five feeds and the time stamp selected;
// nullptr when start-up failed.
std::unique_ptr<MainDialog> FloodDialog(const SiteConfigurationPlaces& places) {
    auto dialog = std::make_unique<MainDialog>(std::vector<std::string>{});
    dialog->SetSiteConfigurationPlaces(places);
    if (!dialog->StartUp()) return nullptr;
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    const auto controls = Controls(dialog);
    for (int i = 0; i < controls.categoryList.GetCount(); ++i) controls.categoryList.SetSel(i);
    controls.timeStampList.SetCurSel(controls.timeStampList.FindString(-1, kTimeStamp));
    controls.chosenTimeStamp = kTimeStamp;
    return dialog;
}

// The real executable flooding five feeds; milliseconds from SIGTERM to its exit, or -1.
double SigtermToExit(const FloodData& data, const DrainedTerminal& port) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("SONDREL_UNATTENDED=1");
    environment.push_back("ZYLSHIP=" + data.Root());
    environment.push_back("SONDREL_COM1=" + port.SlavePath());
    environment.push_back("SONDREL_LOCK=" + data.Root() + "Sondrel.lock");
    std::string argument = "COM1@,0,";
    for (const auto& feed : kFeeds) argument += feed + "_" + kTimeStamp + ".raw,";
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = SONDREL_EXECUTABLE;
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;

    // Wait until the flood is well under way.
    const auto before = port.BytesRead();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (port.BytesRead() < before + 200000 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto signalled = Clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - signalled > std::chrono::seconds(10)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double elapsed = Milliseconds(Clock::now() - signalled);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("SIGTERM: the program did not exit with status 0 (status %d)\n", status);
        return -1;
    }
    return elapsed;
}

int Run(int cycles) {
    InstallMessageBoxService(std::make_shared<UnattendedMessageBoxService>(std::cerr));
    FloodData data(2000);
    DrainedTerminal port;
    env::Set("ZYLSHIP", data.Root());
    env::Set("SONDREL_COM1", port.SlavePath());
    env::Set("SONDREL_LOCK", data.Root() + "Sondrel.lock");
    // The machine's ZYL40.CFG could name other ports or another data root; only the data's own
    // directory is looked in.
    const SiteConfigurationPlaces places{data.Root(), data.Root()};

    Figures timerLateness, postedDelay, stopReturn, allEnded, exitTime, sigterm;
    std::uint64_t floodBytes = 0;
    double floodSeconds = 0;
    {
        const auto shown = FloodDialog(places);
        if (shown == nullptr) return 1;
        MainDialog& dialog = *shown;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            dialog.StartSimulation();
            if (dialog.RunningWorkers() != 5) {
                std::printf("cycle %d: %d workers instead of 5\n", cycle, dialog.RunningWorkers());
                return 1;
            }
            const auto bytesBefore = port.BytesRead();
            const auto floodStart = Clock::now();
            FloodFor(std::chrono::milliseconds(1000), timerLateness, postedDelay);
            floodBytes += port.BytesRead() - bytesBefore;
            floodSeconds += Milliseconds(Clock::now() - floodStart) / 1000.0;

            const auto stopAt = Clock::now();
            dialog.StopSimulation();
            stopReturn.values.push_back(Milliseconds(Clock::now() - stopAt));
            while (dialog.RunningWorkers() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            allEnded.values.push_back(Milliseconds(Clock::now() - stopAt));
            QApplication::processEvents();
        }
    }
    // Exit ends the dialog (and empties the file index), so each round has a fresh one.
    for (int round = 0; round < std::max(1, cycles / 2); ++round) {
        const auto shown = FloodDialog(places);
        if (shown == nullptr) return 1;
        MainDialog& dialog = *shown;
        dialog.StartSimulation();
        FloodFor(std::chrono::milliseconds(300), timerLateness, postedDelay);
        const auto exitAt = Clock::now();
        dialog.Exit();
        exitTime.values.push_back(Milliseconds(Clock::now() - exitAt));
        if (dialog.RunningWorkers() != 0) return 1;
    }
    for (int run = 0; run < 3; ++run) {
        const double elapsed = SigtermToExit(data, port);
        if (elapsed < 0) return 1;
        sigterm.values.push_back(elapsed);
    }

    std::printf(
        "flood: 5 feeds, 0 ms gaps, %d cycles of 1 s; %.0f payload bytes/s reached the pty\n",
        cycles, static_cast<double>(floodBytes) / floodSeconds);
    timerLateness.Print("event loop: timer lateness", 50);
    postedDelay.Print("event loop: posted call", 50);
    stopReturn.Print("Stop return", 50);
    allEnded.Print("Stop until all ended", 200);
    exitTime.Print("Exit (stop + join all)", 200);
    sigterm.Print("SIGTERM to exit status 0", 1000);
    return 0;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    return sondrel::bench::Run(cycles);
}

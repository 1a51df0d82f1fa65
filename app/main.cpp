// Sondrel: plays recorded instrument data (RAW files) back onto a serial port.
#include <QApplication>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "platform/exit_request_signals.h"
#include "platform/standard_descriptors.h"
#include "sondrel/version.h"

int main(int argc, char** argv) {
    // Before anything is opened, so no file, socket or descriptor of the toolkit's takes 0, 1 or 2.
    sondrel::HoldStandardDescriptorsOpen();
    // Answered before the toolkit starts, so that it needs no display and no ZYL40.CFG. Every
    // other argument is the launch argument's or a playback switch's, read by the dialog.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::cout << "Sondrel " << sondrel::kVersion << "\n";
            return 0;
        }
    }
    // Before the toolkit starts any thread, so every thread inherits the block and SIGINT or
    // SIGTERM only ever reaches the event loop, as Exit.
    auto exits = sondrel::ExitRequestSignals::Open();
    if (!exits) std::cerr << "Sondrel: " << exits.Fault().reason << "\n";
    // The toolkit takes its own options (-platform, -style, ...) out of argv first.
    QApplication application(argc, argv);
    QApplication::setApplicationName("Sondrel");
    std::vector<std::string> launchArguments;
    for (int i = 1; i < argc; ++i) launchArguments.emplace_back(argv[i]);
    return sondrel::Application(std::move(launchArguments), exits ? &exits.Value() : nullptr).Run();
}

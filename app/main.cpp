// Sondrel: plays recorded instrument data (RAW files) back onto a serial port.
#include <QApplication>
#include <string>
#include <vector>

#include "app/application.h"

int main(int argc, char** argv) {
    // The toolkit takes its own options (-platform, -style, ...) out of argv first.
    QApplication application(argc, argv);
    QApplication::setApplicationName("Sondrel");
    std::vector<std::string> launchArguments;
    for (int i = 1; i < argc; ++i) launchArguments.emplace_back(argv[i]);
    return sondrel::Application(std::move(launchArguments)).Run();
}

// sondrel_sample_logs <directory> [seconds]
//
// Writes sample logs of the forms other tools write (plain.nmea, tagged.log, stamped.log) into
// <directory>, for playing with sondrel-play and importing with sondrel-import: 15 January 2026
// from 08:00 UTC, `seconds` long (default 60).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scripts/sample-data/sample_logs.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sondrel_sample_logs <directory> [seconds]\n");
        return 2;
    }
    const int seconds = argc == 3 ? std::atoi(argv[2]) : 60;
    if (seconds < 1 || seconds > 86400) {
        std::fprintf(stderr, "sondrel_sample_logs: seconds must be 1 to 86400\n");
        return 2;
    }
    std::string directory = argv[1];
    if (directory.back() != '/') directory += '/';
    const std::string error = sondrel::sample::WriteSampleLogs(directory, seconds);
    if (!error.empty()) {
        std::fprintf(stderr, "sondrel_sample_logs: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample logs written to %s\n", directory.c_str());
    return 0;
}

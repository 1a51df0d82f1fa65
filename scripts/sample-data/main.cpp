// sondrel_sample_data <dataRoot> [minutes]
//
// Writes sample RAW recordings (GPS, gyro heading, depth) into <dataRoot>SondrelData/ for
// trying Sondrel out: 16 December 2026, `minutes` long (default 5), and a short second GPS
// recording of 17 December 2026.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scripts/sample-data/sample_recordings.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: sondrel_sample_data <dataRoot> [minutes]\n");
        return 2;
    }
    const int minutes = argc == 3 ? std::atoi(argv[2]) : 5;
    if (minutes < 1 || minutes > 600) {
        std::fprintf(stderr, "sondrel_sample_data: minutes must be 1 to 600\n");
        return 2;
    }
    const std::string error = sondrel::sample::WriteSampleData(argv[1], minutes);
    if (!error.empty()) {
        std::fprintf(stderr, "sondrel_sample_data: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample recordings written to %s/SondrelData\n", argv[1]);
    return 0;
}

#include "bench/cli/recording.h"

#include <cstdio>
#include <fstream>

namespace sondrel::bench {

namespace {

constexpr char kPayload[] = "$GPGGA,%07d,5230.1234,N,00412.3456,E,1,08,0.9,12.3,M,47.0,M,,*47";

}  // namespace

bool WriteRecording(const std::string& path, int records) {
    std::ofstream file(path, std::ios::binary);
    char line[160];
    for (int i = 0; i < records; ++i) {
        const long long ms = 25LL * i;
        const long long s = ms / 1000;
        char payload[100];
        std::snprintf(payload, sizeof payload, kPayload, i % 10000000);
        const int length =
            std::snprintf(line, sizeof line, "01/05/2003 %02lld:%02lld:%02lld.%03lld %s\r\n",
                          (s / 3600) % 24, (s / 60) % 60, s % 60, ms % 1000, payload);
        file.write(line, length);
    }
    file.close();
    return !file.fail();
}

int PlayedRecordBytes() {
    char payload[100];
    return std::snprintf(payload, sizeof payload, kPayload, 0) + 1;
}

}  // namespace sondrel::bench

/*
 * Writes records 25 ms apart from one body template, and measures a played record from the same
 * template, so both functions must keep using it.
 */
#include "bench/cli/recording.h"

#include <cstdio>
#include <fstream>

#include "bench/support/generated_sentence.h"

namespace sondrel::bench {

namespace {

constexpr char kBody[] = "GPGGA,%07d,5230.1234,N,00412.3456,E,1,08,0.9,12.3,M,47.0,M,,";

}  // namespace

bool WriteRecording(const std::string& path, int records) {
    std::ofstream file(path, std::ios::binary);
    char line[160];
    for (int i = 0; i < records; ++i) {
        const long long ms = 25LL * i;
        const long long s = ms / 1000;
        char body[100];
        // The modulo keeps the counter at seven digits, so each body is as long as the one
        // PlayedRecordBytes measures.
        std::snprintf(body, sizeof body, kBody, i % 10000000);
        const int length = std::snprintf(
            line, sizeof line, "01/05/2003 %02lld:%02lld:%02lld.%03lld %s\r\n", (s / 3600) % 24,
            (s / 60) % 60, s % 60, ms % 1000, Sentence(body).c_str());
        file.write(line, length);
    }
    // Closing flushes what is still buffered, so a failed last write shows in fail() too.
    file.close();
    return !file.fail();
}

int PlayedRecordBytes() {
    char body[100];
    std::snprintf(body, sizeof body, kBody, 0);
    return static_cast<int>(Sentence(body).size()) + 1;
}

}  // namespace sondrel::bench

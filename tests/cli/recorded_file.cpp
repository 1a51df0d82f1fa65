/*
 * Splits the text of a RAW file into records and turns their stamps into milliseconds, so that
 * tests can compare them with what was sent. RecordedBytes finds the file through OnlyRawFile, and
 * its result can go straight to Records. No file gives an empty string and so no records, which
 * lets a test poll until something is written.
 */
#include "tests/cli/recorded_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "tests/support/temp_dir.h"

namespace sondrel::test {

namespace fs = std::filesystem;

namespace {

// True when `text` starts with a stamp, "MM/DD/YYYY HH:MM:SS.mmm ". Written out rather than a
// regular expression, which is too slow for a flood's worth of records under the sanitizers.
bool HasStamp(std::string_view text) {
    // Its 24 characters are also where Records cuts stamp from line.
    constexpr std::string_view shape = "dd/dd/dddd dd:dd:dd.ddd ";
    if (text.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<Record> Records(const std::string& bytes) {
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto end = bytes.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the file ends in a half line";
        if (end == std::string::npos) break;
        const std::string text = bytes.substr(at, end + 1 - at);
        EXPECT_TRUE(text.size() > 24 && HasStamp(text)) << "not a record: " << text;
        // The check above does not stop a short line, and substr throws when it starts past the
        // end, hence the min.
        records.push_back(
            {text.substr(0, 24), text.substr(std::min<std::size_t>(24, text.size()))});
        at = end + 1;
    }
    return records;
}

fs::path OnlyRawFile(const fs::path& directory) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() == ".raw") {
            // A second RAW file gives "", as none does.
            if (!found.empty()) return {};
            found = entry.path();
        }
    }
    return found;
}

std::string RecordedBytes(const fs::path& directory) {
    const auto file = OnlyRawFile(directory);
    return file.empty() ? std::string() : ReadFile(file);
}

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long StampMs(const std::string& stamp) {
    std::tm parts{};
    int ms = 0;
    std::sscanf(stamp.c_str(), "%d/%d/%d %d:%d:%d.%d", &parts.tm_mon, &parts.tm_mday,
                &parts.tm_year, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &ms);
    // tm counts months from 0 and years from 1900: 01/15/2024 becomes 0 and 124.
    parts.tm_mon -= 1;
    parts.tm_year -= 1900;
    return static_cast<long long>(::timegm(&parts)) * 1000 + ms;
}

}  // namespace sondrel::test

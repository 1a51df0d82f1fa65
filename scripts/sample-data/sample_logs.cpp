/*
 * Builds three logs in memory, one second at a time, and writes them to disk. Each builder gets
 * its moment from After, and those with GPS fixes get the position from Track, so the logs agree
 * on time and place. The AIS message is the same every time. WriteSampleLogs sets the common start
 * and builds all the texts before it opens the first file.
 */
#include "scripts/sample-data/sample_logs.h"

#include <chrono>
#include <fstream>

namespace sondrel::sample {
namespace {

constexpr char kAisPayload[] = "AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0";

UtcTime After(const UtcTime& start, int seconds) {
    using namespace std::chrono;
    // `std::chrono::day` is spelled out because the variable being declared already hides the
    // short name; the parameter `seconds` does the same below.
    const sys_days day{year(start.year) / month(static_cast<unsigned>(start.month)) /
                       std::chrono::day(static_cast<unsigned>(start.day))};
    const sys_seconds at = day + hours(start.hour) + minutes(start.minute) +
                           std::chrono::seconds(start.second + seconds);
    // Splitting one time point into day and remainder carries through every field: a second after
    // 23:59:59 on 31 December is 00:00:00 on 1 January of the next year.
    const sys_days newDay = floor<days>(at);
    const year_month_day date{newDay};
    const hh_mm_ss clock{at - newDay};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count()),
            start.millisecond};
}

long long UnixSeconds(const UtcTime& time) {
    using namespace std::chrono;
    const sys_days day{year(time.year) / month(static_cast<unsigned>(time.month)) /
                       std::chrono::day(static_cast<unsigned>(time.day))};
    // Milliseconds are left out, as the tag block carries whole seconds: 15 January 2026 08:00:00
    // gives 1768464000.
    return (day + hours(time.hour) + minutes(time.minute) + seconds(time.second))
        .time_since_epoch()
        .count();
}

std::string Ais() {
    // Framed here because NmeaSentence starts with "$", and this sentence starts with "!".
    return Printf("!%s*%02X\r\n", kAisPayload, NmeaChecksum(kAisPayload));
}

Position Track(int second) {
    // The longitude starts west and reaches zero after about 5000 seconds, where the hemisphere
    // letter changes from W to E.
    return {51.5 + second * 0.0001, -0.5 + second * 0.0001};
}

}  // namespace

std::string PlainNmeaLog(const UtcTime& start, int seconds) {
    std::string log;
    for (int i = 0; i < seconds; ++i) {
        const UtcTime at = After(start, i);
        log += Rmc(at, Track(i), 5.2, 87.0);
        log += Gga(at, Track(i), 9, 0.9);
        log += Ais();
    }
    return log;
}

std::string TaggedLog(const UtcTime& start, int seconds) {
    std::string log;
    for (int i = 0; i < seconds; ++i) {
        const std::string block = Printf("s:RX1,c:%lld", UnixSeconds(After(start, i)));
        // The block has a checksum of its own, over the text between the backslashes, apart from
        // that of the sentence behind it.
        log += Printf("\\%s*%02X\\", block.c_str(), NmeaChecksum(block)) + Ais();
    }
    return log;
}

std::string StampedLog(const UtcTime& start, int seconds) {
    std::string log;
    for (int i = 0; i < seconds; ++i) {
        const UtcTime at = After(start, i);
        std::string sentence = Gga(at, Track(i), 9, 0.9);
        // The checksum does not cover the CR LF, so it stays right.
        sentence.erase(sentence.size() - 2);  // the stamped log ends its lines with LF alone
        log += Printf("%04d-%02d-%02dT%02d:%02d:%02d.%06dZ ", at.year, at.month, at.day, at.hour,
                      at.minute, at.second, 123456) +
               sentence + "\n";
    }
    return log;
}

std::string WriteSampleLogs(const std::string& directory, int seconds) {
    const UtcTime start{2026, 1, 15, 8, 0, 0, 0};
    const std::pair<const char*, std::string> logs[] = {
        {"plain.nmea", PlainNmeaLog(start, seconds)},
        {"tagged.log", TaggedLog(start, seconds)},
        {"stamped.log", StampedLog(start, seconds)},
    };
    for (const auto& [name, text] : logs) {
        // Binary mode keeps the line ends as built, which matters because the logs differ in them.
        std::ofstream out(directory + name, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out write errors still held back by buffering; a failed open shows here
        // too. Logs written before the failure stay on disk.
        if (!out.flush()) return "cannot write " + directory + name;
    }
    return {};
}

}  // namespace sondrel::sample

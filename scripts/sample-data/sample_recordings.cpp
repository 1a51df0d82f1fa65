/*
 * Simulates two passages and writes what their instruments would have sent. SampleRecordings
 * describes the passages, Record steps each through time and appends stamped sentences to three
 * feeds, and WriteSampleData puts the feeds it is given on disk. Heading, speed and depth are
 * computed from the elapsed time alone; the position is the one thing that builds up, step by
 * step. Neither a clock nor random numbers are used, so a given length yields the same recordings
 * on each run.
 */
#include "scripts/sample-data/sample_recordings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

namespace sondrel::sample {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A moment `milliseconds` after `start` (a whole day at midnight plus an offset).
UtcTime TimeAt(std::chrono::sys_days day, std::int64_t milliseconds) {
    using namespace std::chrono;
    // Date and clock are both taken from this one moment, so an offset past midnight moves the
    // date on as well.
    const auto moment = day + std::chrono::milliseconds(milliseconds);
    const auto midnight = floor<days>(moment);
    const year_month_day date{midnight};
    // The millisecond precision makes subseconds() below a count of milliseconds.
    const hh_mm_ss clock{floor<std::chrono::milliseconds>(moment - midnight)};
    return UtcTime{static_cast<int>(date.year()),
                   static_cast<int>(static_cast<unsigned>(date.month())),
                   static_cast<int>(static_cast<unsigned>(date.day())),
                   static_cast<int>(clock.hours().count()),
                   static_cast<int>(clock.minutes().count()),
                   static_cast<int>(clock.seconds().count()),
                   static_cast<int>(clock.subseconds().count())};
}

// One simulated passage: heading, speed and depth drift smoothly; the position follows.
struct Passage {
    std::chrono::sys_days day;
    std::int64_t startMs;  // from midnight
    Position position;
    double baseHeading;
    double baseKnots;
    double baseDepth;

    double Heading(double seconds) const {
        // fmod keeps the sign of its first argument, so 360 is added first: a heading of -3
        // becomes 357.
        return std::fmod(
            baseHeading + 4.0 * std::sin(seconds / 47.0) + 0.6 * std::sin(seconds * 1.3) + 360.0,
            360.0);
    }
    double Knots(double seconds) const {
        return baseKnots * (1.0 + 0.04 * std::sin(seconds / 23.0));
    }
    double Depth(double seconds) const {
        // The swing is at most 7.9 m either way, so a base of 48 stays within 40.1 and 55.9. A
        // base below 7.9 could give negative depths.
        return baseDepth + 7.5 * std::sin(seconds / 85.0) + 0.4 * std::sin(seconds * 0.7);
    }
    void Advance(double seconds, double step) {
        // Knots are nautical miles an hour and `step` is in seconds: 10.2 knots over 0.2 s is
        // about 0.00057 miles.
        const double miles = Knots(seconds) * step / 3600.0;
        const double heading = Heading(seconds) * kDegree;
        // A nautical mile is one minute of latitude, hence the division by 60 to get degrees.
        position.latitude += miles * std::cos(heading) / 60.0;
        // Meridians draw together away from the equator: at 60 degrees north, where the cosine is
        // 0.5, a mile east is two minutes of longitude.
        position.longitude +=
            miles * std::sin(heading) / 60.0 / std::cos(position.latitude * kDegree);
    }
};

struct Feeds {
    std::string gps;
    std::string gyro;
    std::string depth;
};

// Every 200 ms the gyro reports; every second the GPS sends GGA and RMC and the sounder DPT and
// DBT, each a few milliseconds apart as real instruments stagger them.
Feeds Record(Passage passage, int seconds) {
    // `passage` is a copy, so advancing it leaves the caller's at its starting point.
    Feeds feeds;
    constexpr int kStepMs = 200;
    // The end is excluded: 60 seconds run from 0 to 59800 ms and give 300 gyro lines.
    for (std::int64_t elapsed = 0; elapsed < seconds * 1000LL; elapsed += kStepMs) {
        const double t = static_cast<double>(elapsed) / 1000.0;
        const std::int64_t at = passage.startMs + elapsed;
        feeds.gyro += RawLine(TimeAt(passage.day, at + 12), Hdt(passage.Heading(t)));
        // This works because 200 divides 1000, so every fifth step falls on a whole second. The
        // millisecond offsets rise within each feed and stay below its interval, which keeps
        // recorded times strictly increasing.
        if (elapsed % 1000 == 0) {
            // Goes up every 37 seconds and starts over: 9, then 10 from 37 s, 11 from 74 s, and 9
            // again from 111 s.
            const int satellites = 9 + static_cast<int>(elapsed / 37000 % 3);
            // The course over ground lies 1.5 degrees clockwise of the heading, wrapped to stay
            // below 360.
            const double course = std::fmod(passage.Heading(t) + 1.5 + 360.0, 360.0);
            feeds.gps += RawLine(TimeAt(passage.day, at + 48),
                                 Gga(TimeAt(passage.day, at), passage.position, satellites, 0.9));
            feeds.gps +=
                RawLine(TimeAt(passage.day, at + 121),
                        Rmc(TimeAt(passage.day, at), passage.position, passage.Knots(t), course));
            feeds.depth += RawLine(TimeAt(passage.day, at + 503), Dpt(passage.Depth(t), 0.5));
            feeds.depth += RawLine(TimeAt(passage.day, at + 537), Dbt(passage.Depth(t)));
        }
        // Moves on only after the sentences are written, so the first fix is the starting position
        // and each fix belongs to its time `t`.
        passage.Advance(t, kStepMs / 1000.0);
    }
    return feeds;
}

}  // namespace

std::string RawLine(const UtcTime& time, std::string_view sentence) {
    return Printf("%02d/%02d/%04d %02d:%02d:%02d.%03d ", time.month, time.day, time.year, time.hour,
                  time.minute, time.second, time.millisecond) +
           std::string(sentence);
}

std::vector<SampleFile> SampleRecordings(int minutes) {
    using namespace std::chrono;
    // Under way in the North Sea, north-east at ten knots over 40-55 m of water.
    const Passage survey{sys_days{2026y / December / 16},
                         8 * 3600 * 1000LL,
                         Position{56.1500, 3.2000},
                         42.0,
                         10.2,
                         48.0};
    // Next day, manoeuvring slowly in the approaches to a harbour.
    const Passage harbour{sys_days{2026y / December / 17},
                          (14 * 3600 + 30 * 60) * 1000LL,
                          Position{57.6890, 11.8420},
                          118.0,
                          3.1,
                          14.0};
    const Feeds day1 = Record(survey, minutes * 60);
    // Five minutes give 100 seconds here. The lower bound of one second keeps this recording from
    // being empty when `minutes` is 0.
    const Feeds day2 = Record(harbour, std::max(1, minutes * 60 / 3));
    return {
        {"GPS_20261216.raw", day1.gps},
        {"GYRO_20261216.raw", day1.gyro},
        {"DEPTH_20261216.raw", day1.depth},
        {"GPS_20261217.raw", day2.gps},
    };
}

std::string WriteSampleData(const std::string& dataRoot, int minutes) {
    const std::filesystem::path directory = std::filesystem::path(dataRoot) / "SondrelData";
    std::error_code error;
    // A directory that already exists is not an error, so a repeated run gets past this and
    // overwrites the files.
    std::filesystem::create_directories(directory, error);
    if (error) return "cannot create " + directory.string() + ": " + error.message();
    for (const SampleFile& file : SampleRecordings(minutes)) {
        const auto path = directory / file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        // Closing writes out what is still buffered, so the check has to come after it to catch a
        // full disk. Files already written are left in place.
        out.close();
        if (!out) return "cannot write " + path.string();
    }
    return {};
}

}  // namespace sondrel::sample

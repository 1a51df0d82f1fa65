// Figures of records against their schedule, and the goal lines the benchmarks print.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace sondrel::bench {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d);

// The nearest-rank percentile (`fraction` 0.5 for the median) of `values`; 0 when empty.
double Percentile(std::vector<double> values, double fraction);

// Signed errors in milliseconds: arrival i minus the moment it was due, the first arrival plus
// offsets[i] (offsets[0] is 0: the schedule is fitted from the first record).
std::vector<double> ScheduleErrors(const std::vector<Clock::time_point>& arrivals,
                                   const std::vector<Clock::duration>& offsets);

struct ScheduleFigures {
    double medianMs = 0;  // of the absolute errors, the first record's 0 included
    double p99Ms = 0;     // likewise
    double worstMs = 0;   // the largest absolute error
    std::size_t worstRecord = 0;
    // Where the schedule stands at the end: the median signed error of the last kDriftRecords,
    // so one late record is not taken for drift.
    double driftMs = 0;
    // The 99th percentile of the absolute error against the schedule fitted to every record
    // (shifted by the median signed error) instead of the first: tells a first record that left
    // late, which moves every other error alike, from records that wander.
    double p99EveryRecordFitMs = 0;
};
inline constexpr std::size_t kDriftRecords = 20;
ScheduleFigures Figures(const std::vector<double>& signedErrors);

// Prints "  <name>  <value> ms  goal <= <goal> ms  MET|MISSED"; true when met (|value| <= goal).
bool GoalLine(const std::string& name, double valueMs, double goalMs);

}  // namespace sondrel::bench

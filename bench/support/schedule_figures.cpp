/*
 * Turns arrival times into errors against a schedule and the errors into figures to hold against
 * goals. ScheduleErrors gives signed milliseconds, positive when late, in arrival order; Figures
 * boils them down through Percentile, and GoalLine prints and judges one value. Arrival order
 * matters to Figures, which takes the drift from the end of the list.
 */
#include "bench/support/schedule_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sondrel::bench {

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes its own copy, since sorting the caller's list would lose the arrival order.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The nearest rank, counted from 1, with no interpolation: for 50 values, 0.99 gives 49.5,
    // rounded up to 50, the largest. The clamp below lets fraction 0 mean the smallest.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::vector<double> ScheduleErrors(const std::vector<Clock::time_point>& arrivals,
                                   const std::vector<Clock::duration>& offsets) {
    std::vector<double> errors;
    const std::size_t count = std::min(arrivals.size(), offsets.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Each arrival is measured from the first one, so a late first record makes all the later
        // ones look early.
        errors.push_back(Milliseconds(arrivals[i] - (arrivals[0] + offsets[i])));
    }
    return errors;
}

ScheduleFigures Figures(const std::vector<double>& signedErrors) {
    ScheduleFigures figures;
    if (signedErrors.empty()) return figures;
    std::vector<double> absolute;
    for (const double error : signedErrors) absolute.push_back(std::fabs(error));
    figures.medianMs = Percentile(absolute, 0.5);
    figures.p99Ms = Percentile(absolute, 0.99);
    const auto worst = std::max_element(absolute.begin(), absolute.end());
    figures.worstMs = *worst;
    figures.worstRecord = static_cast<std::size_t>(worst - absolute.begin());
    // Taking the signed median away removes a shift that all records share: errors of 5, 5 and 6
    // ms become 0, 0 and 1.
    const double medianSigned = Percentile(signedErrors, 0.5);
    std::vector<double> aroundMedian;
    for (const double error : signedErrors) aroundMedian.push_back(std::fabs(error - medianSigned));
    figures.p99EveryRecordFitMs = Percentile(aroundMedian, 0.99);
    // Fewer records than kDriftRecords are all used. The errors stay signed, so early and late
    // ones offset each other.
    const std::size_t tail = std::min(kDriftRecords, signedErrors.size());
    figures.driftMs = Percentile(
        std::vector<double>(signedErrors.end() - static_cast<long>(tail), signedErrors.end()), 0.5);
    return figures;
}

bool GoalLine(const std::string& name, double valueMs, double goalMs) {
    // The sign is only printed: -0.4 ms meets a goal of 0.5, and a value equal to the goal meets
    // it too.
    const bool met = std::fabs(valueMs) <= goalMs;
    std::printf("  %-14s %+9.3f ms   goal |x| <= %g ms   %s\n", name.c_str(), valueMs, goalMs,
                met ? "MET" : "MISSED");
    return met;
}

}  // namespace sondrel::bench

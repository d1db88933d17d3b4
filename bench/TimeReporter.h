// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A console reporter that also keeps each benchmark's real time per iteration, so that a
// benchmark program can print ratios between its benchmarks measured in the same run. Of a
// repeated benchmark it keeps the median.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace scribolt::bench {

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    times_[name] = run.GetAdjustedRealTime();
                    medians_.insert(name);
                }
            } else if (!medians_.count(name)) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of a benchmark by its function name, or 0 when it did not run.
    double Time(const std::string& name) const {
        const auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

    // Prints the ratio of two benchmarks' times after `label`, when both ran.
    void PrintRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator) const {
        if (Time(numerator) > 0 && Time(denominator) > 0) {
            std::printf("%s: %.2f\n", label.c_str(), Time(numerator) / Time(denominator));
            std::fflush(stdout);
        }
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace scribolt::bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Processor time for complexity checks: unlike the clock on the wall, a thread's processor time
// does not count the moments a busy machine gives its core to other processes.

#include <time.h>

#include <algorithm>

namespace scribolt::testing {

inline double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The least processor time `run` takes in `rounds` runs, each after an untimed `reset`.
template <class Reset, class Run>
double BestCpuSeconds(int rounds, Reset reset, Run run) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        reset(round);
        const double start = ThreadCpuSeconds();
        run();
        best = std::min(best, ThreadCpuSeconds() - start);
    }
    return best;
}

}  // namespace scribolt::testing

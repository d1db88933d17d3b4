// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main of a widget benchmark: an offscreen application around the benchmarks, then the
// ratios `report` prints from their times. Widgets the benchmarks keep must be released in
// `report`, while the application still lives.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

#include "app/window/RunWindow.h"
#include "bench/TimeReporter.h"

namespace scribolt::bench {

inline int RunWidgetBenchmarks(int argc, char** argv,
                               const std::function<void(const TimeReporter&)>& report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MapLargeBlocksApart();  // as the program starts
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace scribolt::bench

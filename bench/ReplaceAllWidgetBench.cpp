// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All of "e" by "E" in the shown result pane, on pages of 1 MB and 10 MB. Prints the
// ratio of the two times at the end: a cost in proportion to the page gives about 10.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <string>

#include "ColMemo/ColMemo.h"
#include "app/window/PaneEdit.h"
#include "bench/SamplePage.h"
#include "bench/WidgetBenchMain.h"

namespace {

// Replaces every "e" of a shown result pane by "E", from the start, as one Replace All.
void ReplaceAll(benchmark::State& state, qsizetype bytes) {
    colmemo::TColorMemo pane;
    pane.resize(800, 600);
    pane.show();
    const QString page = scribolt::bench::SamplePage(bytes);
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pane.setPlainText(page);
        pane.moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        replaced = scribolt::ReplaceAllAfterSelection(pane, "e", "E");
        // What the user waits for includes the pane showing the result.
        QCoreApplication::processEvents();
    }
    state.counters["replaced"] = replaced;
    state.SetBytesProcessed(state.iterations() * bytes * qsizetype(sizeof(QChar)));
}

void BM_ReplaceAll1MB(benchmark::State& state) {
    ReplaceAll(state, 1 << 20);
}
void BM_ReplaceAll10MB(benchmark::State& state) {
    ReplaceAll(state, 10 << 20);
}

BENCHMARK(BM_ReplaceAll1MB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReplaceAll10MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return scribolt::bench::RunWidgetBenchmarks(
        argc, argv, [](const scribolt::bench::TimeReporter& reporter) {
            reporter.PrintRatio("Replace All, 10 MB / 1 MB (goal: at most 12)", "BM_ReplaceAll10MB",
                                "BM_ReplaceAll1MB");
        });
}

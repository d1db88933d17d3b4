// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a 50 MB page into the shown result pane and scrolling to its end, beside a plain
// QPlainTextEdit doing the same: Qt's own cost is the floor. Prints the ratio at the end
// (goal: at most 1.5).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <memory>

#include "ColMemo/ColMemo.h"
#include "app/window/ResultPaneRules.h"
#include "bench/SamplePage.h"
#include "bench/WidgetBenchMain.h"

namespace {

// Built on the first call and kept, so both benchmarks load the same 52,428,800-unit request (50
// << 20) and the second doesn't make it again.
const QString& Page() {
    static const QString page = scribolt::bench::SamplePage(50 << 20);
    return page;
}

template <class Edit>
void LoadAndScroll(benchmark::State& state, void (*Prepare)(Edit&)) {
    // Fetched ahead of the loop, where the benchmark's clock starts, so making the text is never
    // counted as loading.
    const QString& page = Page();
    std::unique_ptr<QWidget> window;
    for (auto _ : state) {
        state.PauseTiming();
        // The assignment destroys the window of the previous iteration, with its edit and loaded
        // text, while timing is paused.
        window = std::make_unique<QWidget>();
        window->resize(700, 972);
        auto* edit = new Edit(window.get());
        edit->setGeometry(window->rect());
        edit->setFont(QFont("Verdana", 10));
        // Runs before the text goes in, so that rules added here already apply during the timed
        // load.
        Prepare(*edit);
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        edit->setPlainText(page);
        QCoreApplication::processEvents();
        QScrollBar* bar = edit->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Unlike update(), repaint() paints before it returns, which keeps drawing the page's end
        // inside the measured time.
        edit->viewport()->repaint();
    }
}

void BM_LoadAndScrollPlainEdit(benchmark::State& state) {
    LoadAndScroll<QPlainTextEdit>(state, [](QPlainTextEdit&) {});
}

// The edit type is named explicitly because a lambda converts to the function pointer but can't
// have Edit deduced from it.
void BM_LoadAndScrollResultPane(benchmark::State& state) {
    LoadAndScroll<colmemo::TColorMemo>(
        state, [](colmemo::TColorMemo& memo) { scribolt::AddResultPaneRules(memo.ColorRules()); });
}

BENCHMARK(BM_LoadAndScrollPlainEdit)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndScrollResultPane)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return scribolt::bench::RunWidgetBenchmarks(
        argc, argv, [](const scribolt::bench::TimeReporter& reporter) {
            reporter.PrintRatio("Result pane / plain QPlainTextEdit (goal: at most 1.5)",
                                "BM_LoadAndScrollResultPane", "BM_LoadAndScrollPlainEdit");
        });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A text of up to 1 MB goes into a pane at once, in place: the window's fill (PaneFill, long lines
// cut by soft breaks, the pane changing once) beside a plain QPlainTextEdit's setPlainText, on a
// page of ordinary lines and on a page of one line. Prints the ratios (goal: at most 1.5 on
// ordinary lines; the long line is where the plain editor lays out one block of a megabyte).

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <memory>

#include "app/window/PaneFill.h"
#include "bench/SamplePage.h"
#include "bench/WidgetBenchMain.h"

namespace {

const QString& Lines() {
    static const QString page = scribolt::bench::SamplePage(1 << 20);
    return page;
}

const QString& OneLine() {
    static const QString line = QString(Lines()).replace(u'\n', u' ');
    return line;
}

template <class Fill>
void FillShown(benchmark::State& state, const QString& text, Fill fill) {
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<QPlainTextEdit>();
        pane->resize(700, 500);
        pane->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        fill(*pane, text);
        pane->viewport()->repaint();
        state.PauseTiming();
        pane.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void SetPlainText(QPlainTextEdit& pane, const QString& text) {
    pane.setPlainText(text);
}

void FillAtOnce(QPlainTextEdit& pane, const QString& text) {
    scribolt::PaneFill fill(pane, text, false);
    scribolt::DisposeDocument(fill.Keep().document);
}

void BM_LinesPlainEdit(benchmark::State& state) {
    FillShown(state, Lines(), SetPlainText);
}
void BM_LinesPaneFill(benchmark::State& state) {
    FillShown(state, Lines(), FillAtOnce);
}
void BM_OneLinePlainEdit(benchmark::State& state) {
    FillShown(state, OneLine(), SetPlainText);
}
void BM_OneLinePaneFill(benchmark::State& state) {
    FillShown(state, OneLine(), FillAtOnce);
}

BENCHMARK(BM_LinesPlainEdit)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesPaneFill)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLinePlainEdit)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLinePaneFill)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return scribolt::bench::RunWidgetBenchmarks(
        argc, argv, [](const scribolt::bench::TimeReporter& reporter) {
            reporter.PrintRatio("1 MB of lines, fill at once / setPlainText (goal: at most 1.5)",
                                "BM_LinesPaneFill", "BM_LinesPlainEdit");
            reporter.PrintRatio("1 MB in one line, fill at once / setPlainText",
                                "BM_OneLinePaneFill", "BM_OneLinePlainEdit");
        });
}

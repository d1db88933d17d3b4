// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of the result pane's colours on a 60-row view: the whole view and the caret's row,
// on a 5 KB page, on a 50 MB page and on a 20 MB page of one line, scrolled to the middle with
// everything selected. A paint should cost what the rows shown cost, whatever the page's size
// and however long its lines: the ratios printed at the end compare the large pages with the
// small one measured in this run (goal: at most 1.5).
//
// "Pipeline" benchmarks run the colouring step alone onto an image; "Repaint" benchmarks repaint
// the viewport as Qt does (its own text, then the colours).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <cstdlib>
#include <map>
#include <memory>

#include "ColMemo/ColMemo.h"
#include "app/window/ResultPaneRules.h"
#include "bench/SamplePage.h"
#include "bench/WidgetBenchMain.h"

namespace {

using colmemo::TColorMemo;

// A shown result pane 60 rows high holding a page, scrolled to its middle, all of it selected.
class Pane {
public:
    Pane(qsizetype bytes, bool oneLine) {
        memo_->setFont(QFont("Verdana", 10));
        scribolt::AddResultPaneRules(memo_->ColorRules());
        const int rowPitch = 16;
        window_.resize(700, 60 * rowPitch + 12);
        memo_->setGeometry(window_.rect());
        window_.show();
        QString page = scribolt::bench::SamplePage(bytes);
        if (oneLine) {
            page.replace('\n', ' ');
        }
        memo_->setPlainText(page);
        QCoreApplication::processEvents();
        QScrollBar* bar = memo_->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        memo_->selectAll();
        QCoreApplication::processEvents();
    }

    TColorMemo& Memo() { return *memo_; }

private:
    QWidget window_;
    TColorMemo* memo_ = new TColorMemo(&window_);
};

// The panes live for the whole run (loading 50 MB takes Qt seconds), and go before the
// application does.
// A page is its size, negative for one of a single line.
std::map<qsizetype, std::unique_ptr<Pane>>& Panes() {
    static std::map<qsizetype, std::unique_ptr<Pane>> panes;
    return panes;
}

Pane& PaneOf(qsizetype bytes) {
    auto& pane = Panes()[bytes];
    if (!pane) {
        pane = std::make_unique<Pane>(std::abs(bytes), bytes < 0);
    }
    return *pane;
}

constexpr qsizetype kSmall = 5 << 10;
constexpr qsizetype kLarge = 50 << 20;
constexpr qsizetype kOneLine = -(20 << 20);

void Pipeline(benchmark::State& state, qsizetype bytes, bool caretLineOnly) {
    TColorMemo& memo = PaneOf(bytes).Memo();
    QImage surface(memo.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&surface);
    for (auto _ : state) {
        benchmark::DoNotOptimize(memo.RunPaintKeys(painter, caretLineOnly));
    }
}

void Repaint(benchmark::State& state, qsizetype bytes) {
    TColorMemo& memo = PaneOf(bytes).Memo();
    for (auto _ : state) {
        memo.viewport()->repaint();
    }
}

void BM_PipelineView5KB(benchmark::State& state) {
    Pipeline(state, kSmall, false);
}
void BM_PipelineView50MB(benchmark::State& state) {
    Pipeline(state, kLarge, false);
}
void BM_PipelineCaretRow5KB(benchmark::State& state) {
    Pipeline(state, kSmall, true);
}
void BM_PipelineCaretRow50MB(benchmark::State& state) {
    Pipeline(state, kLarge, true);
}
void BM_PipelineView20MBLine(benchmark::State& state) {
    Pipeline(state, kOneLine, false);
}
void BM_PipelineCaretRow20MBLine(benchmark::State& state) {
    Pipeline(state, kOneLine, true);
}
void BM_RepaintView20MBLine(benchmark::State& state) {
    Repaint(state, kOneLine);
}
void BM_RepaintView5KB(benchmark::State& state) {
    Repaint(state, kSmall);
}
void BM_RepaintView50MB(benchmark::State& state) {
    Repaint(state, kLarge);
}

BENCHMARK(BM_PipelineView5KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineView50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineCaretRow5KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineCaretRow50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineView20MBLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PipelineCaretRow20MBLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintView5KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintView50MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintView20MBLine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return scribolt::bench::RunWidgetBenchmarks(
        argc, argv, [](const scribolt::bench::TimeReporter& reporter) {
            for (const std::string what : {"PipelineView", "PipelineCaretRow", "RepaintView"}) {
                reporter.PrintRatio(what + ": 50 MB / 5 KB", "BM_" + what + "50MB",
                                    "BM_" + what + "5KB");
                reporter.PrintRatio(what + ": 20 MB line / 5 KB", "BM_" + what + "20MBLine",
                                    "BM_" + what + "5KB");
            }
            Panes().clear();
        });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A text of a million short lines goes into the shown result pane as long work does (PaneFill,
// turns of 20 ms with the event loop between them), beside the same slices put into a
// QTextDocument that no pane shows: Qt's own cost of holding the lines, the floor of any fill.
// Measured in processor time, so that other work on the machine does not count. Prints the
// ratio (goal: at most 1.2).

#include <benchmark/benchmark.h>

#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <ctime>
#include <memory>

#include "ColMemo/ColMemo.h"
#include "app/window/PaneFill.h"
#include "app/window/ResultPaneRules.h"
#include "bench/WidgetBenchMain.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr int kSliceLines = 1024;

const QString& Lines() {
    static const QString text = [] {
        QString lines;
        for (int i = 0; i < kLines; ++i) {
            lines += QStringLiteral("stories %1 when\n").arg(i % 1000);
        }
        return lines;
    }();
    return text;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_QtDocumentFloor(benchmark::State& state) {
    const QString& text = Lines();
    for (auto _ : state) {
        const double start = CpuSeconds();
        {
            QTextDocument document;
            document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
            document.setUndoRedoEnabled(false);
            for (qsizetype at = 0; at < text.size();) {
                qsizetype end = at;
                for (int line = 0; line < kSliceLines && end < text.size(); ++line) {
                    end = text.indexOf(u'\n', end) + 1;
                }
                QTextCursor cursor(&document);
                cursor.beginEditBlock();
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(text.sliced(at, end - at));
                cursor.endEditBlock();
                at = end;
            }
        }
        state.SetIterationTime(CpuSeconds() - start);
    }
}

void BM_PaneFillShown(benchmark::State& state) {
    const QString& text = Lines();
    for (auto _ : state) {
        auto pane = std::make_unique<colmemo::TColorMemo>();
        scribolt::AddResultPaneRules(pane->ColorRules());
        pane->resize(700, 500);
        pane->show();
        QCoreApplication::processEvents();
        const double start = CpuSeconds();
        {
            scribolt::PaneFill fill(*pane, text, false);
            while (!fill.Step(std::chrono::milliseconds(20))) {
                QCoreApplication::processEvents();
            }
            scribolt::DisposeDocument(fill.Keep().document);
            pane->viewport()->repaint();
        }
        state.SetIterationTime(CpuSeconds() - start);
        pane.reset();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_QtDocumentFloor)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneFillShown)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return scribolt::bench::RunWidgetBenchmarks(
        argc, argv, [](const scribolt::bench::TimeReporter& reporter) {
            reporter.PrintRatio(
                "1 M lines, the shown pane's fill / Qt's document (goal: at most 1.2)",
                "BM_PaneFillShown", "BM_QtDocumentFloor");
        });
}

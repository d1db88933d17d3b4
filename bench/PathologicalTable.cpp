// SPDX-License-Identifier: GPL-3.0-or-later
// Pathological inputs: each named row runs its work at size N and at 4N, best
// of 5 in processor time, and fails when the larger run takes more than 8 times
// the smaller one. A linear cost gives about 4, a constant one about 1; a
// quadratic slowdown gives 16 and fails. The conversion rows also fail when
// their page differs from the reference encoder's. Run by
// scripts/pathological.sh from CI; the window's rows run offscreen.
//
//   PathologicalTable [ROW-NAME-PART]   runs the rows whose name holds the
//   given text

#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColMemo/ColMemo.h"
#include "app/window/PaneEdit.h"
#include "app/window/ResultPaneRules.h"
#include "bench/SamplePage.h"
#include "convert/WebPage.h"
#include "tests/support/CpuTime.h"
#include "tests/support/ReferenceEncoder.h"

namespace {

using colmemo::TColorMemo;

constexpr double kBound = 8.0;

// A row's work at one size: `reset` runs untimed before each timed `run`;
// `wrong`, when there is one, tells afterwards what is wrong with the last
// run's result (empty when nothing is).
struct Work {
    std::function<void()> reset;
    std::function<void()> run;
    std::function<std::string()> wrong;
};

struct Row {
    const char* name;
    qsizetype largeSize;  // 4N; the row also runs at N = largeSize / 4
    std::function<Work(qsizetype size)> make;
};

std::string Repeated(std::string_view piece, qsizetype times) {
    std::string text;
    text.reserve(piece.size() * std::size_t(times));
    for (qsizetype i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The body of a page as the reference encoder writes it: after the head, the
// heading opens, and it closes where the body's first line ends.
std::string ReferenceBody(const std::string& source) {
    std::string body = scribolt::testing::ReferenceEncode(scribolt::PrepareSource(source));
    body.insert(std::min(body.find_first_of("\r\n"), body.size()), "</center></h5><!--title-->");
    return "<br><br>\r\n\r\n<h5><center>" + body + "\r\n</FONT></BODY></HTML>\r\n";
}

// The whole conversion of a generated text, its body checked against the
// reference encoder.
Work Conversion(std::string text) {
    auto source = std::make_shared<std::string>(std::move(text));
    auto page = std::make_shared<std::string>();
    return {[] {}, [source, page] { *page = scribolt::MakeWebPage(*source).page; },
            [source, page]() -> std::string {
                const std::string body = ReferenceBody(*source);
                const std::size_t at = page->find("<br><br>\r\n\r\n<h5><center>");
                return at != std::string::npos && page->compare(at, body.size(), body) == 0
                           ? std::string()
                           : "the page differs from the reference encoder's";
            }};
}

// A shown result pane with the result pane's colours.
std::shared_ptr<TColorMemo> ShownPane() {
    auto pane = std::make_shared<TColorMemo>();
    pane->setFont(QFont("Verdana", 10));
    scribolt::AddResultPaneRules(pane->ColorRules());
    pane->resize(700, 60 * 16 + 12);
    pane->show();
    return pane;
}

// Paints of the pane's colours onto an image, enough of them to be timed.
std::function<void()> Paints(std::shared_ptr<TColorMemo> pane, bool caretRowOnly) {
    return [pane, caretRowOnly] {
        QImage surface(pane->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&surface);
        for (int i = 0; i < 500; ++i) {
            pane->RunPaintKeys(painter, caretRowOnly);
        }
    };
}

Work ReplaceAll(qsizetype hits) {
    auto pane = ShownPane();
    const QString page = QString("one hit e here\n").repeated(hits);
    return {[pane, page] {
                pane->setPlainText(page);
                pane->moveCursor(QTextCursor::Start);
                QCoreApplication::processEvents();
            },
            [pane] {
                scribolt::ReplaceAllAfterSelection(*pane, "e", "E");
                QCoreApplication::processEvents();
            },
            {}};
}

// The view at the end of the page, the rows above it selected.
Work PaintBelowSelection(qsizetype rows) {
    auto pane = ShownPane();
    pane->setPlainText(QString("<b>row</b> of the page\n").repeated(rows));
    QTextCursor aboveView = pane->textCursor();
    aboveView.setPosition(0);
    aboveView.setPosition(pane->document()->findBlockByNumber(int(rows) - 100).position(),
                          QTextCursor::KeepAnchor);
    pane->setTextCursor(aboveView);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    return {[] {}, Paints(pane, false), {}};
}

// The caret in the middle of a large page.
Work CaretRowPaint(qsizetype bytes) {
    auto pane = ShownPane();
    pane->setPlainText(scribolt::bench::SamplePage(bytes));
    QTextCursor middle = pane->textCursor();
    middle.setPosition(pane->document()->characterCount() / 2);
    pane->setTextCursor(middle);
    QCoreApplication::processEvents();
    return {[] {}, Paints(pane, true), {}};
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"a single 10 MB line", 10 << 20,
         [](qsizetype size) { return Conversion(Repeated("word. 1 x@y ", size / 12)); }},
        {"200,000 < and & without closers", 200'000,
         [](qsizetype count) { return Conversion(Repeated("a <b &c ", count)); }},
        {"200,000 <b> tags", 200'000,
         [](qsizetype count) { return Conversion(Repeated("<b>word ", count)); }},
        {"200,000 line breaks", 200'000,
         [](qsizetype count) { return Conversion(Repeated("line.\r\n", count)); }},
        {"Replace All over 100,000 hits", 100'000, ReplaceAll},
        {"a paint with 20,000 selected rows above it", 20'000, PaintBelowSelection},
        {"a caret-row paint in a 50 MB page", 50 << 20, CaretRowPaint},
    };
    return rows;
}

// A row's least processor time at one size, and what is wrong with its result
// there.
struct Measured {
    double seconds;
    std::string wrong;
};

Measured Measure(const Work& work) {
    const double seconds = scribolt::testing::BestCpuSeconds(
        5, [&](int) { work.reset(); }, work.run);
    return {seconds, work.wrong ? work.wrong() : std::string()};
}

// Why a row fails; empty when it passes.
std::string Failure(const Measured& small, const Measured& large) {
    std::string failure = large.seconds / small.seconds > kBound ? "above 8" : "";
    for (const std::string& wrong : {small.wrong, large.wrong}) {
        if (!wrong.empty() && failure.find(wrong) == std::string::npos) {
            failure += (failure.empty() ? "" : "; ") + wrong;
        }
    }
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator keeps the memory it is given back: returned to the system, large blocks are
    // faulted in again on every run at one size and not at the other, as the allocator's
    // thresholds fall, a cost of the allocator that a busy machine makes larger than the work.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    int failed = 0;
    std::printf("%-45s %12s %12s %7s\n", "row", "N (ms)", "4N (ms)", "ratio");
    for (const Row& row : Rows()) {
        if (!QString(row.name).contains(only)) {
            continue;
        }
        const Measured small = Measure(row.make(row.largeSize / 4));
        const Measured large = Measure(row.make(row.largeSize));
        const std::string failure = Failure(small, large);
        failed += failure.empty() ? 0 : 1;
        std::printf("%-45s %12.3f %12.3f %7.2f%s%s\n", row.name, small.seconds * 1e3,
                    large.seconds * 1e3, large.seconds / small.seconds,
                    failure.empty() ? "" : "  FAILED: ", failure.c_str());
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}

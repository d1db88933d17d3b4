// SPDX-License-Identifier: GPL-3.0-or-later
// The key scanner over a 60-row stretch of a dense HTML page, as one paint of the result pane
// runs it. Each benchmark reports per_byte_per_rule: the time of one pass of every rule
// divided by the bytes of the stretch and by the number of rules.

#include <benchmark/benchmark.h>

#include <string>

#include "ColMemo/core/ColorRules.h"
#include "app/window/ResultPaneRules.h"

namespace {

using namespace colmemo;

// 60 rows of about 90 characters, tags on every row, the maker's name now and then.
std::string DensePage() {
    const char* rows[] = {
        "<p>Quorvel Scribolt wrote <b>this page</b> with <i>care</i>, see <a href=\"next.html\">",
        "next</a> or the <font face=\"Verdana\" size=\"2\">small print</font> for more.</p>",
        "<table border=\"0\" width=\"100%\"><tr><td align=\"center\">caf&#233; menu</td></tr>",
        "</table><br><hr><center><h5>QUORVEL &#8212; notes of the day</h5></center><br>",
        "<ul><li>first item</li><li>second <sup>1</sup> item</li><li>third item</li></ul>",
        "<img src=\"pic.jpg\" alt=\"a picture\" title=\"the title\" height=\"40\" width=\"60\">",
    };
    std::string page;
    for (int row = 0; row < 60; ++row) {
        page += rows[row % 6];
        page += "\r\n";
    }
    return page;
}

void AddKeywordRule(TDrawRules& rules) {
    TColorRule& rule = rules.Add();
    rule.KeyDrawingType = dtKeyShow;
    rule.Keywords() = {"href",   "src",    "alt;navy", "title",   "class",     "style", "width",
                       "height", "align",  "center",   "table",   "font;blue", "face",  "size",
                       "color",  "border", "name",     "content", "meta",      "body"};
}

struct Paint {
    MemoState memo;
    TDrawRules rules{&memo};
    TKeyDescrList list;
    std::string page = DensePage();

    std::int32_t ScanAll() {
        list.VoidAll();
        memo.KeyPosExtent().Reset();
        std::int32_t index = 0;
        const auto limit = static_cast<std::int32_t>(page.size());
        for (std::int32_t i = 0; i < rules.Count(); ++i) {
            index = rules.Items(i).FindKeys(index, page.c_str(), page.c_str(), limit, list);
        }
        return index;
    }
};

void ReportPerByteAndRule(benchmark::State& state, const Paint& paint) {
    const double byteRules = static_cast<double>(paint.page.size()) * paint.rules.Count();
    // An inverted rate prints as time per unit, here as "ns" per byte and rule.
    state.counters["per_byte_per_rule"] = benchmark::Counter(
        byteRules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * paint.page.size()));
}

void RunScans(benchmark::State& state, Paint& paint, bool compileEachPaint) {
    paint.rules.CompileAll();
    paint.ScanAll();  // the list reaches its working size
    for (auto _ : state) {
        if (compileEachPaint) {
            paint.rules.CompileAll();
        }
        benchmark::DoNotOptimize(paint.ScanAll());
    }
    state.counters["ranges"] = paint.ScanAll();
    ReportPerByteAndRule(state, paint);
}

void BM_ResultPaneRules(benchmark::State& state) {
    Paint paint;
    scribolt::AddResultPaneRules(paint.rules);
    RunScans(state, paint, false);
}

void BM_Keywords20(benchmark::State& state) {
    Paint paint;
    AddKeywordRule(paint.rules);
    RunScans(state, paint, false);
}

void BM_ResultPanePlusKeywords20(benchmark::State& state) {
    Paint paint;
    scribolt::AddResultPaneRules(paint.rules);
    AddKeywordRule(paint.rules);
    RunScans(state, paint, false);
}

// The same with CompileAll before each pass, which compiles on every second one.
void BM_ResultPanePlusKeywords20WithCompileAll(benchmark::State& state) {
    Paint paint;
    scribolt::AddResultPaneRules(paint.rules);
    AddKeywordRule(paint.rules);
    RunScans(state, paint, true);
}

BENCHMARK(BM_ResultPaneRules);
BENCHMARK(BM_Keywords20);
BENCHMARK(BM_ResultPanePlusKeywords20);
BENCHMARK(BM_ResultPanePlusKeywords20WithCompileAll);

}  // namespace

BENCHMARK_MAIN();

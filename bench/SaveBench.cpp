// SPDX-License-Identifier: GPL-3.0-or-later
// What syncing to the disk costs a save: a 50 MB page saved over an existing one, and 400 pages
// of 10 KB as a batch writes them, each with and without fsync of the file and its folder. Prints
// the ratios at the end.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/TimeReporter.h"
#include "convert/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// Four benchmarks share two bodies, SaveLargePage and SaveSmallPages, and the two of a pair differ
// only in the `durable` option. All write below kRoot, which the bodies create and main removes at
// the end. The ratios look times up by function name, so the strings in main must match the
// functions; a name without a time prints no line.
const fs::path kRoot = "/tmp/scribolt-bench-save";
constexpr std::size_t kLargePage = 50u << 20;
constexpr std::size_t kSmallPages = 400;
constexpr std::size_t kSmallPage = 10u << 10;

scribolt::SaveOptions Synced(bool durable) {
    scribolt::SaveOptions options;
    options.durable = durable;
    return options;
}

void SaveLargePage(benchmark::State& state, bool durable) {
    fs::create_directories(kRoot);
    const std::string page(kLargePage, 'x');
    const std::string path = (kRoot / "large.htm").string();
    // Puts the file in place untimed, so that the first timed save replaces a file as the later
    // ones do.
    scribolt::WriteFileAtomically(path, page, Synced(false));
    for (auto _ : state) {
        scribolt::WriteFileAtomically(path, page, Synced(durable));
    }
}

void SaveSmallPages(benchmark::State& state, bool durable) {
    const fs::path folder = kRoot / "pages";
    fs::create_directories(folder);
    const std::string page(kSmallPage, 'x');
    for (auto _ : state) {
        // One iteration is the whole batch, so the reported time is for 400 files, not one. The
        // names 0.htm to 399.htm repeat, and later iterations write over the same files.
        for (std::size_t i = 0; i < kSmallPages; ++i) {
            const std::string path = (folder / (std::to_string(i) + ".htm")).string();
            scribolt::WriteFileAtomically(path, page, Synced(durable));
        }
    }
}

void BM_SaveLargeSynced(benchmark::State& state) {
    SaveLargePage(state, true);
}
void BM_SaveLargeUnsynced(benchmark::State& state) {
    SaveLargePage(state, false);
}
void BM_SaveSmallPagesSynced(benchmark::State& state) {
    SaveSmallPages(state, true);
}
void BM_SaveSmallPagesUnsynced(benchmark::State& state) {
    SaveSmallPages(state, false);
}

// Waiting for the disk takes real time but little CPU time, hence UseRealTime. The fixed count
// bounds the data written: five timed saves of 50 MB.
BENCHMARK(BM_SaveLargeSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveLargeUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveSmallPagesSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveSmallPagesUnsynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    scribolt::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Possible only after the run, which fills the reporter. Times of 300 ms and 100 ms would
    // print 3.00; 1.00 would mean that syncing costs nothing.
    reporter.PrintRatio("50 MB save: synced / unsynced", "BM_SaveLargeSynced",
                        "BM_SaveLargeUnsynced");
    reporter.PrintRatio("400 pages of 10 KB: synced / unsynced", "BM_SaveSmallPagesSynced",
                        "BM_SaveSmallPagesUnsynced");
    std::filesystem::remove_all(kRoot);
    benchmark::Shutdown();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command on 400 files cut from a 100 MB prose corpus, one of them 20 MB: one worker
// beside the whole corpus as one file, two workers beside one, one process for all beside one
// process per file, and the peak memory of two workers beside a one-file run. Prints the ratios
// at the end.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/ProseCorpus.h"
#include "bench/TimeReporter.h"

namespace {

namespace fs = std::filesystem;
using scribolt::bench::RunChild;

constexpr std::size_t kCorpusBytes = 100u << 20;
constexpr std::size_t kFiles = 400;
constexpr std::size_t kLargeFileBytes = 20u << 20;
const fs::path kRoot = "/tmp/scribolt-bench-batch";

// The corpus cut at line ends: the first file large, the others of random sizes around the mean.
std::vector<std::string> MakeInputs() {
    const std::string corpus = scribolt::bench::MakeProseCorpus(kCorpusBytes, 7);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> weight(0.2, 1.8);
    const double meanSmall = double(kCorpusBytes - kLargeFileBytes) / (kFiles - 1);
    fs::remove_all(kRoot / "in");
    fs::create_directories(kRoot / "in");
    std::vector<std::string> paths;
    std::size_t at = 0;
    for (std::size_t i = 0; i < kFiles && at < corpus.size(); ++i) {
        const auto wanted = i == 0 ? kLargeFileBytes : std::size_t(meanSmall * weight(random));
        std::size_t end = i + 1 == kFiles ? corpus.size() : corpus.find('\n', at + wanted);
        end = end == std::string::npos ? corpus.size() : end + 1;
        char name[32];
        std::snprintf(name, sizeof name, "%03zu.txt", i);
        paths.push_back((kRoot / "in" / name).string());
        std::ofstream(paths.back(), std::ios::binary) << corpus.substr(at, end - at);
        at = end;
    }
    return paths;
}

const std::vector<std::string>& Inputs() {
    static const std::vector<std::string> inputs = MakeInputs();
    return inputs;
}

// The same corpus as one file.
const std::string& WholeCorpus() {
    static const std::string path = [] {
        const fs::path whole = kRoot / "whole" / "corpus.txt";
        fs::create_directories(whole.parent_path());
        std::ofstream(whole, std::ios::binary) << scribolt::bench::MakeProseCorpus(kCorpusBytes, 7);
        return whole.string();
    }();
    return path;
}

// A fresh output folder, untimed: replacing pages would add the freeing of the old ones.
void EmptyOutputUntimed(benchmark::State& state) {
    state.PauseTiming();
    fs::remove_all(kRoot / "out");
    fs::create_directories(kRoot / "out");
    ::sync();
    state.ResumeTiming();
}

std::vector<std::string> BatchCommand(const char* jobs, const std::vector<std::string>& inputs) {
    std::vector<std::string> args = {SCRIBOLT_BINARY,         "--convert", "-j", jobs, "-d",
                                     (kRoot / "out").string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    return args;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Also counts the command's own processor time: on a machine busy with other work, the real
// time of two workers shows no gain while their processor time tells whether any was added.
void RunBatch(benchmark::State& state, const char* jobs,
              const std::vector<std::string>& inputs = Inputs()) {
    const std::vector<std::string> command = BatchCommand(jobs, inputs);
    const double cpuBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        EmptyOutputUntimed(state);
        if (RunChild(command).status != 0) {
            state.SkipWithError("scribolt --convert failed");
        }
    }
    state.counters["command_cpu_ms"] =
        1000 * (ChildrenCpuSeconds() - cpuBefore) / double(state.iterations());
}

void BM_BatchOneWorker(benchmark::State& state) {
    RunBatch(state, "1");
}

void BM_BatchTwoWorkers(benchmark::State& state) {
    RunBatch(state, "2");
}

void BM_WholeCorpusOneWorker(benchmark::State& state) {
    RunBatch(state, "1", {WholeCorpus()});
}

void BM_OneProcessPerFile(benchmark::State& state) {
    for (auto _ : state) {
        EmptyOutputUntimed(state);
        for (const std::string& input : Inputs()) {
            const fs::path page =
                kRoot / "out" / fs::path(input).filename().replace_extension(".htm");
            if (RunChild({SCRIBOLT_BINARY, "--convert", input, "-o", page.string()}).status != 0) {
                state.SkipWithError("scribolt --convert failed");
            }
        }
    }
}

// A command's peak resident memory in KiB, from GNU time: a child started from this process would
// report this process's own peak.
long PeakKiB(std::vector<std::string> command) {
    fs::remove_all(kRoot / "out");
    fs::create_directories(kRoot / "out");
    const std::string report = (kRoot / "time.txt").string();
    command.insert(command.begin(), {"/usr/bin/time", "-f", "%M", "-o", report});
    if (RunChild(command).status != 0) {
        return 0;
    }
    long kib = 0;
    std::ifstream(report) >> kib;
    return kib;
}

BENCHMARK(BM_BatchOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BatchTwoWorkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WholeCorpusOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OneProcessPerFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Corpus: %zu files, %zu MiB, the largest %zu MiB; %ld processors\n",
                Inputs().size(), kCorpusBytes >> 20, kLargeFileBytes >> 20,
                ::sysconf(_SC_NPROCESSORS_ONLN));
    scribolt::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("400 files -j 1 time / the corpus as one file -j 1 time (goal <= 1.3)",
                        "BM_BatchOneWorker", "BM_WholeCorpusOneWorker");
    reporter.PrintRatio("-j 1 time / -j 2 time (goal >= 1.7)", "BM_BatchOneWorker",
                        "BM_BatchTwoWorkers");
    reporter.PrintRatio("the corpus as one file -j 1 time / 400 files -j 2 time",
                        "BM_WholeCorpusOneWorker", "BM_BatchTwoWorkers");
    reporter.PrintRatio("one process per file time / -j 1 time", "BM_OneProcessPerFile",
                        "BM_BatchOneWorker");
    const long batchKiB = PeakKiB(BatchCommand("2", Inputs()));
    const long oneFileKiB = PeakKiB(
        {SCRIBOLT_BINARY, "--convert", Inputs().front(), "-o", (kRoot / "one.htm").string()});
    if (batchKiB > 0 && oneFileKiB > 0) {
        std::printf(
            "peak memory: -j 2 %ld KiB, one-file run (the %zu MiB file) %ld KiB, "
            "ratio %.2f (goal <= 2)\n",
            batchKiB, kLargeFileBytes >> 20, oneFileKiB, double(batchKiB) / oneFileKiB);
    } else {
        std::printf("peak memory not measured: /usr/bin/time (Debian package time) is missing\n");
    }
    fs::remove_all(kRoot);
    benchmark::Shutdown();
    return 0;
}

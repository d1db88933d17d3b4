// Throughput of the encoder beside memcpy, and of the whole convert command beside cp, on a
// deterministic 50 MB prose corpus. Prints the ratios and the command's peak memory at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/ProseCorpus.h"
#include "bench/TimeReporter.h"
#include "convert/EncodeText.h"
#include "convert/TextFile.h"

namespace {

using scribolt::bench::RunChild;

constexpr std::size_t kCorpusBytes = 50u << 20;

const std::string& Corpus() {
    static const std::string corpus = scribolt::bench::MakeProseCorpus(kCorpusBytes, 42);
    return corpus;
}

const std::string& SystemCorpus() {
    static const std::string text = scribolt::DecodeTextFile(Corpus());
    return text;
}

std::string CorpusFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/scribolt-bench-corpus.txt";
        std::ofstream(p, std::ios::binary) << Corpus();
        return p;
    }();
    return path;
}

constexpr const char* kPagePath = "/tmp/scribolt-bench-page.htm";

void BM_Memcpy(benchmark::State& state) {
    const std::string& source = SystemCorpus();
    std::string target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

void BM_EncodeText(benchmark::State& state) {
    const std::string& source = SystemCorpus();
    std::string out;
    out.reserve(source.size() * 2);
    for (auto _ : state) {
        out.clear();
        scribolt::EncodeText(source, [&](std::string_view piece) { out.append(piece); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

#ifdef SCRIBOLT_BINARY
// Both commands write a new file each time: replacing the previous one would add the file
// system's freeing of its blocks, which on a volume mounted with discard costs more than the
// copy itself.
void RemoveUntimed(benchmark::State& state, const char* path) {
    state.PauseTiming();
    std::remove(path);
    ::sync();
    state.ResumeTiming();
}

void BM_CopyCommand(benchmark::State& state) {
    const std::string input = CorpusFile();
    constexpr const char* kCopyPath = "/tmp/scribolt-bench-copy.txt";
    for (auto _ : state) {
        RemoveUntimed(state, kCopyPath);
        RunChild({"cp", input, kCopyPath});
    }
}

void BM_ConvertCommand(benchmark::State& state) {
    const std::string input = CorpusFile();
    for (auto _ : state) {
        RemoveUntimed(state, kPagePath);
        if (RunChild({SCRIBOLT_BINARY, "--convert", input, "-o", kPagePath}).status != 0) {
            state.SkipWithError("scribolt --convert failed");
        }
    }
}

// The command's peak resident memory in KiB, from GNU time: a child started from this process
// would report this process's own peak, which holds the corpus several times over.
long ConvertPeakKiB() {
    const std::string report = "/tmp/scribolt-bench-time.txt";
    if (RunChild({"/usr/bin/time", "-f", "%M", "-o", report, SCRIBOLT_BINARY, "--convert",
                  CorpusFile(), "-o", kPagePath})
            .status != 0) {
        return 0;
    }
    long kib = 0;
    std::ifstream(report) >> kib;
    return kib;
}

#endif

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond)->MinTime(1.0);
#ifdef SCRIBOLT_BINARY
BENCHMARK(BM_CopyCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ConvertCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    scribolt::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double memcpyTime = reporter.Time("BM_Memcpy");
    const double encodeTime = reporter.Time("BM_EncodeText");
    const double cpTime = reporter.Time("BM_CopyCommand");
    const double convertTime = reporter.Time("BM_ConvertCommand");
    const double inputMiB = static_cast<double>(Corpus().size()) / (1 << 20);
    std::printf("\nCorpus: %.1f MiB of UTF-8 prose with LF line breaks\n", inputMiB);
    if (encodeTime > 0) {
        std::printf("EncodeText throughput / memcpy throughput: %.0f %%  (goal >= 25 %%)\n",
                    100.0 * memcpyTime / encodeTime);
    }
#ifdef SCRIBOLT_BINARY
    if (cpTime > 0) {
        std::printf("scribolt --convert time / cp time: %.2fx  (goal <= 4x)\n",
                    convertTime / cpTime);
        const long peakKiB = ConvertPeakKiB();
        if (peakKiB > 0) {
            std::printf("scribolt --convert peak memory / input size: %.2fx  (goal <= 3x)\n",
                        peakKiB / 1024.0 / inputMiB);
        } else {
            std::printf(
                "peak memory not measured: /usr/bin/time (Debian package time) is missing\n");
        }
    }
#endif
    benchmark::Shutdown();
    return 0;
}

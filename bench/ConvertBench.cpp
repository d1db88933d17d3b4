// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the encoder beside memcpy, and of the whole convert command beside cp and
// md4c's md2html, on a deterministic 50 MB prose corpus. The benchmarks run interleaved in a
// random order, several times each, and the ratios printed at the end are of their medians in
// this one run, with the command's peak memory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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

const std::string& Windows1252Corpus() {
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
    const std::string& source = Windows1252Corpus();
    std::string target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// A buffer made and touched once, like memcpy's target: the encoder writes straight into it.
class BufferSink final : public scribolt::ByteSink {
public:
    explicit BufferSink(std::size_t capacity) : buffer_(new char[capacity]), capacity_(capacity) {
        std::memset(buffer_.get(), 0, capacity);
    }
    void Rewind() { size_ = 0; }
    const char* data() const { return buffer_.get(); }

    char* Reserve(std::size_t bytes) override {
        if (size_ + bytes > capacity_) {
            std::fputs("bench: the body outgrew its buffer\n", stderr);
            std::abort();
        }
        return buffer_.get() + size_;
    }
    void Commit(std::size_t bytes) override { size_ += bytes; }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

void EncodeIntoBuffer(benchmark::State& state) {
    const std::string& source = Windows1252Corpus();
    static BufferSink sink(source.size() * 2);
    for (auto _ : state) {
        sink.Rewind();
        scribolt::EncodeText(source, sink);
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}

// The fastest path this processor has.
void BM_Encode(benchmark::State& state) {
    EncodeIntoBuffer(state);
}

void BM_EncodeSse2(benchmark::State& state) {
    const scribolt::ForcedEncodePath forced(scribolt::EncodePath::kSse2);
    EncodeIntoBuffer(state);
}

// The byte-wise path other processors run.
void BM_EncodeBytes(benchmark::State& state) {
    const scribolt::ForcedEncodePath forced(scribolt::EncodePath::kBytes);
    EncodeIntoBuffer(state);
}

// The string form, which makes a new string each time: its page faults are part of the cost.
void BM_EncodeToNewString(benchmark::State& state) {
    const std::string& source = Windows1252Corpus();
    for (auto _ : state) {
        std::string body = scribolt::EncodeText(source);
        benchmark::DoNotOptimize(body.data());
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

// The same page written to standard output, and with -o asked to sync: -o without --sync
// should cost no more than standard output, as cp does.
void BM_ConvertToStandardOutput(benchmark::State& state) {
    const std::string input = CorpusFile();
    for (auto _ : state) {
        RemoveUntimed(state, kPagePath);
        if (RunChild({SCRIBOLT_BINARY, "--convert", input}, kPagePath).status != 0) {
            state.SkipWithError("scribolt --convert failed");
        }
    }
}

void BM_ConvertCommandSynced(benchmark::State& state) {
    const std::string input = CorpusFile();
    for (auto _ : state) {
        RemoveUntimed(state, kPagePath);
        if (RunChild({SCRIBOLT_BINARY, "--convert", "--sync", input, "-o", kPagePath}).status !=
            0) {
            state.SkipWithError("scribolt --convert --sync failed");
        }
    }
}

#ifdef MD2HTML_BINARY
// md4c reads prose as Markdown paragraphs, a fair peer: it too turns plain text into HTML.
void BM_Md2HtmlCommand(benchmark::State& state) {
    const std::string input = CorpusFile();
    constexpr const char* kHtmlPath = "/tmp/scribolt-bench-md4c.html";
    for (auto _ : state) {
        RemoveUntimed(state, kHtmlPath);
        if (RunChild({MD2HTML_BINARY, input, kHtmlPath}).status != 0) {
            state.SkipWithError("md2html failed");
        }
    }
}
#endif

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

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EncodeSse2)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EncodeBytes)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EncodeToNewString)->Unit(benchmark::kMillisecond)->MinTime(0.3);
#ifdef SCRIBOLT_BINARY
BENCHMARK(BM_CopyCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ConvertCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ConvertToStandardOutput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ConvertCommandSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#ifdef MD2HTML_BINARY
BENCHMARK(BM_Md2HtmlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif
#endif

void PrintThroughputRatio(const scribolt::bench::TimeReporter& reporter, const char* label,
                          const char* benchmark, const char* goal) {
    const double time = reporter.Time(benchmark);
    if (time > 0) {
        std::printf("%s throughput / memcpy throughput: %.0f %%%s\n", label,
                    100.0 * reporter.Time("BM_Memcpy") / time, goal);
    }
}

// Interleaved in a random order and repeated, unless the command line says otherwise: run one
// after another, the benchmarks would meet the machine in different states.
std::vector<char*> WithInterleaving(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repeat[] = "--benchmark_repetitions=9";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {interleave, repeat, aggregatesOnly});
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = WithInterleaving(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    scribolt::bench::TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double inputMiB = static_cast<double>(Corpus().size()) / (1 << 20);
    std::printf("\nCorpus: %.1f MiB of UTF-8 prose with LF line breaks; medians of one run\n",
                inputMiB);
    const std::string fastest = std::string("EncodeText (") +
                                scribolt::EncodePathName(scribolt::SupportedEncodePaths().back()) +
                                ", dispatched)";
    PrintThroughputRatio(reporter, fastest.c_str(), "BM_Encode", "  (goal >= 35 %)");
    PrintThroughputRatio(reporter, "EncodeText (sse2 forced)", "BM_EncodeSse2", "  (goal >= 25 %)");
    PrintThroughputRatio(reporter, "EncodeText (bytes forced)", "BM_EncodeBytes", "");
    PrintThroughputRatio(reporter, "EncodeText into a new string", "BM_EncodeToNewString", "");
#ifdef SCRIBOLT_BINARY
    const double convertTime = reporter.Time("BM_ConvertCommand");
    if (reporter.Time("BM_CopyCommand") > 0) {
        std::printf("scribolt --convert time / cp time: %.2fx  (goal <= 4x)\n",
                    convertTime / reporter.Time("BM_CopyCommand"));
    }
    if (reporter.Time("BM_ConvertToStandardOutput") > 0) {
        const double standardOutput = reporter.Time("BM_ConvertToStandardOutput");
        std::printf("scribolt --convert -o time / to standard output: %.2fx  (goal <= 1.2x)\n",
                    convertTime / standardOutput);
        std::printf("scribolt --convert --sync -o time / to standard output: %.2fx\n",
                    reporter.Time("BM_ConvertCommandSynced") / standardOutput);
    }
    if (reporter.Time("BM_Md2HtmlCommand") > 0) {
        std::printf("scribolt --convert time / md4c md2html time: %.2fx\n",
                    convertTime / reporter.Time("BM_Md2HtmlCommand"));
    }
    if (convertTime > 0) {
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

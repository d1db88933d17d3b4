// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/BatchConvert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "convert/FileError.h"

namespace scribolt {
namespace {

namespace fs = std::filesystem;

// A path as the file system sees it, so that "a/../b.htm" and "b.htm" are known to be one.
std::string SamePathKey(const std::string& path) {
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and only tidies the
    // rest, so a page not yet written still gets a comparable key.
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path(path).lexically_normal().string() : absolute.string();
}

std::uintmax_t FileSize(const std::string& path) {
    // A file that cannot be examined counts as 0 bytes: it sorts last and is still tried.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

// Standard error for several threads: failures as lines, and, on a terminal, one progress line
// that each message or update rewrites in place.
class BatchReport {
public:
    explicit BatchReport(std::size_t files) : files_(files), terminal_(::isatty(STDERR_FILENO)) {}

    void Failed(const std::string& message) {
        const std::lock_guard lock(mutex_);
        // The progress line goes first, or the message would start right after its text. A failed
        // file leaves done_ alone, so a batch of 3 with one failure ends at 2/3.
        EraseProgress();
        std::fprintf(stderr, "scribolt: %s\n", message.c_str());
        ShowProgress();
    }

    void Done(std::uintmax_t inputBytes) {
        const std::lock_guard lock(mutex_);
        ++done_;
        bytes_ += inputBytes;
        ShowProgress();
    }

    void Finish() {
        const std::lock_guard lock(mutex_);
        EraseProgress();
    }

private:
    void ShowProgress() {
        if (terminal_) {
            std::fprintf(stderr, "\r%zu/%zu files, %ju MB\033[K", done_, files_, bytes_ / 1000000);
            std::fflush(stderr);
        }
    }

    void EraseProgress() {
        if (terminal_) {
            std::fputs("\r\033[K", stderr);
        }
    }

    // Held by each public method; ShowProgress and EraseProgress rely on that and must not lock it
    // again, as std::mutex is not recursive.
    std::mutex mutex_;
    const std::size_t files_;
    const bool terminal_;
    std::size_t done_ = 0;
    std::uintmax_t bytes_ = 0;
};

}  // namespace

std::string BatchOutputPath(const std::string& input, const std::optional<std::string>& folder) {
    // A leading dot starts no extension, so "a/.log" becomes "a/.log.htm", while "a/x.tar.gz"
    // becomes "a/x.tar.htm".
    const fs::path name = fs::path(input).filename().replace_extension(".htm");
    return ((folder ? fs::path(*folder) : fs::path(input).parent_path()) / name).string();
}

std::variant<std::vector<Conversion>, std::string> PlanBatch(
    const std::vector<std::string>& inputs, const std::optional<std::string>& folder) {
    // Two passes: all inputs are recorded before an output is checked, since the page of the first
    // input may fall on the last one.
    std::map<std::string, std::string> inputByKey;
    std::map<FileIdentity, std::string> inputByIdentity;
    for (const std::string& input : inputs) {
        if (input == "-") {
            return std::string(folder ? "standard input cannot be converted into a folder"
                                      : "standard input cannot be one of several inputs");
        }
        inputByKey.emplace(SamePathKey(input), input);
        // Device and inode catch what paths cannot, such as an input that is a second hard link to
        // the output's file.
        if (const std::optional<FileIdentity> identity = IdentityOf(input)) {
            inputByIdentity.emplace(*identity, input);
        }
    }
    std::vector<Conversion> conversions;
    std::map<std::string, std::string> inputByOutput;
    for (const std::string& input : inputs) {
        const std::string output = BatchOutputPath(input, folder);
        const std::string key = SamePathKey(output);
        if (const auto replaced = inputByKey.find(key); replaced != inputByKey.end()) {
            return output + " would replace the input " + replaced->second;
        }
        if (const std::optional<FileIdentity> identity = IdentityOf(output)) {
            if (const auto replaced = inputByIdentity.find(*identity);
                replaced != inputByIdentity.end()) {
                return output + " would replace the input " + replaced->second;
            }
        }
        // With folder "site", "x/a.txt" and "y/a.log" both lead to "site/a.htm" and are refused;
        // so is an input named twice.
        if (const auto [earlier, isNew] = inputByOutput.emplace(key, input); !isNew) {
            return earlier->second + " and " + input + " would both be written to " + output;
        }
        conversions.push_back({input, output});
    }
    return conversions;
}

bool RunBatch(std::vector<Conversion> conversions, unsigned workers, ReadEncoding encoding,
              bool syncPages, const BatchHooks& hooks, const std::string& keepFolder) {
    struct Job {
        // Points into RunBatch's own conversions, so that vector must not change until the workers
        // are joined.
        const Conversion* conversion;
        std::uintmax_t size;
    };
    std::vector<Job> jobs;
    std::set<FileIdentity> inputs;
    for (const Conversion& conversion : conversions) {
        jobs.push_back({&conversion, FileSize(conversion.input)});
        if (const std::optional<FileIdentity> identity = IdentityOf(conversion.input)) {
            inputs.insert(*identity);
        }
    }
    SaveOptions save;
    save.durable = syncPages;
    save.keepIntact = &inputs;
    save.beforeReplacing = hooks.beforeReplacing;
    save.keepFolder = keepFolder;
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.size > b.size; });

    BatchReport report(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> allConverted{true};
    const auto work = [&] {
        Converter converter(encoding, save);  // one per worker, its buffers kept from file to file
        // fetch_add gives each index to one worker only. Each worker ends on an index past the
        // last job, so 3 jobs and 2 workers leave next at 5.
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            try {
                converter.Convert(*jobs[i].conversion);
                report.Done(jobs[i].size);
                continue;
            } catch (const FileError& error) {
                report.Failed(error.what());
            } catch (const std::bad_alloc&) {
                report.Failed("not enough memory for " + jobs[i].conversion->input);
            }
            allConverted = false;
        }
    };
    // Declared after everything the workers use, so that if work throws here, the threads are
    // joined before those objects are destroyed.
    std::vector<std::jthread> threads;
    // This thread is a worker too: 8 workers for 3 files give a count of 3, so 2 threads are
    // started. The lower bound keeps it at 1 for 0 workers.
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(workers, jobs.size()));
    try {
        for (std::size_t t = 1; t < count; ++t) {
            threads.push_back(hooks.startThread(work));
        }
    } catch (const std::exception&) {
        // No more threads (std::system_error) or no memory for one: the workers made so far,
        // and this thread, do the whole batch.
    }
    work();
    // Clearing destroys the jthreads, which joins them. Finish and the return value need that: a
    // running worker could still draw progress or record a failure.
    threads.clear();
    report.Finish();
    return allConverted;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/MemoryLimit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace scribolt {
namespace {

// Works out how large a file may be opened and refuses a larger one by its size alone, before it
// is read. A limit set by the caller wins; otherwise the limit is computed afresh at each check
// from the machine's memory, the control group and the address-space limit, the smallest deciding.
// A refusal carries path, size and limit both in its message and as separate values.
constexpr std::uint64_t kMegabyte = 1 << 20;
// A text of 50 MB opened at start (both panes filled) peaked at 13 bytes a byte of the file.
constexpr std::uint64_t kBytesHeldPerFileByte = 16;
constexpr std::uint64_t kLargestPaneFile = 1024 * kMegabyte;

// Zero means that no limit was set. Relaxed order is enough, since no other data is published
// through this number.
std::atomic<std::uint64_t> largestFileSet{0};

// The control group's own limit ("max" or a number of bytes), when there is one.
std::uint64_t ControlGroupMemory() {
    std::ifstream limit("/sys/fs/cgroup/memory.max");
    std::uint64_t bytes = 0;
    // Both a missing file and the word "max" fail to parse as a number, and UINT64_MAX then drops
    // out of the caller's minimum.
    return limit >> bytes ? bytes : UINT64_MAX;
}

std::uint64_t MegabytesRoundedUp(std::uint64_t bytes) {
    // Sizes round up while limits round down, so a file one byte over 1024 MB is reported as 1025
    // MB, not as equal to its limit.
    return (bytes + kMegabyte - 1) / kMegabyte;
}

}  // namespace

std::uint64_t LargestFileByMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t memory =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : UINT64_MAX;
    memory = std::min(memory, ControlGroupMemory());
    rlimit addressSpace{};
    if (::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        memory = std::min<std::uint64_t>(memory, addressSpace.rlim_cur);
    }
    // With 8 GB of memory this gives 512 MB; from 16 GB on, the cap decides.
    return std::min(memory / kBytesHeldPerFileByte, kLargestPaneFile);
}

std::uint64_t LargestFileToOpen() {
    const std::uint64_t set = largestFileSet.load(std::memory_order_relaxed);
    return set > 0 ? set : LargestFileByMemory();
}

void SetLargestFileToOpen(std::uint64_t bytes) {
    largestFileSet.store(bytes, std::memory_order_relaxed);
}

FileTooLarge::FileTooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit)
    : std::runtime_error(path + " is too large to open (" +
                         std::to_string(MegabytesRoundedUp(size)) + " MB; the limit is " +
                         std::to_string(limit / kMegabyte) + " MB)"),
      path_(path),
      sizeMegabytes_(MegabytesRoundedUp(size)),
      limitMegabytes_(limit / kMegabyte) {}

void CheckFileFitsInMemory(const std::string& path) {
    struct stat info {};
    const std::uint64_t limit = LargestFileToOpen();
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        std::uint64_t(info.st_size) > limit) {
        throw FileTooLarge(path, std::uint64_t(info.st_size), limit);
    }
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace scribolt {

// The system calls through which a save changes files. Each is the system's own call, unless a
// test has planned a fault for it (PlannedFaults): a full disk, a failed sync or a refused
// unnamed file cannot be had on demand from a real file system, and each must still end in the
// program's own error with nothing lost.
namespace file_calls {

int OpenAt(int folder, const char* name, int flags, mode_t mode = 0);
// An unnamed file in `folder` (O_TMPFILE), which some file systems refuse.
int OpenUnnamedIn(int folder, int flags, mode_t mode);
ssize_t Write(int fd, const void* bytes, std::size_t size);
int SyncFile(int fd);
int SyncFolder(int fd);
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags = 0);
int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
// Reserves the blocks for `length` bytes without changing the file's size.
int Reserve(int fd, off_t length);

}  // namespace file_calls

enum class FileCall : std::size_t {
    Open,
    OpenUnnamed,
    Write,
    SyncFile,
    SyncFolder,
    Rename,
    Link,
    Reserve,
    kCount
};

// One fault: calls `first` to `first + times - 1` of `call` (counted from 1, and only from the
// first call of `after` on, when given) fail with `error`. A Write fault with `error` 0 is a
// short write: it writes about half of its bytes and says so. With `meanwhile`, the call does
// not fail: `meanwhile` runs just before it, as another process's change at that very moment
// (a file swapped in under the name).
struct Fault {
    static constexpr int kEveryCall = 1 << 30;

    FileCall call;
    int error;
    int first = 1;
    int times = 1;
    std::optional<FileCall> after = std::nullopt;
    std::function<void()> meanwhile = nullptr;
};

// Tests: while one lives, the calls above made on the thread that made it fail as planned, so
// that work on other threads (a recovery copy written meanwhile) goes on as usual. One at a time.
class PlannedFaults {
public:
    explicit PlannedFaults(std::vector<Fault> faults);
    ~PlannedFaults();
    PlannedFaults(const PlannedFaults&) = delete;
    PlannedFaults& operator=(const PlannedFaults&) = delete;

    // How many calls of `call` were made so far.
    int Made(FileCall call) const;
    // Counts a call; the fault it meets, if any.
    const Fault* Meet(FileCall call);

    std::thread::id thread() const { return thread_; }

private:
    std::vector<Fault> faults_;
    std::vector<int> counted_;  // the calls each fault has counted
    std::thread::id thread_;
    std::array<std::atomic<int>, static_cast<std::size_t>(FileCall::kCount)> made_{};
};

}  // namespace scribolt

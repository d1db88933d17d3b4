// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FileCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace scribolt {
namespace {

// One plan serves the whole process, and it is atomic because calls on other threads read it too.
std::atomic<PlannedFaults*> planned{nullptr};

// The fault planned for this call, when a test planned one; errno is set to its error.
const Fault* FaultFor(FileCall call) {
    PlannedFaults* plan = planned.load(std::memory_order_acquire);
    // Only the plan's own thread gets past this test, so Meet can change the plain ints in
    // counted_ without a lock.
    if (!plan || plan->thread() != std::this_thread::get_id()) {
        return nullptr;
    }
    const Fault* fault = plan->Meet(call);
    // The null result lets the real call go ahead after the change, and the fault's error is not
    // used.
    if (fault && fault->meanwhile) {
        fault->meanwhile();
        return nullptr;
    }
    if (fault) {
        errno = fault->error;
    }
    return fault;
}

}  // namespace

namespace file_calls {

int OpenAt(int folder, const char* name, int flags, mode_t mode) {
    return FaultFor(FileCall::Open) ? -1 : ::openat(folder, name, flags, mode);
}

int OpenUnnamedIn(int folder, int flags, mode_t mode) {
    return FaultFor(FileCall::OpenUnnamed) ? -1 : ::openat(folder, ".", O_TMPFILE | flags, mode);
}

ssize_t Write(int fd, const void* bytes, std::size_t size) {
    if (const Fault* fault = FaultFor(FileCall::Write)) {
        if (fault->error != 0) {
            return -1;
        }
        // Rounds up, so that a short write of one byte still writes it: 5 bytes become 3, and 1
        // stays 1. A result of 0 would make WriteAll give up.
        size -= size / 2;
    }
    return ::write(fd, bytes, size);
}

int SyncFile(int fd) {
    return FaultFor(FileCall::SyncFile) ? -1 : ::fsync(fd);
}

int SyncFolder(int fd) {
    return FaultFor(FileCall::SyncFolder) ? -1 : ::fsync(fd);
}

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (FaultFor(FileCall::Rename)) {
        return -1;
    }
    return flags == 0 ? ::renameat(fromFolder, from, toFolder, to)
                      : ::renameat2(fromFolder, from, toFolder, to, flags);
}

int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return FaultFor(FileCall::Link) ? -1 : ::linkat(fromFolder, from, toFolder, to, flags);
}

int Reserve(int fd, off_t length) {
    if (FaultFor(FileCall::Reserve)) {
        return -1;
    }
    // fallocate rejects a length of zero, so an empty reservation counts as done.
    return length > 0 ? ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) : 0;
}

}  // namespace file_calls

PlannedFaults::PlannedFaults(std::vector<Fault> faults)
    : faults_(std::move(faults)), counted_(faults_.size()), thread_(std::this_thread::get_id()) {
    // Published last, so that a thread that loads the pointer sees the members already set.
    planned.store(this, std::memory_order_release);
}

PlannedFaults::~PlannedFaults() {
    planned.store(nullptr, std::memory_order_release);
}

int PlannedFaults::Made(FileCall call) const {
    return made_[static_cast<std::size_t>(call)].load();
}

const Fault* PlannedFaults::Meet(FileCall call) {
    ++made_[static_cast<std::size_t>(call)];
    const Fault* met = nullptr;
    // The loop goes on after a match, so that each later fault for this call keeps its own count;
    // the earliest in the list wins.
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const Fault& fault = faults_[i];
        // Calls before the first `after` call are not counted: with `after` Rename and `first` 1,
        // a SyncFolder fault skips syncs before the rename and meets the next one.
        if (fault.call != call || (fault.after && Made(*fault.after) == 0)) {
            continue;
        }
        const int number = ++counted_[i];
        // With `first` 2 and `times` 3, calls 2, 3 and 4 match.
        if (!met && number >= fault.first && number - fault.first < fault.times) {
            met = &fault;
        }
    }
    return met;
}

}  // namespace scribolt

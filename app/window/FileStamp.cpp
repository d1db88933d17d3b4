// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/FileStamp.h"

#include <time.h>

namespace scribolt {
namespace {

std::int64_t NsOf(const struct timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Wider than the coarsest step of a local file system's times (FAT's two seconds) and the
// kernel's coarse clock behind the system's.
constexpr std::int64_t kTimeStepNs = 3'000'000'000;

}  // namespace

FileStamp StampOf(const struct stat& info) {
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            NsOf(info.st_mtim), NsOf(info.st_ctim)};
}

std::optional<FileStamp> StampAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return StampOf(info);
}

std::int64_t NowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return NsOf(now);
}

bool StampTellsLaterWrites(const FileStamp& stamp, std::int64_t readStartNs) {
    // A time ahead of the clock (a file dated in the future) tells nothing either.
    return stamp.modifiedNs + kTimeStepNs < readStartNs &&
           stamp.changedNs + kTimeStepNs < readStartNs;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace scribolt {

// A file as it was at one moment: which file (device, inode), its size, and the times that every
// write (modification) and every change of its inode (change, which no one may set) move on.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& info);

// The stamp of the file the path names now (a link followed); nothing when there is none.
std::optional<FileStamp> StampAt(const std::string& path);

// The nanoseconds of the system's clock now, as file times count them.
std::int64_t NowNs();

// Whether a later write to the file must move its times past the stamp's. A file system counts
// its times in steps (a tick of the kernel's clock, two seconds on FAT), so a write made in the
// step of the last one may leave the stamp as it was: only a file whose times lie well before
// `readStartNs`, the clock when its reading began, and not after it, is told apart from its
// later versions by its stamp.
bool StampTellsLaterWrites(const FileStamp& stamp, std::int64_t readStartNs);

}  // namespace scribolt

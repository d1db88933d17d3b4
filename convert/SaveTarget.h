// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace scribolt {

// Where a save goes, settled from the path the user gave: the folder and name, a link followed
// once, and the open descriptors a path may stand for.

// Two status records of the same file: device, inode and type agree.
bool SameFile(const struct stat& a, const struct stat& b);

// True when `opened`, just opened for writing, is the file `before` described copied up by an
// overlay: its upper layer's copy, with the same owner, group, mode, size and time of change,
// which without the overlay's index gets a new inode number when the file has hard links.
bool CopiedUpOnOpening(const struct stat& before, int opened);

// "/proc/self/fd/N", through which the kernel reaches what descriptor N leads to.
std::string ProcessDescriptorPath(int fd);

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, or -1.
int NamedDescriptor(std::string_view path);

// The standard descriptor open for writing on the very file the path names, however spelled, or
// -1.
int SameAsStandardDescriptor(const std::string& path);

// The path with a symbolic link the user named followed once; nothing when the kernel will not
// follow it.
std::optional<std::string> FollowLinkOnce(const std::string& path);

// The folder part of a path ("." when there is none) and the name after its last slash.
std::pair<std::string, std::string> FolderAndName(const std::string& path);

// The folder a save works in, opened so that it can be synced; search rights alone suffice.
int OpenFolder(const std::string& folder);

}  // namespace scribolt

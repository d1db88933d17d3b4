// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SaveTarget.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "convert/FileDescriptor.h"

namespace scribolt {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
           (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

bool CopiedUpOnOpening(const struct stat& before, int opened) {
    struct statfs where {};
    struct stat now {};
    return ::fstatfs(opened, &where) == 0 && where.f_type == OVERLAYFS_SUPER_MAGIC &&
           ::fstat(opened, &now) == 0 && now.st_dev == before.st_dev &&
           now.st_mode == before.st_mode && now.st_uid == before.st_uid &&
           now.st_gid == before.st_gid && now.st_size == before.st_size &&
           now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

std::string ProcessDescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, or -1. Such a
// name is written through the open descriptor itself, as the shell does in a redirection: the
// file behind it may be a pipe the user cannot reopen, or a file whose place must not change.
int NamedDescriptor(std::string_view path) {
    if (path == "/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (path == "/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.starts_with(folder)) {
            const std::string_view number = path.substr(folder.size());
            int fd = -1;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), fd);
            return error == std::errc() && end == number.data() + number.size() ? fd : -1;
        }
    }
    return -1;
}

// The standard descriptor open for writing on the very file the path names, however spelled
// (//dev/stdout, /proc/thread-self/fd/1, a file the output was redirected to), or -1.
int SameAsStandardDescriptor(const std::string& path) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        return -1;
    }
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        struct stat open {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &open) == 0 &&
            SameFile(open, named)) {
            return fd;
        }
    }
    return -1;
}

// A symbolic link the user named is followed once, by the kernel (so that its protection of
// links in shared folders applies), and the path of the file it leads to is kept from then on.
// A name that is no link, or a link that leads nowhere, stays as it is; a link the kernel will
// not follow gives nothing.
std::optional<std::string> FollowLinkOnce(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    const FileDescriptor found(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (found.get() < 0 && errno == ENOENT) {
        return path;
    }
    if (found.get() < 0) {
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    const ssize_t length =
        ::readlink(ProcessDescriptorPath(found.get()).c_str(), resolved, sizeof resolved);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof resolved && resolved[0] == '/') {
        return std::string(resolved, static_cast<std::size_t>(length));
    }
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The folder part of a path ("." when there is none) and the name after its last slash.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The folder a save works in, opened so that it can be synced; search rights alone suffice.
int OpenFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace scribolt

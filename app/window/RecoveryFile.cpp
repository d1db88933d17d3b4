// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/window/Paths.h"
#include "app/window/Places.h"
#include "convert/AtomicFile.h"
#include "convert/FileError.h"

namespace scribolt {
namespace {

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kCopySuffix = ".recovery";
constexpr std::string_view kBaseSuffix = ".base";
constexpr std::string_view kFallbackPrefix = "scribolt-recovery-";

// A folder of the user's own that no one else may write in; it may be read-only.
bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A copy of the user's own, as this program makes them.
bool IsOwnCopy(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0600;
}

// The file's bytes, or its first `limit` bytes, when it is a copy of the user's own.
std::string ReadBytes(const std::string& path, std::optional<std::size_t> limit) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !IsOwnCopy(info)) {
        throw FileError::CannotOpen(path);
    }
    std::string bytes(std::min(std::size_t(info.st_size), limit.value_or(SIZE_MAX)), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileError::CannotOpen(path);
        }
        if (got == 0) {
            bytes.resize(done);  // it shrank meanwhile
        }
        done += std::size_t(got);
    }
    return bytes;
}

enum class LockState {
    Taken,     // the window that held it ended
    Held,      // its window lives, or the lock file went meanwhile
    NotAFile,  // a link, a folder or another user's: no lock of ours
};

// Takes the lock of a window's files without waiting; `fd` holds it when taken.
LockState TakeLock(const std::string& lockPath, FileDescriptor& fd) {
    fd = FileDescriptor(::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 && errno == ENOENT) {
        return LockState::Held;
    }
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        fd = FileDescriptor(-1);
        return LockState::NotAFile;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        fd = FileDescriptor(-1);
        return LockState::Held;
    }
    return LockState::Taken;
}

// Lock files without a copy, left by windows killed before their first copy was in or while
// they removed it, and the bases kept for such a first copy. A living window holds its lock, so
// those are left alone; so is a lock file that another took the name of meanwhile.
void RemoveLoneLocks(const QString& folder,
                     const std::function<void(const std::string&)>& beforeUnlinking) {
    const QStringList locks =
        QDir(folder).entryList({"window-*" + QString::fromLatin1(kLockSuffix)}, QDir::Files);
    for (const QString& name : locks) {
        const std::string lock = LocalPath(QDir(folder).filePath(name));
        const std::string stem = lock.substr(0, lock.size() - kLockSuffix.size());
        FileDescriptor held(-1);
        struct stat copy {};
        if (TakeLock(lock, held) != LockState::Taken ||
            ::lstat((stem + std::string(kCopySuffix)).c_str(), &copy) == 0 || errno != ENOENT) {
            continue;
        }
        if (beforeUnlinking) {
            beforeUnlinking(lock);
        }
        if (StillNamedBy(held.get(), lock)) {
            // A base kept for a copy never written goes too.
            ::unlink((stem + std::string(kBaseSuffix)).c_str());
            ::unlink((stem + std::string(kBaseSuffix) + ".new").c_str());
            ::unlink(lock.c_str());
        }
    }
}

// Takes a copy left in the folder when it is the user's own and its window ended; says in
// `refused` why a copy that is there is not taken.
std::optional<int> TakeLeftCopy(const std::string& stem, std::vector<RefusedCopy>& refused) {
    const std::string copy = stem + std::string(kCopySuffix);
    const std::string lockPath = stem + std::string(kLockSuffix);
    const FileDescriptor file(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !IsOwnCopy(info)) {
        refused.push_back({copy, RefusedCopy::Why::NotOwnCopy});
        return std::nullopt;
    }
    // A copy without its lock file lost its window's lock too: nothing holds it.
    const int created =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created >= 0) {
        ::close(created);
    }
    FileDescriptor lock(-1);
    switch (TakeLock(lockPath, lock)) {
        case LockState::Taken:
            return lock.Release();
        case LockState::Held:
            return std::nullopt;
        case LockState::NotAFile:
            refused.push_back({copy, RefusedCopy::Why::LockNotAFile});
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool MakeRecoveryFolder(const QString& folder) {
    QDir().mkpath(FolderOf(QDir::cleanPath(folder)));
    ::mkdir(LocalPath(folder).c_str(), 0700);
    return IsPrivateFolder(folder);
}

RecoverySlot::RecoverySlot(std::string stem, int lockFd)
    : copyPath_(stem + std::string(kCopySuffix)),
      lockPath_(stem + std::string(kLockSuffix)),
      basePath_(stem + std::string(kBaseSuffix)),
      lock_(lockFd) {}

std::unique_ptr<RecoverySlot> RecoverySlot::Make(const QString& folder) {
    if (!MakeRecoveryFolder(folder)) {
        return nullptr;
    }
    // A start that sweeps lock files left alone may take a new one's lock between its making and
    // our flock, and remove it: then another is made.
    for (int tries = 0; tries < 8; ++tries) {
        std::string pattern = LocalPath(folder) + "/window-XXXXXX" + std::string(kLockSuffix);
        FileDescriptor fd(::mkostemps(pattern.data(), int(kLockSuffix.size()), O_CLOEXEC));
        if (fd.get() < 0) {
            return nullptr;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !StillNamedBy(fd.get(), pattern)) {
            continue;
        }
        pattern.resize(pattern.size() - kLockSuffix.size());
        return std::unique_ptr<RecoverySlot>(new RecoverySlot(pattern, fd.Release()));
    }
    return nullptr;
}

std::vector<std::unique_ptr<RecoverySlot>> RecoverySlot::FindLeft(
    const QString& folder, std::vector<RefusedCopy>* refused,
    const std::function<void(const std::string&)>& beforeUnlinkingLoneLock) {
    std::vector<std::unique_ptr<RecoverySlot>> found;
    std::vector<RefusedCopy> notTaken;
    // Links, folders and the like under a copy's name are listed too, to be refused.
    QStringList names =
        QDir(folder).entryList({"window-*" + QString::fromLatin1(kCopySuffix)},
                               QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (!IsOwnFolder(LocalPath(folder))) {
        // Another user could have put anything there; nothing in it is read or removed.
        if (!names.isEmpty()) {
            notTaken.push_back(
                {LocalPath(QDir::cleanPath(folder)), RefusedCopy::Why::FolderNotPrivate});
        }
        names.clear();
    }
    for (const QString& name : names) {
        const std::string copy = LocalPath(QDir(folder).filePath(name));
        const std::string stem = copy.substr(0, copy.size() - kCopySuffix.size());
        const std::optional<int> lock = TakeLeftCopy(stem, notTaken);
        if (!lock) {
            continue;
        }
        std::unique_ptr<RecoverySlot> slot(new RecoverySlot(stem, *lock));
        // An empty copy was made by an earlier version before its window's first copy was in.
        if (QFileInfo(QDir(folder).filePath(name)).size() == 0) {
            slot->Remove();
            continue;
        }
        found.push_back(std::move(slot));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a->Written() < b->Written(); });
    if (IsOwnFolder(LocalPath(folder))) {
        RemoveLoneLocks(folder, beforeUnlinkingLoneLock);
    }
    if (refused) {
        refused->insert(refused->end(), notTaken.begin(), notTaken.end());
    }
    return found;
}

void RecoverySlot::TakeInFallbackCopies(const QString& folder, const QStringList& fallbacks) {
    for (const QString& fallback : fallbacks) {
        if (!IsPrivateFolder(fallback)) {
            continue;  // WriteFallbackCopy writes nothing there
        }
        const QStringList names = QDir(fallback).entryList(
            {QString::fromLatin1(kFallbackPrefix) + "*" + QString::fromLatin1(kCopySuffix)},
            QDir::Files);
        for (const QString& name : names) {
            const std::string path = LocalPath(QDir(fallback).filePath(name));
            try {
                const std::string bytes = ReadBytes(path, std::nullopt);
                const std::unique_ptr<RecoverySlot> slot = Make(folder);
                if (!slot) {
                    return;
                }
                SaveOptions options = SaveOptions::NeverBlocking();
                options.newFileMode = 0600;
                WriteFileAtomically(slot->copyPath(), bytes, options);
                ::unlink(path.c_str());
            } catch (const std::exception&) {
                // Not the user's own copy, or the folder is full: it stays where it is.
            }
        }
    }
}

void RecoverySlot::Write(const RecoverySnapshot& snapshot) {
    if (!snapshot.madeOf) {
        WriteRecoveryCopy(copyPath_, snapshot);
        base_.reset();
        ::unlink(basePath_.c_str());  // no copy names it now
        return;
    }
    if (!base_) {
        base_ = KeepBase(*snapshot.madeOf, basePath_);
        if (!base_) {
            throw BaseNotKept();
        }
    }
    WriteRecoveryCopy(copyPath_, snapshot, &*base_);
}

RecoveredPage RecoverySlot::Read() const {
    std::optional<StoredCopy> copy = ParseRecoveryCopy(ReadBytes(copyPath_, std::nullopt), true);
    if (!copy) {
        throw FileError::CannotOpen(copyPath_);
    }
    if (copy->base) {
        const MadeTexts made = MakeTextsOfBase(copyPath_, basePath_, *copy->base);
        std::optional<QString> source = JoinParts(copy->sourceParts, made.source);
        std::optional<QString> page = JoinParts(copy->pageParts, made.page);
        if (!source || !page) {
            throw FileError::CannotOpen(copyPath_);
        }
        copy->page.source = std::move(*source);
        copy->page.page = std::move(*page);
    }
    return std::move(copy->page);
}

qint64 RecoverySlot::Size() const {
    struct stat copy {};
    struct stat base {};
    return (::stat(copyPath_.c_str(), &copy) == 0 ? qint64(copy.st_size) : 0) +
           (::stat(basePath_.c_str(), &base) == 0 ? qint64(base.st_size) : 0);
}

RecoveredPage RecoverySlot::ReadHeading() const {
    // The page's file name is the first field; a name is never longer than this.
    const std::optional<StoredCopy> copy = ParseRecoveryCopy(ReadBytes(copyPath_, 16384), false);
    if (!copy) {
        throw FileError::CannotOpen(copyPath_);
    }
    return copy->page;
}

QDateTime RecoverySlot::Written() const {
    struct stat info {};
    if (::stat(copyPath_.c_str(), &info) != 0) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
}

void RecoverySlot::Remove() const {
    ::unlink(copyPath_.c_str());
    ::unlink(basePath_.c_str());
    ::unlink((basePath_ + ".new").c_str());
    ::unlink(lockPath_.c_str());
}

std::string WriteFallbackCopy(const QStringList& folders, const RecoverySnapshot& snapshot) {
    for (const QString& folder : folders) {
        if (!IsPrivateFolder(folder)) {
            continue;
        }
        // The name is taken first (mkostemps: 0600, never an existing file), then filled.
        std::string path =
            LocalPath(folder) + "/scribolt-recovery-XXXXXX" + std::string(kCopySuffix);
        const FileDescriptor reserved(::mkostemps(path.data(), int(kCopySuffix.size()), O_CLOEXEC));
        if (reserved.get() < 0) {
            continue;
        }
        try {
            WriteRecoveryCopy(path, snapshot);
            return path;
        } catch (const std::exception&) {
            ::unlink(path.c_str());
        }
    }
    return {};
}

FolderFault FaultOfRecoveryFolder(const QString& folder) {
    const std::string path = LocalPath(folder);
    if (!IsOwnFolder(path)) {
        return FolderFault::NotPrivate;
    }
    struct statvfs space {};
    if (::statvfs(path.c_str(), &space) == 0) {
        if ((space.f_flag & ST_RDONLY) != 0) {
            return FolderFault::ReadOnly;
        }
        // Some file systems count no inodes at all (f_files 0).
        if (space.f_bavail == 0 || (space.f_files != 0 && space.f_favail == 0)) {
            return FolderFault::Full;
        }
    }
    return ::access(path.c_str(), W_OK) != 0 ? FolderFault::ReadOnly : FolderFault::Other;
}

}  // namespace scribolt

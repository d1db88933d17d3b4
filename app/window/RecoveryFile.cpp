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
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/window/Paths.h"
#include "app/window/Places.h"
#include "convert/AtomicFile.h"
#include "convert/FileError.h"

namespace scribolt {
namespace {

constexpr std::string_view kHeading = "Scribolt recovery copy 1\n";
constexpr std::string_view kEnd = "end\n";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kCopySuffix = ".recovery";
constexpr std::string_view kFallbackPrefix = "scribolt-recovery-";

// Writes `before`, then a field: its name, its size in bytes, and the bytes of its pieces on a
// line.
void WriteField(AtomicFileWriter& writer, std::string before, std::string_view name,
                const QByteArrayList& pieces) {
    qsizetype size = 0;
    for (const QByteArray& piece : pieces) {
        size += piece.size();
    }
    before.append(name).append(" ").append(std::to_string(size)).append("\n");
    writer.Write(before);
    for (const QByteArray& piece : pieces) {
        writer.Write(std::string_view(piece.data(), std::size_t(piece.size())));
    }
    writer.Write("\n");
}

// "NAME encoding mark lineEnd" of a format, without the line's end.
std::string FormatLine(std::string_view name, const TextFormat& format) {
    return std::string(name)
        .append(std::to_string(int(format.encoding)))
        .append(format.byteOrderMark ? " 1 " : " 0 ")
        .append(std::to_string(int(format.lineEnd)));
}

// Reads the heading and the fields of a copy, in the order they are written. A copy that ends
// early (Cut) is told from one that holds something else: what it holds up to there is read.
class CopyReader {
public:
    explicit CopyReader(std::string_view bytes) : rest_(bytes) {}

    bool Expect(std::string_view text) {
        if (!rest_.starts_with(text)) {
            cut_ = cut_ || text.starts_with(rest_);
            return false;
        }
        rest_.remove_prefix(text.size());
        return true;
    }
    std::optional<long long> Number(char end) {
        long long value = 0;
        const auto [stop, error] =
            std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (stop == rest_.data() + rest_.size()) {
            cut_ = true;
            return std::nullopt;
        }
        if (error != std::errc() || *stop != end) {
            return std::nullopt;
        }
        rest_.remove_prefix(std::size_t(stop - rest_.data()) + 1);
        return value;
    }
    // A field's bytes; of a field cut short, those that are there.
    std::optional<std::string_view> Field(std::string_view name) {
        const std::optional<long long> size =
            Expect(name) && Expect(" ") ? Number('\n') : std::nullopt;
        if (!size || *size < 0) {
            return std::nullopt;
        }
        const std::string_view bytes = rest_.substr(0, std::size_t(*size));
        rest_.remove_prefix(bytes.size());
        return Expect("\n") || cut_ ? std::optional(bytes) : std::nullopt;
    }
    // Whether the bytes ended before the copy did.
    bool Cut() const { return cut_; }

private:
    std::string_view rest_;
    bool cut_ = false;
};

// The numbers of a format line after its name, up to the line's end or the next number.
std::optional<TextFormat> ReadFormat(CopyReader& reader, char end) {
    const auto encoding = reader.Number(' ');
    const auto mark = reader.Number(' ');
    const auto lineEnd = reader.Number(end);
    if (!encoding || !mark || !lineEnd || *encoding < 0 || *encoding > 3 || *mark < 0 ||
        *mark > 1 || *lineEnd < 0 || *lineEnd > 2) {
        return std::nullopt;
    }
    return TextFormat{TextEncoding(*encoding), *mark == 1, LineEnd(*lineEnd)};
}

// The UTF-8 text of `bytes`; a character cut in two at their end is left out.
QString TextOf(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // inside a character: its first byte is further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        bytes.remove_suffix(length > back ? back : 0);
        break;
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The page kept for Undo: "undo FORMAT MODIFIED EDITED", its file and its text.
std::optional<RecoveredUndoPage> ReadUndoPage(CopyReader& reader) {
    const std::optional<TextFormat> format = ReadFormat(reader, ' ');
    const auto modified = format ? reader.Number(' ') : std::nullopt;
    const auto edited = modified ? reader.Number('\n') : std::nullopt;
    const auto file = edited ? reader.Field("undo-file") : std::nullopt;
    if (!file || reader.Cut()) {
        return std::nullopt;
    }
    const auto text = reader.Field("undo-page");
    return RecoveredUndoPage{TextOf(text.value_or("")), TextOf(*file), *format, *modified == 1,
                             *edited == 1};
}

// Parses a copy; with `texts` false it stops after the page's file. A copy cut short after the
// page's file gives what it holds, marked truncated.
std::optional<RecoveredPage> Parse(std::string_view bytes, bool texts) {
    CopyReader reader(bytes);
    RecoveredPage page;
    const std::optional<TextFormat> format = reader.Expect(kHeading) && reader.Expect("format ")
                                                 ? ReadFormat(reader, '\n')
                                                 : std::nullopt;
    const std::optional<std::string_view> file = format ? reader.Field("file") : std::nullopt;
    if (!file || reader.Cut()) {
        return std::nullopt;
    }
    page.format = *format;
    page.pageFile = TextOf(*file);
    if (!texts) {
        return page;
    }
    const std::optional<std::string_view> source = reader.Field("source");
    const std::optional<std::string_view> result = source ? reader.Field("page") : std::nullopt;
    page.source = TextOf(source.value_or(""));
    page.page = TextOf(result.value_or(""));
    if (result && reader.Expect("undo ")) {
        page.undo = ReadUndoPage(reader);
    }
    if (result && !reader.Cut() && reader.Expect(kEnd)) {
        return page;
    }
    page.truncated = true;
    return reader.Cut() ? std::optional(page) : std::nullopt;
}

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
// they removed it. A living window holds its lock, so those are left alone; so is a lock file
// that another took the name of meanwhile.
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

void RecoverySlot::Write(const RecoverySnapshot& snapshot) const {
    WriteRecoveryCopy(copyPath_, snapshot);
}

RecoveredPage RecoverySlot::Read() const {
    const std::optional<RecoveredPage> page = Parse(ReadBytes(copyPath_, std::nullopt), true);
    if (!page) {
        throw FileError::CannotOpen(copyPath_);
    }
    return *page;
}

RecoveredPage RecoverySlot::ReadHeading() const {
    // The page's file name is the first field; a name is never longer than this.
    const std::optional<RecoveredPage> page = Parse(ReadBytes(copyPath_, 16384), false);
    if (!page) {
        throw FileError::CannotOpen(copyPath_);
    }
    return *page;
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
    ::unlink(lockPath_.c_str());
}

void WriteRecoveryCopy(const std::string& path, const RecoverySnapshot& snapshot) {
    // The new content goes to a file of its own that takes the copy's name only when complete.
    SaveOptions options = SaveOptions::NeverBlocking();
    options.newFileMode = 0600;
    AtomicFileWriter writer(path, options);
    const RecoveredPage& described = snapshot.described;
    WriteField(writer, std::string(kHeading) + FormatLine("format ", described.format) + "\n",
               "file", {described.pageFile.toUtf8()});
    WriteField(writer, {}, "source", snapshot.source);
    WriteField(writer, {}, "page", snapshot.page);
    if (const std::optional<RecoveredUndoPage>& undo = described.undo) {
        const std::string marks =
            std::string(undo->modified ? " 1" : " 0") + (undo->edited ? " 1\n" : " 0\n");
        WriteField(writer, FormatLine("undo ", undo->format) + marks, "undo-file",
                   {undo->pageFile.toUtf8()});
        WriteField(writer, {}, "undo-page", snapshot.undoPage);
    }
    writer.Write(kEnd);
    writer.Commit();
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

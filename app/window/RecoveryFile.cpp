// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/RecoveryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Reads the heading and the fields of a copy, in the order they are written.
class CopyReader {
public:
    explicit CopyReader(std::string_view bytes) : rest_(bytes) {}

    bool Expect(std::string_view text) {
        if (!rest_.starts_with(text)) {
            return false;
        }
        rest_.remove_prefix(text.size());
        return true;
    }
    std::optional<long long> Number(char end) {
        long long value = 0;
        const auto [stop, error] =
            std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
        if (error != std::errc() || stop == rest_.data() + rest_.size() || *stop != end) {
            return std::nullopt;
        }
        rest_.remove_prefix(std::size_t(stop - rest_.data()) + 1);
        return value;
    }
    std::optional<std::string_view> Field(std::string_view name) {
        const std::optional<long long> size =
            Expect(name) && Expect(" ") ? Number('\n') : std::nullopt;
        if (!size || *size < 0 || std::size_t(*size) >= rest_.size()) {
            return std::nullopt;
        }
        const std::string_view bytes = rest_.substr(0, std::size_t(*size));
        rest_.remove_prefix(bytes.size());
        return Expect("\n") ? std::optional(bytes) : std::nullopt;
    }

private:
    std::string_view rest_;
};

std::optional<TextFormat> ReadFormat(CopyReader& reader) {
    if (!reader.Expect("format ")) {
        return std::nullopt;
    }
    const auto encoding = reader.Number(' ');
    const auto mark = reader.Number(' ');
    const auto lineEnd = reader.Number('\n');
    if (!encoding || !mark || !lineEnd || *encoding < 0 || *encoding > 3 || *mark < 0 ||
        *mark > 1 || *lineEnd < 0 || *lineEnd > 2) {
        return std::nullopt;
    }
    return TextFormat{TextEncoding(*encoding), *mark == 1, LineEnd(*lineEnd)};
}

// Parses a copy; with `texts` false it stops after the page's file.
std::optional<RecoveredPage> Parse(std::string_view bytes, bool texts) {
    CopyReader reader(bytes);
    RecoveredPage page;
    const std::optional<TextFormat> format =
        reader.Expect(kHeading) ? ReadFormat(reader) : std::nullopt;
    const std::optional<std::string_view> file = format ? reader.Field("file") : std::nullopt;
    if (!file) {
        return std::nullopt;
    }
    page.format = *format;
    page.pageFile = QString::fromUtf8(file->data(), qsizetype(file->size()));
    if (!texts) {
        return page;
    }
    const std::optional<std::string_view> source = reader.Field("source");
    const std::optional<std::string_view> result = source ? reader.Field("page") : std::nullopt;
    if (!result || !reader.Expect(kEnd)) {
        return std::nullopt;
    }
    page.source = QString::fromUtf8(source->data(), qsizetype(source->size()));
    page.page = QString::fromUtf8(result->data(), qsizetype(result->size()));
    return page;
}

// The file's bytes, or its first `limit` bytes.
std::string ReadBytes(const std::string& path, std::optional<std::size_t> limit) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw FileError::CannotOpen(path);
    }
    std::string bytes(std::min(std::size_t(info.st_size), limit.value_or(SIZE_MAX)), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            throw FileError::CannotOpen(path);
        }
        done += std::size_t(got);
    }
    return bytes;
}

// Takes the lock of a window's files without waiting; -1 while that window lives.
int TakeLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lock files without a copy, left by windows killed before their first copy was in or while
// they removed it. A living window holds its lock, so those are left alone.
void RemoveLoneLocks(const QString& folder) {
    const QStringList locks =
        QDir(folder).entryList({"window-*" + QString::fromLatin1(kLockSuffix)}, QDir::Files);
    for (const QString& name : locks) {
        const std::string lock = LocalPath(QDir(folder).filePath(name));
        const std::string stem = lock.substr(0, lock.size() - kLockSuffix.size());
        const FileDescriptor held(TakeLock(lock));
        struct stat copy {};
        if (held.get() >= 0 && ::lstat((stem + std::string(kCopySuffix)).c_str(), &copy) != 0 &&
            errno == ENOENT && StillNamedBy(held.get(), lock)) {
            ::unlink(lock.c_str());
        }
    }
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

std::vector<std::unique_ptr<RecoverySlot>> RecoverySlot::FindLeft(const QString& folder) {
    std::vector<std::unique_ptr<RecoverySlot>> found;
    const QStringList names =
        QDir(folder).entryList({"window-*" + QString::fromLatin1(kCopySuffix)}, QDir::Files);
    for (const QString& name : names) {
        const std::string copy = LocalPath(QDir(folder).filePath(name));
        const std::string stem = copy.substr(0, copy.size() - kCopySuffix.size());
        // A copy without its lock file lost its window's lock too: nothing holds it.
        const int created = ::open((stem + std::string(kLockSuffix)).c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (created >= 0) {
            ::close(created);
        }
        const int lock = TakeLock(stem + std::string(kLockSuffix));
        if (lock < 0) {
            continue;
        }
        std::unique_ptr<RecoverySlot> slot(new RecoverySlot(stem, lock));
        // An empty copy was made private and its window ended before the first copy was in.
        if (QFileInfo(QDir(folder).filePath(name)).size() == 0) {
            slot->Remove();
            continue;
        }
        found.push_back(std::move(slot));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a->Written() < b->Written(); });
    RemoveLoneLocks(folder);
    return found;
}

void RecoverySlot::Write(const RecoveredPage& described, const QByteArrayList& source,
                         const QByteArrayList& page) const {
    // A new copy is made private before the atomic writer replaces it: a replaced file keeps its
    // mode, a new one would get the umask's.
    const int made =
        ::open(copyPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
    }
    AtomicFileWriter writer(copyPath_, SaveOptions::NeverBlocking());
    std::string heading(kHeading);
    heading.append("format ")
        .append(std::to_string(int(described.format.encoding)))
        .append(described.format.byteOrderMark ? " 1 " : " 0 ")
        .append(std::to_string(int(described.format.lineEnd)))
        .append("\n");
    WriteField(writer, heading, "file", {described.pageFile.toUtf8()});
    WriteField(writer, {}, "source", source);
    WriteField(writer, {}, "page", page);
    writer.Write(kEnd);
    writer.Commit();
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

}  // namespace scribolt

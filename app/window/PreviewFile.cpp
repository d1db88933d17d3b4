// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PreviewFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <utility>

#include "app/window/Paths.h"
#include "convert/AtomicFile.h"
#include "convert/FileError.h"

namespace scribolt {

void WritePreviewFile(const QString& path, std::string_view bytes) {
    const std::string localPath = LocalPath(path);
    QDir().mkpath(FolderOf(path));
    // Only the program's own file is replaced: a link, a named pipe or another user's file put
    // in its place is refused and left alone.
    struct stat info {};
    if (::lstat(localPath.c_str(), &info) == 0 &&
        (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())) {
        throw FileError::CannotCreate(localPath);
    }
    SaveOptions options = SaveOptions::NeverBlocking();
    options.newFileMode = 0600;  // the page may be private
    WriteFileAtomically(localPath, bytes, options);
}

WindowPreview::WindowPreview(QString baseFolder) : baseFolder_(std::move(baseFolder)) {}

WindowPreview::~WindowPreview() {
    Remove();
}

namespace {

constexpr char kFolderPattern[] = "preview-XXXXXX";
constexpr char kPreviewName[] = "temp.html";

// The folder opened and locked, or -1 when another holds its lock.
FileDescriptor LockFolder(const std::string& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return FileDescriptor(-1);
    }
    return fd;
}

}  // namespace

// A sweep at another start may take a new folder's lock between mkdtemp and our flock, and
// remove the folder: then another is made.
void WindowPreview::MakeFolder() {
    QDir().mkpath(baseFolder_);
    for (int tries = 0; tries < 8; ++tries) {
        std::string folder = LocalPath(baseFolder_ + kFolderPattern);
        if (::mkdtemp(folder.data()) == nullptr) {
            break;
        }
        FileDescriptor lock = LockFolder(folder);
        if (lock.get() >= 0 && StillNamedBy(lock.get(), folder)) {
            folder_ = QFile::decodeName(folder.c_str()) + u'/';
            folderLock_ = std::move(lock);
            return;
        }
    }
    throw FileError::CannotCreate(LocalPath(baseFolder_ + kPreviewName));
}

QString WindowPreview::Place() {
    if (folder_.isEmpty()) {
        MakeFolder();
    }
    return folder_ + kPreviewName;
}

QString WindowPreview::Write(std::string_view bytes) {
    const QString path = Place();
    WritePreviewFile(path, bytes);
    return path;
}

void WindowPreview::Remove() {
    if (folder_.isEmpty()) {
        return;
    }
    // Only our own name goes: whatever else someone put into the folder keeps it in place.
    ::unlink(LocalPath(folder_ + kPreviewName).c_str());
    ::rmdir(LocalPath(folder_).c_str());
    folder_.clear();
    folderLock_ = FileDescriptor(-1);
}

void SweepLeftPreviews(const QString& baseFolder) {
    const QStringList left =
        QDir(baseFolder)
            .entryList({"preview-??????"}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : left) {
        const std::string folder = LocalPath(QDir(baseFolder).filePath(name));
        const FileDescriptor lock = LockFolder(folder);
        if (lock.get() < 0 || !StillNamedBy(lock.get(), folder)) {
            continue;  // a living window's
        }
        // The preview and a named temporary of its writer; anything else keeps the folder.
        ::unlinkat(lock.get(), kPreviewName, 0);
        const QStringList temporaries =
            QDir(QFile::decodeName(folder.c_str()))
                .entryList({QString(".") + kPreviewName + ".??????"}, QDir::Files | QDir::Hidden);
        for (const QString& temporary : temporaries) {
            ::unlinkat(lock.get(), QFile::encodeName(temporary).constData(), 0);
        }
        ::rmdir(folder.c_str());
    }
}

}  // namespace scribolt

#include "app/window/PreviewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <utility>

#include "app/window/FileKinds.h"
#include "app/window/PaneText.h"
#include "convert/FileDescriptor.h"
#include "convert/FileError.h"

namespace scribolt {

namespace {

bool IsOwnRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void WritePreviewFile(const QString& path, std::string_view bytes) {
    const std::string localPath = LocalPath(path);
    QDir().mkpath(FolderOf(path));
    // O_NONBLOCK keeps a named pipe without a reader from blocking the window; it does nothing
    // to a regular file.
    FileDescriptor file(::open(localPath.c_str(),
                               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                               0600));
    if (file.get() < 0 || !IsOwnRegularFile(file.get())) {
        throw FileError::CannotCreate(localPath);
    }
    if (::ftruncate(file.get(), 0) != 0 || !WriteAll(file.get(), bytes) || !file.Close()) {
        throw FileError::UnableToWrite(localPath);
    }
}

}  // namespace scribolt

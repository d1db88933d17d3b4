#include "app/window/PreviewFile.h"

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

QString WindowPreview::Write(std::string_view bytes) {
    if (folder_.isEmpty()) {
        QDir().mkpath(baseFolder_);
        std::string pattern = LocalPath(baseFolder_ + "preview-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw FileError::CannotCreate(LocalPath(baseFolder_ + "temp.html"));
        }
        folder_ = QFile::decodeName(pattern.c_str()) + u'/';
    }
    const QString path = folder_ + "temp.html";
    WritePreviewFile(path, bytes);
    return path;
}

void WindowPreview::Remove() {
    if (folder_.isEmpty()) {
        return;
    }
    // Only our own name goes: whatever else someone put into the folder keeps it in place.
    ::unlink(LocalPath(folder_ + "temp.html").c_str());
    ::rmdir(LocalPath(folder_).c_str());
    folder_.clear();
}

}  // namespace scribolt

#include "app/window/PreviewFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "app/window/FileKinds.h"
#include "app/window/PaneText.h"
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

}  // namespace scribolt

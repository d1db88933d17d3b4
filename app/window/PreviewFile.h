// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

#include "convert/FileDescriptor.h"

namespace scribolt {

// Writes the preview file in place of its earlier copy, creating it (and its folder) when
// missing; the new copy is complete and on the disk before it takes the name. Only a regular file
// of the user's own is replaced: a link, a pipe or another user's file found under its name gives
// FileError "Cannot create file %s" and is left as it is, and nothing outside is written.
void WritePreviewFile(const QString& path, std::string_view bytes);

// One window's preview file "temp.html", in a folder of the window's own that the first preview
// makes under `baseFolder` (made too when missing), so that two windows never overwrite or
// remove each other's preview. The file and the folder go at Remove() and with the object. The
// window holds its folder locked (flock) while it lives, so that a folder left by a window that
// was killed can be told apart and swept away at the next start.
class WindowPreview {
public:
    explicit WindowPreview(QString baseFolder);
    ~WindowPreview();
    WindowPreview(const WindowPreview&) = delete;
    WindowPreview& operator=(const WindowPreview&) = delete;

    // The path of the preview file, in the window's folder, which the first call makes. Throws
    // FileError "Cannot create file %s" when that folder cannot be made.
    QString Place();
    // Writes the preview at Place() as WritePreviewFile does and gives its path.
    QString Write(std::string_view bytes);
    void Remove();

private:
    void MakeFolder();

    QString baseFolder_;
    QString folder_;  // empty until the first preview
    FileDescriptor folderLock_{-1};
};

// Removes the preview folders under `baseFolder` that no living window holds: those of windows
// that ended by a kill or a crash. Only their preview files and named temporaries go with them.
void SweepLeftPreviews(const QString& baseFolder);

}  // namespace scribolt

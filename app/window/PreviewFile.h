#pragma once

#include <QString>
#include <string_view>

namespace scribolt {

// Writes the preview file over its earlier copy, creating it (and its folder) when missing. The
// file is opened without following a symbolic link, and only a regular file of the user's own is
// written: a link, a pipe or another user's file found under its name gives FileError
// "Cannot create file %s" and is left as it is, and nothing outside is written.
void WritePreviewFile(const QString& path, std::string_view bytes);

}  // namespace scribolt

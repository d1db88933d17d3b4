#pragma once

#include <QString>
#include <string_view>

namespace scribolt {

// Writes the preview file in place of its earlier copy, creating it (and its folder) when
// missing; the new copy is complete and on the disk before it takes the name. Only a regular file
// of the user's own is replaced: a link, a pipe or another user's file found under its name gives
// FileError "Cannot create file %s" and is left as it is, and nothing outside is written.
void WritePreviewFile(const QString& path, std::string_view bytes);

}  // namespace scribolt

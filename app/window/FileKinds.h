// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scribolt {

// What a file's extension makes of it: a text file goes to the source pane, a page file to the
// result pane; anything else is left alone.
enum class FileKind { Text, Page, Other };

// Text for ".txt", ".asc", ".ini", ".log" and any other extension the desktop knows as a kind of
// plain text (".md", ".csv", ".c"); Page for ".htm", ".html", ".shtml"; in any case of letters.
FileKind KindOf(const QString& path);

}  // namespace scribolt

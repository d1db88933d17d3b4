#pragma once

#include <QString>

namespace scribolt {

// What a file's extension makes of it: a text file goes to the source pane, a page file to the
// result pane; anything else is left alone.
enum class FileKind { Text, Page, Other };

// The part from the last "." on, provided no "/" follows it, in lower case; empty when none.
QString ExtensionOf(const QString& path);

// Text for ".txt", ".asc", ".ini", ".log" and any other extension the desktop knows as a kind of
// plain text (".md", ".csv", ".c"); Page for ".htm", ".html", ".shtml"; in any case of letters.
FileKind KindOf(const QString& path);

// The path up to and including its last "/"; empty when it has none.
QString FolderOf(const QString& path);

// The file's name without its folder.
QString NameOf(const QString& path);

// The path with "." and `extension` added when its name has no extension.
QString WithDefaultExtension(const QString& path, const QString& extension);

}  // namespace scribolt

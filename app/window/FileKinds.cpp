// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/FileKinds.h"

#include <QMimeDatabase>
#include <QStringList>

#include "app/window/Paths.h"

namespace scribolt {

FileKind KindOf(const QString& path) {
    static const QStringList textExtensions{".txt", ".asc", ".ini", ".log"};
    static const QStringList pageExtensions{".htm", ".html", ".shtml"};
    const QString extension = ExtensionOf(path);
    if (textExtensions.contains(extension)) {
        return FileKind::Text;
    }
    if (pageExtensions.contains(extension)) {
        return FileKind::Page;
    }
    // The desktop offers the program for every kind of plain text (Markdown, CSV, source code),
    // as kinds of text/plain; those open as text files too. Judged by the extension alone, like
    // the lists above; XML formats such as XHTML or SVG are not plain text to a user.
    if (extension.isEmpty()) {
        return FileKind::Other;
    }
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.name().startsWith("text/") && type.inherits("text/plain")) {
        return FileKind::Text;
    }
    return FileKind::Other;
}

}  // namespace scribolt

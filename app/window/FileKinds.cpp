#include "app/window/FileKinds.h"

#include <QMimeDatabase>
#include <QStringList>

namespace scribolt {

QString ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.indexOf(u'/', dot) >= 0) {
        return {};
    }
    return path.mid(dot).toLower();
}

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

QString FolderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NameOf(const QString& path) {
    return path.mid(FolderOf(path).size());
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    if (!ExtensionOf(path).isEmpty()) {
        return path;
    }
    return path + u'.' + extension;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/Paths.h"

#include <QFile>

namespace scribolt {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool MayNameAnotherFile(const QString& path) {
    return path.contains(QChar::ReplacementCharacter);
}

QString ExtensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot with a "/" after it belongs to a folder: "/a.d/notes" has no extension, while "/a/.Rc"
    // gives ".rc".
    if (dot < 0 || path.indexOf(u'/', dot) >= 0) {
        return {};
    }
    return path.mid(dot).toLower();
}

QString FolderOf(const QString& path) {
    // Without a "/" the index is -1, so the length is 0 and the result empty.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NameOf(const QString& path) {
    return path.mid(FolderOf(path).size());
}

QString PagePathFor(const QString& textPath) {
    const QString name = NameOf(textPath);
    const qsizetype dot = name.lastIndexOf(u'.');  // a name that starts with "." keeps it
    // "a.tar.gz" becomes "a.tar.htm", and ".notes" becomes ".notes.htm".
    return FolderOf(textPath) + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".htm");
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    // A name ending in a dot counts as having an extension, so "notes." stays as it is.
    if (!ExtensionOf(path).isEmpty()) {
        return path;
    }
    return path + u'.' + extension;
}

}  // namespace scribolt

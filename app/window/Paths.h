// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace scribolt {

// A path as the bytes the file system takes.
std::string LocalPath(const QString& path);

// True when a name may not carry the bytes it was given as: Qt puts U+FFFD for every byte of a
// name that is not UTF-8, so such a name can be another file's. Opening refuses it rather than
// open that other file; a name truly spelt with U+FFFD is refused as well.
bool MayNameAnotherFile(const QString& path);

// The part from the last "." on, provided no "/" follows it, in lower case; empty when none.
QString ExtensionOf(const QString& path);

// The path up to and including its last "/"; empty when it has none.
QString FolderOf(const QString& path);

// The file's name without its folder.
QString NameOf(const QString& path);

// The path with its name's last extension, if any, replaced by ".htm": the page made of a text.
QString PagePathFor(const QString& textPath);

// The path with "." and `extension` added when its name has no extension.
QString WithDefaultExtension(const QString& path, const QString& extension);

}  // namespace scribolt

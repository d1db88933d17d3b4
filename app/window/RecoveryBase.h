// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of a recovery copy. A page made of a text file is, until it is edited, what the file
// makes again; once edited, its window keeps the file's bytes beside its copy as the copy's base,
// "window-XXXXXX.base", copied by the kernel (a clone, or copy_file_range) in the recovery
// worker, never through the window's memory. The copy then holds only what the edits changed:
// each pane's text as parts (TextParts), its own text where the panes were edited and stretches
// of the texts made of the base elsewhere. The next start makes those texts again from the base,
// checked against the checksum the copy names, and puts the parts together.

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/window/DocumentTextCopy.h"
#include "app/window/FileStamp.h"

namespace scribolt {

// The text file a page was made of, as it was read, and the lengths of the texts made of it.
struct MadeOf {
    std::string file;
    FileStamp stamp;
    qsizetype sourceLength = 0;
    qsizetype pageLength = 0;
};

// A base as a copy names it.
struct PageBase {
    std::uint64_t checksum = 0;
    std::int64_t size = 0;
    qsizetype sourceLength = 0;  // of the texts made of it
    qsizetype pageLength = 0;
};

// A base that is missing, or is not the one its copy names: what the copy holds cannot be put
// together, and is never applied.
class DamagedBase : public std::runtime_error {
public:
    DamagedBase(std::string copyPath, std::string basePath);
    const std::string& copyPath() const { return copyPath_; }
    const std::string& basePath() const { return basePath_; }

private:
    std::string copyPath_;
    std::string basePath_;
};

// Copies `made.file` to `basePath`, a new file private to the user and synced, when it is still
// the file as it was read. Nothing when it is not, or cannot be copied there.
std::optional<PageBase> KeepBase(const MadeOf& made, const std::string& basePath);

// The texts made of the base at `basePath`, as starting with it makes them; throws DamagedBase
// when it is not the base `base` names.
struct MadeTexts {
    QString source;
    QString page;
};
MadeTexts MakeTextsOfBase(const std::string& copyPath, const std::string& basePath,
                          const PageBase& base);

// A pane's text put together from its parts and the text made of the base; nothing when a part
// lies outside that text.
std::optional<QString> JoinParts(const TextParts& parts, const QString& made);

// A checksum of the file's bytes from its start, read through `fd`; nothing on a failed read.
std::optional<std::uint64_t> ChecksumOfFile(int fd);

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The format of a recovery copy: a heading line, the page's format and file, then the source and
// page texts, each with its size in bytes, then, when there is one, the page kept for Undo, and
// an end line. A copy of parts (heading version 2) names its base and holds each pane's text as
// parts (RecoveryBase.h); a copy of whole texts keeps version 1, which every version reads.

#include <QByteArrayList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "app/window/DocumentTextCopy.h"
#include "app/window/RecoveryBase.h"
#include "convert/TextFormat.h"

namespace scribolt {

// The page kept for one Undo (ReplacedPage) as a copy holds it.
struct RecoveredUndoPage {
    QString page;      // its text, as the result pane's
    QString pageFile;  // the file it was last loaded from or saved to; empty for none
    TextFormat format;
    bool modified = false;  // its document's modified mark
    bool edited = false;    // it held edits never saved when it was kept
};

// What a recovery copy holds, read back: the panes' texts with "\n" between their lines (a U+2028
// that Shift+Enter put inside a line stays there).
struct RecoveredPage {
    QString source;     // the source pane's text
    QString page;       // the result pane's text
    QString pageFile;   // the file the page was last loaded from or saved to; empty for none
    TextFormat format;  // how the page is written when saved
    std::optional<RecoveredUndoPage> undo;  // the page one Undo away, when there was one
    // The copy ends early (a damaged disk, a copy cut short): the texts hold what is there.
    bool truncated = false;
};

// What a copy is written from: the page's file and format, and the texts as the UTF-8 pieces of
// a DocumentTextCopy. A page made of a text file and edited since may instead be written as the
// parts of its panes' texts (DocumentTextCopy::Parts) beside a base (RecoveryBase.h).
struct RecoverySnapshot {
    RecoveredPage described;  // its texts, and its undo page's, are left empty
    QByteArrayList source;
    QByteArrayList page;
    QByteArrayList undoPage;       // when described.undo
    std::optional<MadeOf> madeOf;  // the panes as parts, made of this file
    TextParts sourceParts;
    TextParts pageParts;
};

// A copy as it is stored: a copy of parts holds its panes' texts as parts, beside its base.
struct StoredCopy {
    RecoveredPage page;
    std::optional<PageBase> base;
    TextParts sourceParts;
    TextParts pageParts;
};

// Parses a copy; with `texts` false it stops after the page's file. A copy cut short after the
// page's file gives what it holds, marked truncated; nothing when the bytes are no copy.
std::optional<StoredCopy> ParseRecoveryCopy(std::string_view bytes, bool texts);

// Writes a copy of `snapshot` at `path`, a new file private to the user (0600). The copy at that
// path is replaced only by a complete one: a failed write leaves it as it was. Throws FileError.
// A snapshot of parts is written naming `base`.
void WriteRecoveryCopy(const std::string& path, const RecoverySnapshot& snapshot,
                       const PageBase* base = nullptr);

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

class QPlainTextEdit;

namespace scribolt {

// The editing operations of the result pane's menu and of find and replace. Positions are the
// pane's own (one character per line break, and one per soft break of a long line); lengths
// count characters of the text, where a soft break is none. Texts hold a line break as U+2029,
// as a selection's text does, and no soft break.

// The selected text; empty when nothing is selected.
QString SelectedText(const QPlainTextEdit& pane);

// Replaces the selection by `text`, or inserts it at the caret. The caret then stands after the
// text with nothing selected and the pane is marked modified. The replacement is one step of the
// undo history, which keeps the steps before it.
void ReplaceSelection(QPlainTextEdit& pane, const QString& text);

// Selects `length` characters from `start` and scrolls them into view.
void Select(QPlainTextEdit& pane, int start, int length);

// Where `what` first occurs at or after `from`, comparing characters exactly; nothing when it
// does not occur or is empty.
std::optional<int> FindForward(const QPlainTextEdit& pane, const QString& what, int from);

// Replaces, left to right, every occurrence of `what` that begins at or after the end of the
// selection, and leaves the caret after the last replacement. Text inserted is never searched
// again, so a `with` that contains `what` does not run on. One edit of the pane and one step of
// its undo history; returns how many occurrences it replaced (none: the pane is left as it was).
int ReplaceAllAfterSelection(QPlainTextEdit& pane, const QString& what, const QString& with);

// A change of a pane's text, worked out on a copy of it: from the offset `from` in the text,
// `removed` characters give way to `text`.
struct TextSplice {
    qsizetype from = 0;
    qsizetype removed = 0;
    QString text;
    // Where the old stretch and the new text may be cut together, as pairs of offsets (in the
    // old stretch, in `text`), rising, every few thousand characters; the last is (removed,
    // text.size()). A cut never falls inside a replaced occurrence nor a surrogate pair.
    std::vector<std::pair<qsizetype, qsizetype>> cuts;
    int replaced = 0;  // occurrences
};

// What ReplaceAllAfterSelection does to `text` when the selection ends at offset `from`, as one
// splice from the first occurrence to the end of the last; nothing when none is replaced.
std::optional<TextSplice> SpliceOfReplaceAll(QStringView text, qsizetype from, QStringView what,
                                             QStringView with);

}  // namespace scribolt

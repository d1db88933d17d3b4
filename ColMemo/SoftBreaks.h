// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt lays a block out whole, on the window's thread, when it is shown and after every edit of it:
// a line of megabytes stalls the window for seconds at each. So a pane holds a line longer than
// kSoftBlockLength as several blocks, and the separator between two of them is a soft break. A
// soft break exists only in the document, never in the text: its character format carries a
// mark, and every reader of a pane takes the text, a selection or an offset through the functions
// here, which leave soft breaks out.

#include <QString>
#include <QStringView>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace colmemo {

// A long line is cut into blocks of at most this many characters (a few more where a cut would
// part a character of several code points).
inline constexpr int kSoftBlockLength = 4096;
// An edit that leaves a block longer than this cuts it again: typing a few characters into a
// full block never cuts it, so Undo takes back typed words as it does in any pane.
inline constexpr int kSoftBlockLimit = 2 * kSoftBlockLength;

// True when a cut of `text` at `at` parts no character a user sees as one: a letter and its
// combining marks, a flag, a surrogate pair, CR LF.
bool PartsNoCharacter(QStringView text, qsizetype at);

// True when the separator before `block` is a soft break: the block goes on with the line of the
// block before it.
bool ContinuesLine(const QTextBlock& block);

// False for a document that never held a soft break: a walk over its blocks need not ask each.
bool MayHoldSoftBreaks(const QTextDocument& document);

// The document's raw text (QTextDocument::toRawText) without its soft breaks.
QString TextWithoutSoftBreaks(const QTextDocument& document);

// The selection's text (QTextCursor::selectedText) without soft breaks.
QString SelectedTextOf(const QTextCursor& cursor);

// True when the cursor's selection holds a soft break.
bool SelectionHoldsSoftBreak(const QTextCursor& cursor);

// Gives the selection the default character format, as the pane's Enter does over a selection
// that ends in an empty line before it replaces it, and puts back in the same undo step the
// formats of its marked characters (soft breaks, and any other character whose format carries
// an object type): Undo of the Enter then brings the selection back with its marks.
void ClearFormatKeepingMarks(QTextCursor& selection);

// Where a position of the document falls in its text, and back. A position just after a soft
// break and the one just before it are the same place in the text.
int TextOffsetOf(const QTextDocument& document, int position);
int PositionOfTextOffset(const QTextDocument& document, int offset);

// Appends `text` at the end of the document, a line longer than kSoftBlockLength in blocks joined
// by soft breaks; the cuts follow a '>' or a space where one is near.
void AppendText(QTextDocument& document, QStringView text);

// True when some line of `text` is longer than kSoftBlockLimit.
bool HoldsLongLine(QStringView text);

// Watches the edits of `document` and keeps its blocks bounded after each: a block longer than
// kSoftBlockLimit is cut by soft breaks, and a soft break beside an empty block is taken out (an
// empty block after a soft break would hand its mark to text pasted there). The change joins the
// undo step of the edit that caused it, so Undo and Redo restore both at once; a change made by
// Undo is already bounded and is left alone. Idempotent; the watcher lives as long as the document.
void KeepBlocksBounded(QTextDocument& document);

// Bounds now the blocks of edits the watcher has not bounded yet.
void BoundPendingEdits(QTextDocument& document);

// True when the watcher has blocks to bound after the last edit: it will join their change to
// the edit's undo step, which Qt can do only where that step is an edit block.
bool BoundingPending(QTextDocument& document);

// True when the last edit put in text and `position` lies inside it (after a character that is
// no line break), and its blocks were cut anew in its undo step, with no change since. Text typed
// where that edit left the caret goes on with its step, as it does in a plain editor (the
// re-cut's own changes would keep Qt from joining it); the caller tells that place.
bool RecutInsertionEndsAt(QTextDocument& document, int position);

}  // namespace colmemo

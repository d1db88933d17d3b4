// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/EditRuns.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>

#include "ColMemo/SoftBreaks.h"

namespace colmemo {
namespace {

// The characters of the document that are no block separator: an erasure in a line takes out
// characters and soft breaks, never a line break, so this tells how many it erased. Cheap where
// a walk over a line of megabytes would not be.
int TextSize(const QTextDocument& document) {
    return document.characterCount() - document.blockCount();
}

// The position `count` characters of the line on from `position`, either way, stepping over
// soft breaks; it stops at the line's end.
int Advance(const QTextDocument& document, int position, int count, bool forward) {
    QTextBlock block = document.findBlock(position);
    int at = position;
    while (count > 0) {
        const int start = block.position(), end = start + block.length() - 1;
        if (at == (forward ? end : start)) {
            const QTextBlock other = forward ? block.next() : block.previous();
            if (!ContinuesLine(forward ? other : block)) {
                break;
            }
            block = other;
            at = forward ? other.position() : other.position() + other.length() - 1;
            continue;
        }
        const int step = std::min(count, forward ? end - at : at - start);
        at += forward ? step : -step;
        count -= step;
    }
    return at;
}

// Two caret positions at the same place of the text: the same, or either side of a soft break.
bool SamePlace(const QTextDocument& document, int a, int b) {
    if (std::abs(a - b) != 1) {
        return a == b;
    }
    const QTextBlock later = document.findBlock(std::max(a, b));
    return later.position() == std::max(a, b) && ContinuesLine(later);
}

// Erases the text from `from` to `to`, block by block from the end, leaving the soft breaks:
// Undo puts the caret where the first piece erased ends once back, at `to`, and Redo where the
// last piece erased began, at `from`.
void ErasePieces(QTextCursor& cursor, int from, int to) {
    for (QTextBlock block = cursor.document()->findBlock(to); block.isValid();
         block = block.previous()) {
        const int low = std::max(from, block.position());
        const int high = std::min(to, block.position() + block.length() - 1);
        if (low < high) {
            cursor.setPosition(low);
            cursor.setPosition(high, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (block.position() <= from) {
            break;
        }
    }
}

}  // namespace

void EraseRun::Before(const QTextCursor& cursor, Way way) {
    const QTextDocument& document = *cursor.document();
    pending_ = true;
    // Qt joins Delete and Backspace alike: each erases next to the caret, where the run is.
    continues_ = active_ && document.revision() == revision_ && document.isModified() &&
                 SamePlace(document, cursor.position(), edge_);
    way_ = way;
    keyCaret_ = cursor.position();
    keyTextSize_ = TextSize(document);
    // The key erases on the other side of a soft break from the run, which Qt cannot join.
    const QTextBlock block = cursor.block();
    crosses_ = keyCaret_ != edge_ ||
               (way == Way::Forward ? cursor.atBlockEnd() && ContinuesLine(block.next())
                                    : cursor.atBlockStart() && ContinuesLine(block));
    if (!continues_) {
        StartAtKey();
    }
    undoCommands_ = document.availableUndoSteps();
    keyRevision_ = document.revision();
}

bool EraseRun::After(QTextCursor& cursor) {
    if (!pending_) {
        return false;
    }
    pending_ = false;
    QTextDocument& document = *cursor.document();
    if (document.revision() == keyRevision_) {
        active_ = active_ && continues_;  // nothing erased: a run goes on as it was
        return false;
    }
    active_ = true;
    // Qt joined the erasure to the step before it: that step is the run, or holds more.
    const bool merged = document.availableUndoSteps() == undoCommands_;
    const bool bounding = BoundingPending(document);
    if (continues_ && !merged && !joined_ && !crosses_) {
        // Qt kept it apart where no soft break lies between, as the plain editor does: the
        // characters do not follow the run's in Qt's store of text (typed at another time).
        continues_ = false;
        StartAtKey();
    }
    (way_ == Way::Forward ? ahead_ : back_) += keyTextSize_ - TextSize(document);
    if (continues_ && (!merged || joined_ || bounding)) {
        return Replay(document, cursor, merged ? 1 : 2);
    }
    if (!continues_ && bounding && !merged) {
        return Replay(document, cursor, 1);
    }
    active_ = continues_ || !merged;  // else a step this pane did not follow
    return false;
}

void EraseRun::StartAtKey() {
    joined_ = false;
    anchor_ = keyCaret_;
    textSize_ = keyTextSize_;
    ahead_ = back_ = 0;
}

void EraseRun::Settle(const QTextCursor& cursor) {
    if (active_) {
        edge_ = cursor.position();
        revision_ = cursor.document()->revision();
    }
}

// Takes back the run (and the key's erasure where it is a step of its own), then erases the
// whole run again, all in one edit: the blocks are laid out once, not after each step. The edit
// joins no step (it opens by joining the last one, which it then takes back): its first change
// begins a step of its own. False, every step put back, where the steps taken back did not
// bring the document back as it was before the run.
bool EraseRun::Replay(QTextDocument& document, QTextCursor& cursor, int undos) {
    QTextCursor erase(&document);
    erase.joinPreviousEditBlock();
    for (int i = 0; i < undos; ++i) {
        document.undo();
    }
    if (anchor_ >= document.characterCount() || TextSize(document) != textSize_) {
        for (int i = 0; i < undos; ++i) {
            document.redo();
        }
        erase.endEditBlock();
        active_ = false;
        return false;
    }
    const int from = Advance(document, anchor_, back_, false);
    const int to = Advance(document, anchor_, ahead_, true);
    ErasePieces(erase, from, to);
    erase.endEditBlock();
    cursor = erase;
    cursor.setPosition(from);
    joined_ = true;
    return true;
}

void TypeRun::Before(const QTextCursor& cursor) {
    const QTextDocument& document = *cursor.document();
    pending_ = true;
    at_ = cursor.position();
    continues_ =
        active_ && !cursor.hasSelection() && document.revision() == revision_ && at_ == edge_;
    recut_ = !cursor.hasSelection() && document.isModified() &&
             document.revision() == editRevision_ && at_ == editEnd_ &&
             RecutInsertionEndsAt(const_cast<QTextDocument&>(document), at_);
    undoCommands_ = document.availableUndoSteps();
    length_ = document.characterCount();
    keyRevision_ = document.revision();
}

bool TypeRun::After(QTextCursor& cursor) {
    if (!pending_) {
        return false;
    }
    pending_ = false;
    QTextDocument& document = *cursor.document();
    if (document.revision() == keyRevision_) {
        active_ = active_ && continues_;
        return false;
    }
    const int typed = document.characterCount() - length_;
    const bool inBlock = typed > 0 && cursor.position() == at_ + typed && !cursor.hasSelection() &&
                         document.findBlock(at_) == document.findBlock(at_ + typed);
    const int added = document.availableUndoSteps() - undoCommands_;
    if (inBlock && added == 1 && recut_) {
        return TypeAgain(cursor, at_, true);
    }
    if (inBlock && added == 1) {
        active_ = true;
        start_ = at_;
    } else if (!(inBlock && added == 0 && continues_)) {
        active_ = false;
        return false;
    }
    return BoundingPending(document) && TypeAgain(cursor, start_, false);
}

void TypeRun::Settle(const QTextCursor& cursor) {
    if (active_) {
        edge_ = cursor.position();
        revision_ = cursor.document()->revision();
    }
}

void TypeRun::EditEnded(const QTextCursor& cursor) {
    const int revision = cursor.document()->revision();
    if (revision != editRevision_) {
        editEnd_ = cursor.position();
        editRevision_ = revision;
    }
}

// Takes back the last undo command, the text typed from `from` to the caret, and types it
// again: joined to the step before, or as an edit block of its own.
bool TypeRun::TypeAgain(QTextCursor& cursor, int from, bool join) {
    QTextDocument& document = *cursor.document();
    QTextCursor typed(cursor);
    typed.setPosition(from, QTextCursor::KeepAnchor);
    const QString text = SelectedTextOf(typed);
    document.undo();
    typed.setPosition(from);
    if (join) {
        typed.joinPreviousEditBlock();
    } else {
        typed.beginEditBlock();
    }
    typed.insertText(text);
    typed.endEditBlock();
    cursor = typed;
    active_ = false;
    return true;
}

}  // namespace colmemo

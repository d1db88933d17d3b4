// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/LongLineEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "ColMemo/SoftBreaks.h"

namespace colmemo {
namespace {

// Where the caret stands against a soft break: just after one (at the start of a block that
// goes on with the line before) or just before one (at the end of a block the next goes on).
struct AtSoftBreak {
    bool after = false;
    bool before = false;
};

AtSoftBreak Where(const QTextCursor& cursor) {
    const QTextBlock block = cursor.block();
    return {cursor.positionInBlock() == 0 && ContinuesLine(block),
            cursor.positionInBlock() == block.length() - 1 && ContinuesLine(block.next())};
}

// The position of the soft break the caret stands beside.
int SoftBreakAt(const QTextCursor& cursor, const AtSoftBreak& where) {
    const QTextBlock block = cursor.block();
    return where.after ? block.position() - 1 : block.position() + block.length() - 1;
}

// True when text pasted at the cursor would take the object type of a mark: Qt gives a paste the
// format found where the selection starts.
bool PasteTakesAMark(const QTextCursor& cursor) {
    QTextCursor start(cursor);
    start.setPosition(cursor.selectionStart());
    return start.charFormat().objectType() != QTextFormat::NoObject;
}

// The text a copy of the selection puts on the clipboard, as a plain pane's copy gives it
// (QTextDocumentFragment::toPlainText).
QString ClipboardText(QString text) {
    for (QChar& c : text) {
        switch (c.unicode()) {
            case 0x2029:
            case 0x2028:
            case 0xfdd0:
            case 0xfdd1:
                c = u'\n';
                break;
            case 0x00a0:
                c = u' ';
                break;
            default:
                break;
        }
    }
    return text;
}

}  // namespace

// Qt's box of a block walks all its rows, and its bottom is its last row's: a line of megabytes
// has 100,000 rows, and a paint asks for the pitch of every block on screen.
qreal LongLineEdit::BlockPitch(const QTextBlock& block) const {
    constexpr int kManyRows = 64;
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() < kManyRows || !block.isVisible()) {
        return blockBoundingRect(block).height();
    }
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
    return last.y() + last.height() + margin;
}

LongLineEdit::LongLineEdit(QWidget* parent) : QPlainTextEdit(parent) {}

namespace {

// A key that moves the caret, or takes out what it passes, one way.
struct CaretStep {
    QKeySequence::StandardKey key;
    bool forward;
    QTextCursor::MoveOperation move;
    enum { Move, Select, Erase } act;
};

constexpr CaretStep kCaretSteps[] = {
    {QKeySequence::MoveToNextChar, true, QTextCursor::NextCharacter, CaretStep::Move},
    {QKeySequence::SelectNextChar, true, QTextCursor::NextCharacter, CaretStep::Select},
    {QKeySequence::MoveToPreviousChar, false, QTextCursor::PreviousCharacter, CaretStep::Move},
    {QKeySequence::SelectPreviousChar, false, QTextCursor::PreviousCharacter, CaretStep::Select},
    {QKeySequence::MoveToNextWord, true, QTextCursor::NextWord, CaretStep::Move},
    {QKeySequence::SelectNextWord, true, QTextCursor::NextWord, CaretStep::Select},
    {QKeySequence::MoveToPreviousWord, false, QTextCursor::PreviousWord, CaretStep::Move},
    {QKeySequence::SelectPreviousWord, false, QTextCursor::PreviousWord, CaretStep::Select},
    {QKeySequence::Delete, true, QTextCursor::NextCharacter, CaretStep::Erase},
    {QKeySequence::DeleteEndOfWord, true, QTextCursor::NextWord, CaretStep::Erase},
    {QKeySequence::DeleteStartOfWord, false, QTextCursor::PreviousWord, CaretStep::Erase},
};

// Backspace is no standard key of every platform's table; the text control takes it by its key.
bool IsBackspace(const QKeyEvent* e) {
    return e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier);
}

bool IsEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & ~Qt::KeypadModifier);
}

bool IsWordStep(const CaretStep& step) {
    return step.move == QTextCursor::NextWord || step.move == QTextCursor::PreviousWord;
}

// Takes a step over a single character from the far side of the soft break at `softBreak`, as
// it would be taken from the same place in the line.
void StepOver(QTextCursor& cursor, const CaretStep& step, int softBreak) {
    const int farSide = step.forward ? softBreak + 1 : softBreak;
    if (step.act == CaretStep::Select) {
        cursor.setPosition(farSide, QTextCursor::KeepAnchor);
        cursor.movePosition(step.move, QTextCursor::KeepAnchor);
    } else if (step.act == CaretStep::Move) {
        cursor.setPosition(farSide);
        cursor.movePosition(step.move);
    } else {
        cursor.setPosition(farSide);
        cursor.deleteChar();
    }
}

// The characters QTextLayout's word rule stops at besides spaces (QTextEngine::atWordSeparator).
bool IsWordSeparator(QChar c) {
    return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

// Reads a line across its soft breaks, one character at a time either way from a position.
class LineWalk {
public:
    LineWalk(const QTextDocument& document, int position)
        : block_(document.findBlock(position)),
          text_(block_.text()),
          at_(position - block_.position()) {}

    // True at the line's end (its start going back); at a soft break, steps over it first.
    bool AtEnd(bool forward) {
        while (at_ == (forward ? text_.size() : 0)) {
            const QTextBlock other = forward ? block_.next() : block_.previous();
            if (!ContinuesLine(forward ? other : block_)) {
                return true;
            }
            block_ = other;
            text_ = block_.text();
            at_ = forward ? 0 : text_.size();
        }
        return false;
    }
    QChar Next() const { return text_[at_]; }
    QChar Previous() const { return text_[at_ - 1]; }
    void Step(bool forward) { at_ += forward ? 1 : -1; }
    int Position() const { return block_.position() + int(at_); }

private:
    QTextBlock block_;
    QString text_;
    qsizetype at_;
};

// Where a word step takes the caret from `position`, as QTextLayout's word rule takes it in the
// line held as one block; -1 at the line's end going forward, or its start going back, where
// the step leaves the line as in any pane.
int WordTarget(const QTextDocument& document, int position, bool forward) {
    LineWalk walk(document, position);
    if (walk.AtEnd(forward)) {
        return -1;
    }
    const auto near = [&] { return forward ? walk.Next() : walk.Previous(); };
    if (!forward) {
        while (!walk.AtEnd(false) && near().isSpace()) {
            walk.Step(false);
        }
    }
    if (!walk.AtEnd(forward) && IsWordSeparator(near())) {
        do {
            walk.Step(forward);
        } while (!walk.AtEnd(forward) && IsWordSeparator(near()));
    } else {
        while (!walk.AtEnd(forward) && !near().isSpace() && !IsWordSeparator(near())) {
            walk.Step(forward);
        }
    }
    if (forward) {
        while (!walk.AtEnd(true) && near().isSpace()) {
            walk.Step(true);
        }
    }
    return walk.Position();
}

// True when the caret's line holds a soft break.
bool InLongLine(const QTextCursor& cursor) {
    const QTextBlock block = cursor.block();
    return ContinuesLine(block) || ContinuesLine(block.next());
}

// Takes a word step in a line of several blocks; false where the pane takes it as it is: at the
// line's end, and for a word erased over a selection, which goes as the selection goes.
bool WordAcross(QTextCursor& cursor, const CaretStep& step) {
    if (step.act == CaretStep::Erase && cursor.hasSelection()) {
        return false;
    }
    const int target = WordTarget(*cursor.document(), cursor.position(), step.forward);
    if (target < 0) {
        return false;
    }
    if (step.act == CaretStep::Move) {
        cursor.setPosition(target);
        return true;
    }
    cursor.setPosition(target, QTextCursor::KeepAnchor);
    if (step.act == CaretStep::Erase) {
        cursor.removeSelectedText();
    }
    return true;
}

// Takes `step` where a soft break bears on it; false where the pane takes it as it is.
bool StepAcross(QTextCursor& cursor, const CaretStep& step, const AtSoftBreak& where) {
    if (IsWordStep(step)) {
        return InLongLine(cursor) && WordAcross(cursor, step);
    }
    if (step.forward ? where.before : where.after) {
        StepOver(cursor, step, SoftBreakAt(cursor, where));
        return true;
    }
    return false;
}

}  // namespace

// A soft break is no place of its own: a key that would stop at it, or take it out, goes on to
// the character beyond it, a word step finds words across it, and Enter there makes it a real
// line break.
bool LongLineEdit::ActAtSoftBreak(QKeyEvent* e) {
    QTextCursor cursor = textCursor();
    const AtSoftBreak where = Where(cursor);
    const bool editable = !cursor.hasSelection() && !isReadOnly();
    for (const CaretStep& step : kCaretSteps) {
        if (e != step.key) {
            continue;
        }
        // A step over a selection that does not extend it ends the selection, as in any pane;
        // a word step goes from the caret all the same.
        const bool applies = step.act == CaretStep::Select ||
                             (IsWordStep(step) && step.act == CaretStep::Move) ||
                             (step.act == CaretStep::Move ? !cursor.hasSelection() : editable);
        if (!applies || !StepAcross(cursor, step, where)) {
            return false;
        }
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    if (!editable || !(where.after || where.before)) {
        return false;
    }
    const int softBreak = SoftBreakAt(cursor, where);
    if (where.after && IsBackspace(e)) {
        cursor.setPosition(softBreak);
        cursor.deletePreviousChar();
    } else if (IsEnter(e)) {
        cursor.beginEditBlock();
        cursor.setPosition(softBreak);
        cursor.setPosition(softBreak + 1, QTextCursor::KeepAnchor);
        cursor.insertBlock();
        cursor.endEditBlock();
    } else {
        return false;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void LongLineEdit::keyPressEvent(QKeyEvent* e) {
    if (ActAtSoftBreak(e)) {
        e->accept();
    } else {
        QPlainTextEdit::keyPressEvent(e);
    }
    BoundPendingEdits(*document());
}

QMimeData* LongLineEdit::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!SelectionHoldsSoftBreak(cursor)) {
        return QPlainTextEdit::createMimeDataFromSelection();
    }
    auto* mime = new QMimeData;
    mime->setText(ClipboardText(SelectedTextOf(cursor)));
    return mime;
}

// A paste must not land in an empty block after a soft break: the pasted text takes the format
// of the character before it, there the break's own, and its line breaks would become soft.
// So the blocks are bounded first, and a selection that starts just after a soft break takes
// the break in: removed with it, the paste follows the character before the break. Nor may a
// paste take the object type of another mark (a character or line end a page keeps) before it:
// there it goes in as typed text, which never takes one.
void LongLineEdit::insertFromMimeData(const QMimeData* source) {
    BoundPendingEdits(*document());
    QTextCursor cursor = textCursor();
    const QTextBlock first = cursor.document()->findBlock(cursor.selectionStart());
    if (source && source->hasText() && cursor.hasSelection() && ContinuesLine(first) &&
        first.position() == cursor.selectionStart()) {
        const int end = cursor.selectionEnd();
        cursor.setPosition(first.position() - 1);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    if (!isReadOnly() && source && source->hasText() && PasteTakesAMark(cursor)) {
        cursor.insertText(source->text());
        setTextCursor(cursor);
        ensureCursorVisible();
    } else {
        QPlainTextEdit::insertFromMimeData(source);
    }
    BoundPendingEdits(*document());
}

}  // namespace colmemo

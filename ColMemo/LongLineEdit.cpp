// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/LongLineEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <optional>
#include <vector>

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

LongLineEdit::LongLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::selectionChanged, this, &LongLineEdit::DropEmptySelection);
    // QPlainTextEdit::setDocument reports a new document as a text change, before anything can
    // edit it: every document the pane shows, however it came in, is bounded from then on.
    connect(this, &QPlainTextEdit::textChanged, this, &LongLineEdit::WatchShownDocument);
    WatchShownDocument();
}

void LongLineEdit::WatchShownDocument() {
    if (document() != watched_) {
        watched_ = document();
        KeepBlocksBounded(*watched_);
    }
}

QString LongLineEdit::Text() const {
    return TextWithoutSoftBreaks(*document());
}

QString LongLineEdit::SelectedText() const {
    return SelectedTextOf(textCursor());
}

int LongLineEdit::TextOffsetOf(int position) const {
    return colmemo::TextOffsetOf(*document(), position);
}

int LongLineEdit::PositionOfTextOffset(int offset) const {
    return colmemo::PositionOfTextOffset(*document(), offset);
}

QString LongLineEdit::ClipboardText(QString text) {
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

// A selection from one side of a soft break to the other holds no text: it would show nothing,
// and a key that acts on a selection would take out the break alone. So it is the caret.
void LongLineEdit::DropEmptySelection() {
    QTextCursor cursor = textCursor();
    const int end = cursor.selectionEnd();
    if (cursor.selectionStart() + 1 != end) {
        return;
    }
    const QTextBlock block = document()->findBlock(end);
    if (block.position() == end && ContinuesLine(block)) {
        cursor.setPosition(cursor.position());
        setTextCursor(cursor);
    }
}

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

// How far either way a character step reads the line for the character it passes: no
// character a user sees as one is longer.
constexpr int kCharacterReach = 64;

// A code unit of a regional indicator, half of a flag.
bool IsRegionalIndicatorUnit(QChar c) {
    const char16_t u = c.unicode();
    return u == 0xd83c || (u >= 0xdde6 && u <= 0xddff);
}

// The line around a position read across its soft breaks: its text and each character's
// position in the document. It reaches back to the start of a run of regional indicators, as
// they pair from there, however long the run, and one code point further: the text layout
// leaves the first indicator after a pictograph (a U+1F30A) alone and pairs from the second.
struct LineStretch {
    QString text;
    std::vector<int> positions;
    bool fromLineStart = false;
    bool toLineEnd = false;
};

LineStretch StretchAround(const QTextDocument& document, int position) {
    LineWalk walk(document, position);
    for (int reach = 0; !walk.AtEnd(false) &&
                        (reach < kCharacterReach || IsRegionalIndicatorUnit(walk.Previous()));
         ++reach) {
        walk.Step(false);
    }
    if (!walk.AtEnd(false)) {
        const bool lowHalf = walk.Previous().isLowSurrogate();
        walk.Step(false);
        if (lowHalf && !walk.AtEnd(false) && walk.Previous().isHighSurrogate()) {
            walk.Step(false);
        }
    }
    LineStretch stretch;
    stretch.fromLineStart = walk.AtEnd(false);
    for (int ahead = 0; !(stretch.toLineEnd = walk.AtEnd(true)) &&
                        (walk.Position() < position || ahead++ < kCharacterReach);
         walk.Step(true)) {
        stretch.text += walk.Next();
        stretch.positions.push_back(walk.Position());
    }
    return stretch;
}

// Where a step over one character takes the caret from `position`, as QTextLayout's grapheme
// rule takes it in the line held as one block; -1 at the line's end going forward, or its start
// going back, where the step leaves the line as in any pane. A step forward that ends at a soft
// break ends before it, one back after it.
int CharacterTarget(const QTextDocument& document, int position, bool forward) {
    const LineStretch stretch = StretchAround(document, position);
    const auto& at = stretch.positions;
    const qsizetype index = std::lower_bound(at.begin(), at.end(), position) - at.begin();
    if (forward ? index == stretch.text.size() && stretch.toLineEnd
                : index == 0 && stretch.fromLineStart) {
        return -1;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch.text);
    finder.setPosition(index);
    const qsizetype target = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (target < 0) {
        return position;
    }
    return forward ? at[std::size_t(target) - 1] + 1 : at[std::size_t(target)];
}

// Erases the characters from `from` to `to` as the Delete key erases one character, each piece
// joining the one before in a single undo step as one erasure by the key joins the next: where
// the block's own rule ends the character there, as the key does, else a code point at a time
// (a run of flags the block pairs from elsewhere than the line). A character that a soft break
// parts goes with the break, in one edit.
void EraseCharacter(QTextCursor& cursor, int from, int to) {
    const QTextDocument& document = *cursor.document();
    if (document.findBlock(from) != document.findBlock(to)) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
    while (to > from) {
        cursor.setPosition(from);
        cursor.movePosition(QTextCursor::NextCharacter);
        const int blockEnd = cursor.position();
        if (blockEnd <= to) {
            cursor.setPosition(from);
            cursor.deleteChar();
            to -= blockEnd - from;
            continue;
        }
        const int length = document.characterAt(from).isHighSurrogate() && to - from > 1 ? 2 : 1;
        cursor.setPosition(from + length);
        if (length == 1 && document.characterAt(from).isLowSurrogate() &&
            document.characterAt(from - 1).isHighSurrogate()) {
            // The second half of a pair the caret stands in: deletePreviousChar takes both.
            cursor.setPosition(from, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.deletePreviousChar();
        }
        to -= length;
    }
}

// Takes a character step in a line of several blocks; false at the line's end, where the pane
// takes it as it is.
bool CharacterAcross(QTextCursor& cursor, const CaretStep& step) {
    int from = cursor.position();
    if (step.act == CaretStep::Erase && Where(cursor).before) {
        ++from;  // the character erased is the one beyond the soft break
    }
    const int target = CharacterTarget(*cursor.document(), from, step.forward);
    if (target < 0) {
        return false;
    }
    if (step.act == CaretStep::Erase) {
        EraseCharacter(cursor, from, std::max(target, from));
    } else {
        cursor.setPosition(target, step.act == CaretStep::Select ? QTextCursor::KeepAnchor
                                                                 : QTextCursor::MoveAnchor);
    }
    return true;
}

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

// Takes `step` in a line that soft breaks part; false where the pane takes it as it is.
bool StepAcross(QTextCursor& cursor, const CaretStep& step) {
    if (!InLongLine(cursor)) {
        return false;
    }
    return IsWordStep(step) ? WordAcross(cursor, step) : CharacterAcross(cursor, step);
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
        if (!applies || !StepAcross(cursor, step)) {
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

// Enter over a selection that ends in an empty line first gives the selection the default
// formats, each in an undo step of its own, as the plain text control does: one Undo brings
// the text back, the next its formats. Done here so that the text comes back with its marks,
// its soft breaks still soft. False where the text control takes the key as it is.
bool LongLineEdit::BreakOverSelection(QKeyEvent* e) {
    QTextCursor cursor = textCursor();
    if (!IsEnter(e) || isReadOnly() || !cursor.hasSelection() || !cursor.block().text().isEmpty() ||
        cursor.blockFormat() != QTextBlockFormat()) {
        return false;
    }
    cursor.setBlockFormat(QTextBlockFormat());
    ClearFormatKeepingMarks(cursor);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

namespace {

// The way Delete or Backspace erases one character at the caret in a line of several blocks;
// nothing for another key, over a selection, or where it takes out a line break.
std::optional<EraseRun::Way> ErasureOf(QKeyEvent* e, const QTextCursor& cursor) {
    if (cursor.hasSelection() || !MayHoldSoftBreaks(*cursor.document()) || !InLongLine(cursor)) {
        return std::nullopt;
    }
    const QTextBlock block = cursor.block();
    if (e == QKeySequence::Delete) {
        const bool lineEnd = cursor.atBlockEnd() && !ContinuesLine(block.next());
        return lineEnd ? std::nullopt : std::optional(EraseRun::Way::Forward);
    }
    if (IsBackspace(e)) {
        const bool lineStart = cursor.atBlockStart() && !ContinuesLine(block);
        return lineStart ? std::nullopt : std::optional(EraseRun::Way::Back);
    }
    return std::nullopt;
}

}  // namespace

void LongLineEdit::keyPressEvent(QKeyEvent* e) {
    const std::optional<EraseRun::Way> erasure =
        isReadOnly() ? std::nullopt : ErasureOf(e, textCursor());
    if (erasure) {
        eraseRun_.Before(textCursor(), *erasure);
    } else if (!isReadOnly()) {
        typeRun_.Before(textCursor());
    }
    if (ActAtSoftBreak(e) || BreakOverSelection(e)) {
        e->accept();
    } else {
        QPlainTextEdit::keyPressEvent(e);
    }
    QTextCursor cursor = textCursor();
    if (erasure ? eraseRun_.After(cursor) : typeRun_.After(cursor)) {
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    BoundPendingEdits(*document());
    if (erasure) {
        eraseRun_.Settle(textCursor());
    } else {
        typeRun_.Settle(textCursor());
    }
    typeRun_.EditEnded(textCursor());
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
    typeRun_.EditEnded(textCursor());
}

}  // namespace colmemo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/QtEditView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ColMemo/LongLineEdit.h"
#include "convert/Cp1252.h"

namespace colmemo {
namespace {

// Stands for a character without a Windows-1252 byte (and for NUL, which would end the
// scanned text), keeping positions one to one. SUB is the control made for this.
constexpr char kPlaceholder = '\x1A';

char Windows1252Byte(char16_t unit) {
    const int byte = unit == 0 ? -1 : scribolt::UnicodeToCp1252(unit);
    return byte < 0 ? kPlaceholder : static_cast<char>(byte);
}

int TextLengthOf(const QTextBlock& block) {
    return block.length() - 1;
}

// At most `count` characters of a block's text from `index`: a paint reads the rows shown, and a
// block's whole text would be a copy of megabytes for a long line.
QString TextInBlock(const QTextBlock& block, int index, int count) {
    const int from = std::min(index, TextLengthOf(block));
    const int to = from + std::min(count, TextLengthOf(block) - from);
    if (to <= from) {
        return {};
    }
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + from);
    cursor.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The row of a laid-out block that holds `index`; a block Qt has not laid out is one row.
QTextLine RowAt(const QTextBlock& block, int index) {
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() == 0) {
        return {};
    }
    return layout->lineAt(RowOfIndex(*layout, std::clamp(index, 0, TextLengthOf(block))));
}

// The first row of a layout placed at `top` whose middle is at or below the view's top edge, or
// -1; rows are searched, not walked, since a line of megabytes has 100,000 of them.
int FirstRowShown(const QTextLayout& layout, qreal top) {
    const auto shown = [&](int row) {
        const QTextLine line = layout.lineAt(row);
        return top + line.y() + line.height() / 2 >= 0;
    };
    int low = 0;
    int high = layout.lineCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (shown(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low < layout.lineCount() ? low : -1;
}

std::int32_t Round(qreal value) {
    return static_cast<std::int32_t>(std::lround(value));
}

}  // namespace

// QTextLayout::lineForTextPosition walks the rows from the first, and the first paint after
// dropping its shaped text shapes the whole block again; a line of megabytes has 100,000 rows.
int RowOfIndex(const QTextLayout& layout, int index) {
    int low = 0;
    int high = layout.lineCount() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout.lineAt(middle).textStart() <= index) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// A change of the text mid-paint makes the snapshot's positions wrong too.
void QtEditView::Forget() {
    ForgetGeometry();
    paint_.reset();
}

void QtEditView::ForgetGeometry() {
    lastFoundStart_ = -1;
    blocks_.clear();
    starts_.clear();
    firstLines_.clear();
    tops_.clear();
}

// Positions and row numbers of the following blocks add up from the first one's, sparing a
// lookup in Qt's block tree per block.
void QtEditView::Refresh() {
    ForgetGeometry();
    QTextBlock block = FirstVisibleBlock();
    const QPointF offset = memo_.TopBlockOrigin();
    offsetX_ = offset.x();
    firstBlock_ = block.blockNumber();
    const qreal bottom = memo_.viewport()->height();
    qreal y = offset.y();
    std::int32_t start = block.isValid() ? BlockStart(block) : 0;
    std::int32_t line = block.isValid() ? block.firstLineNumber() : 0;
    for (; block.isValid() && y <= bottom; block = block.next()) {
        tops_.push_back(y);
        blocks_.push_back(block);
        starts_.push_back(start);
        firstLines_.push_back(line);
        y += memo_.BlockPitch(block);
        start += block.length() + 1;
        line += block.lineCount();
    }
    tops_.push_back(y);
}

QtEditView::PaintScope::PaintScope(QtEditView& view) : view_(view) {
    view_.paint_ = view_.TakeSnapshot();
    view_.Refresh();
}

QtEditView::PaintScope::~PaintScope() {
    view_.paint_.reset();
}

QtEditView::PaintSnapshot QtEditView::TakeSnapshot() const {
    const QTextCursor cursor = memo_.textCursor();
    const std::int32_t start = FromQtPosition(cursor.selectionStart());
    const std::int32_t end = cursor.hasSelection() ? FromQtPosition(cursor.selectionEnd()) : start;
    return {memo_.TopBlock(), start, end};
}

QTextBlock QtEditView::FirstVisibleBlock() const {
    return paint_ ? paint_->FirstBlock : memo_.TopBlock();
}

std::int32_t QtEditView::BlockStart(const QTextBlock& block) {
    return block.position() + block.blockNumber();
}

std::int32_t QtEditView::ToPosition(const QTextBlock& block, int index) const {
    return BlockStart(block) + index;
}

std::int32_t QtEditView::FromQtPosition(int qtPos) const {
    return qtPos + memo_.document()->findBlock(qtPos).blockNumber();
}

QtEditView::Place QtEditView::Locate(std::int32_t pos) const {
    if (!starts_.empty() && pos >= starts_.front() &&
        pos < starts_.back() + blocks_.back().length() + 1) {
        const auto slot =
            std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin() - 1;
        return {blocks_[static_cast<std::size_t>(slot)],
                pos - starts_[static_cast<std::size_t>(slot)], static_cast<int>(slot)};
    }
    if (lastFoundStart_ < 0 || pos < lastFoundStart_ ||
        pos >= lastFoundStart_ + lastFound_.Block.length() + 1) {
        lastFound_ = {SearchBlock(pos), 0};
        lastFoundStart_ = BlockStart(lastFound_.Block);
    }
    return {lastFound_.Block, std::max(pos - lastFoundStart_, 0)};
}

// The block of `pos` is the last block k whose start (its Qt position plus k) is at or before
// `pos`, that is the last k for which the block at Qt position pos - k is numbered k or later.
// Each lookup of that block also bounds k from the other side by its number, and guessing that
// number next closes in as fast as blocks are longer than one character: a few lookups where a
// search over block numbers takes log n of them, each costing log n. Halving steps keep the
// worst case (rows of one character) at 2 log n lookups.
QTextBlock QtEditView::SearchBlock(std::int32_t pos) const {
    const QTextDocument* doc = memo_.document();
    const int characters = doc->characterCount();
    const auto blockAt = [&](std::int64_t qtPos) {
        return qtPos < 0             ? -1
               : qtPos >= characters ? doc->blockCount() - 1
                                     : doc->findBlock(static_cast<int>(qtPos)).blockNumber();
    };
    // The blocks on screen split the document; a guess in proportion starts the search.
    std::int64_t low = 0, high = doc->blockCount() - 1;
    std::int64_t lowPos = 0, highPos = TextLength();
    if (!starts_.empty() && pos < starts_.front()) {
        high = firstBlock_ - 1;
        highPos = starts_.front();
    } else if (!starts_.empty()) {
        low = firstBlock_ + static_cast<std::int64_t>(blocks_.size());
        lowPos = starts_.back() + blocks_.back().length() + 1;
    }
    std::int64_t guess =
        low + (high - low) * (pos - lowPos) / std::max<std::int64_t>(highPos - lowPos, 1);
    while (low < high) {
        const std::int64_t width = high - low;
        guess = std::clamp(guess, low + 1, high);
        const int found = blockAt(pos - guess);
        if (found >= guess) {
            low = guess;
            high = std::min<std::int64_t>(high, found);
        } else {
            high = guess - 1;
            low = std::max<std::int64_t>(low, found);
        }
        guess = high - low <= width / 2 ? found : low + (high - low + 1) / 2;
    }
    const std::int64_t last = doc->blockCount() - 1;
    return doc->findBlockByNumber(static_cast<int>(std::clamp<std::int64_t>(low, 0, last)));
}

std::int32_t QtEditView::TextLength() const {
    const QTextDocument* doc = memo_.document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

std::int32_t QtEditView::LineCount() const {
    const QTextDocument* doc = memo_.document();
    const bool emptyLastRow = doc->lastBlock().length() == 1;
    return doc->lineCount() - (emptyLastRow ? 1 : 0);
}

// The first row whose middle is at or below the top edge of the view.
std::int32_t QtEditView::FirstVisibleLine() const {
    QTextBlock block = FirstVisibleBlock();
    qreal top = memo_.TopBlockOrigin().y();
    for (; block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout == nullptr || layout->lineCount() == 0) {
            return block.firstLineNumber();
        }
        if (const int row = FirstRowShown(*layout, top); row >= 0) {
            return block.firstLineNumber() + row;
        }
        top += memo_.BlockPitch(block);
    }
    return std::max(memo_.document()->lineCount() - 1, 0);
}

// A row of a block on screen, or -1.
std::int32_t QtEditView::OnScreenLineIndex(std::int32_t line) const {
    if (firstLines_.empty() || line < firstLines_.front()) {
        return -1;
    }
    const auto slot = static_cast<std::size_t>(
        std::upper_bound(firstLines_.begin(), firstLines_.end(), line) - firstLines_.begin() - 1);
    const QTextLayout* layout = blocks_[slot].layout();
    const int row = line - firstLines_[slot];
    if (row >= std::max(blocks_[slot].lineCount(), 1)) {
        return -1;
    }
    const bool laidOut = layout != nullptr && row < layout->lineCount();
    return starts_[slot] + (laidOut ? layout->lineAt(row).textStart() : 0);
}

std::int32_t QtEditView::LineIndex(std::int32_t line) const {
    if (line < 0) {
        return -1;
    }
    if (const std::int32_t onScreen = OnScreenLineIndex(line); onScreen >= 0) {
        return onScreen;
    }
    if (!paint_) {
        return OffScreenLineIndex(line);
    }
    if (paint_->OffScreenLine != line) {
        paint_->OffScreenLineIndex = OffScreenLineIndex(line);
        paint_->OffScreenLine = line;
    }
    return paint_->OffScreenLineIndex;
}

std::int32_t QtEditView::OffScreenLineIndex(std::int32_t line) const {
    const QTextBlock block = memo_.document()->findBlockByLineNumber(line);
    if (!block.isValid() || line >= block.firstLineNumber() + std::max(block.lineCount(), 1)) {
        return -1;
    }
    const QTextLayout* layout = block.layout();
    const int row = line - block.firstLineNumber();
    const bool laidOut = layout != nullptr && row < layout->lineCount();
    return BlockStart(block) + (laidOut ? layout->lineAt(row).textStart() : 0);
}

std::int32_t QtEditView::LineLength(std::int32_t pos) const {
    const Place place = Locate(pos);
    const QTextLine row = RowAt(place.Block, place.Index);
    return row.isValid() ? row.textLength() : TextLengthOf(place.Block);
}

std::int32_t QtEditView::RowNumber(const QTextBlock& block, int index) const {
    const QTextLine row = RowAt(block, index);
    return block.firstLineNumber() + (row.isValid() ? row.lineNumber() : 0);
}

std::int32_t QtEditView::LineFromChar(std::int32_t pos) const {
    const Place place = Locate(pos);
    return RowNumber(place.Block, place.Index);
}

bool QtEditView::BlockOrigin(const Place& at, QPointF& origin) const {
    if (at.Slot < 0) {
        return false;
    }
    origin = {offsetX_, tops_[static_cast<std::size_t>(at.Slot)]};
    return true;
}

// Blocks off screen answer a y beyond the edge they lie past, ordered by block number; only
// the side matters to the painter, and working out more would lay them out.
TPoint QtEditView::PosFromChar(std::int32_t pos) const {
    if (pos < 0 || pos >= TextLength()) {
        return {-1, -1};
    }
    const Place place = Locate(pos);
    const int index = std::min(place.Index, TextLengthOf(place.Block));
    QPointF origin;
    const QTextLine row = RowAt(place.Block, index);
    if (!BlockOrigin(place, origin) || !row.isValid()) {
        const int number = place.Block.blockNumber();
        if (number < firstBlock_ || tops_.empty()) {
            return {0, -1 - (firstBlock_ - number)};
        }
        const qreal below = std::max(tops_.back(), qreal(ClientBottom()));
        return {0, Round(below) + (number - firstBlock_)};
    }
    return {Round(origin.x() + row.cursorToX(index)), Round(origin.y() + row.y())};
}

// The character under the point (not the nearest caret place), and its row.
TCharAtPoint QtEditView::CharFromPos(TPoint point) const {
    const QTextCursor cursor = memo_.cursorForPosition(QPoint(point.X, point.Y));
    const QTextBlock block = cursor.block();
    int index = cursor.positionInBlock();
    const QTextLine row = RowAt(block, index);
    if (row.isValid()) {
        const qreal x = point.X - memo_.TopBlockOrigin().x();
        index = row.xToCursor(x, QTextLine::CursorOnCharacter);
    }
    return {ToPosition(block, index), RowNumber(block, index)};
}

void QtEditView::CopyText(std::int32_t pos, std::int32_t count, char* out) const {
    if (count <= 0) {
        return;
    }
    Place place = Locate(pos);
    QTextBlock block = place.Block;
    int index = place.Index;
    char* const end = out + count;
    while (out < end && block.isValid()) {
        const QString text = TextInBlock(block, index, static_cast<int>(end - out));
        for (const QChar character : text) {
            *out++ = Windows1252Byte(character.unicode());
        }
        index += static_cast<int>(text.size());
        const int length = TextLengthOf(block);
        block = block.next();
        if (!block.isValid()) {
            break;
        }
        // The break is CR at the text's length and LF one after; a copy may start on either.
        if (index <= length && out < end) {
            *out++ = '\r';
        }
        if (index <= length + 1 && out < end) {
            *out++ = '\n';
        }
        index = 0;
    }
    std::fill(out, end, '\0');
}

std::int32_t QtEditView::ClientBottom() const {
    return memo_.viewport()->height();
}

std::int32_t QtEditView::SelStart() const {
    return paint_ ? paint_->SelStart : TakeSnapshot().SelStart;
}

std::int32_t QtEditView::SelLength() const {
    const PaintSnapshot snapshot = paint_ ? *paint_ : TakeSnapshot();
    return snapshot.SelEnd - snapshot.SelStart;
}

void QtEditView::CollapseSelection(std::int32_t pos) {
    paint_.reset();  // the selection it holds is gone
    const Place place = Locate(pos);
    QTextCursor cursor = memo_.textCursor();
    cursor.setPosition(place.Block.position() + std::min(place.Index, TextLengthOf(place.Block)));
    memo_.setTextCursor(cursor);
}

}  // namespace colmemo

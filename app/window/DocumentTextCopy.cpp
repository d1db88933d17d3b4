// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DocumentTextCopy.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

#include "ColMemo/SoftBreaks.h"
#include "app/window/KeptText.h"

namespace scribolt {

namespace {

// Pieces of about this many characters: a change costs taking one again.
constexpr qsizetype kPieceLength = 64 * 1024;

// A document of soft breaks among more blocks than this is copied whole: the soft breaks of a
// stretch of the made text are counted, block by block, at each edit that parts it.
constexpr int kMostBlocksCounted = 50'000;

// The UTF-8 of whole blocks. UTF-8 has no unpaired surrogate (only a paste puts one in a pane):
// it becomes U+FFFD, as saving the pane writes it, where QString::toUtf8 would give "?".
QByteArray Utf8Of(QString text) {
    QChar* const units = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i].isHighSurrogate() && i + 1 < text.size() && units[i + 1].isLowSurrogate()) {
            ++i;
        } else if (units[i].isSurrogate()) {
            units[i] = QChar::ReplacementCharacter;
        }
    }
    return text.toUtf8();
}

}  // namespace

DocumentTextCopy::~DocumentTextCopy() {
    QObject::disconnect(changes_);
}

void DocumentTextCopy::Follow(QTextDocument* document) {
    if (document == document_ && document_) {
        return;
    }
    QObject::disconnect(changes_);
    document_ = document;
    if (document) {
        changes_ = QObject::connect(
            document, &QTextDocument::contentsChange, document,
            [this](int position, int removed, int added) { Changed(position, removed, added); });
    }
    StartAfresh();
}

bool DocumentTextCopy::FollowMade(QTextDocument* document, qsizetype madeLength) {
    Follow(document);
    StartAfresh();
    madeSoftBreaks_ = document && colmemo::MayHoldSoftBreaks(*document);
    if (!document || MayHoldKeptCodes(*document) ||
        (colmemo::MayHoldSoftBreaks(*document) && document->blockCount() > kMostBlocksCounted) ||
        DocumentLength() - MadeSoftBreaksIn(0, DocumentLength()) != madeLength) {
        return false;
    }
    pieces_.front() = {DocumentLength(), true, {}, 0, madeLength};
    return true;
}

// The soft breaks among the characters from `from` to `to` of the document, a stretch of the
// made text. Soft breaks that edits add are never in one.
qsizetype DocumentTextCopy::MadeSoftBreaksIn(qsizetype from, qsizetype to) const {
    if (!madeSoftBreaks_) {
        return 0;
    }
    qsizetype breaks = 0;
    for (QTextBlock block = document_->findBlock(int(from)).next();
         block.isValid() && block.position() <= to; block = block.next()) {
        breaks += block.position() > from && colmemo::ContinuesLine(block) ? 1 : 0;
    }
    return breaks;
}

bool DocumentTextCopy::HoldsMade() const {
    return std::any_of(pieces_.begin(), pieces_.end(),
                       [](const Piece& piece) { return piece.made >= 0; });
}

void DocumentTextCopy::ForgetMade() {
    for (Piece& piece : pieces_) {
        if (piece.made >= 0) {
            piece = {piece.length, false, {}};
        }
    }
}

void DocumentTextCopy::Clear() {
    pieces_.clear();
    pieces_.shrink_to_fit();
}

qsizetype DocumentTextCopy::DocumentLength() const {
    // The document's last block has no separator in the raw text.
    return document_ ? document_->characterCount() - 1 : 0;
}

void DocumentTextCopy::StartAfresh() {
    Clear();
    if (const qsizetype length = DocumentLength(); length > 0 || document_) {
        pieces_.push_back({length, false, {}});
    }
}

// The pieces from the one holding `position` to the one holding `position + removed` become
// one stale piece. Both ends stay block boundaries: the last piece's closing separator lies
// beyond what was removed. Of a stretch of the made text at either end, only the blocks the
// change touches go stale. A change that does not fit the copy (Qt reports a few changes of a
// whole document by larger counts) starts it afresh.
void DocumentTextCopy::Changed(int position, int removed, int added) {
    if (pieces_.empty()) {
        return;  // cleared: nothing to keep up to date
    }
    std::size_t first = 0;
    qsizetype start = 0;
    for (; first + 1 < pieces_.size() && position >= start + pieces_[first].length; ++first) {
        start += pieces_[first].length;
    }
    const qsizetype firstStart = start;
    std::size_t last = first;
    qsizetype lastEnd = start + pieces_[first].length;
    for (; last + 1 < pieces_.size() && position + removed >= lastEnd; ++last) {
        lastEnd += pieces_[last + 1].length;
    }
    const qsizetype length = lastEnd - firstStart - removed + added;
    if (position + removed > lastEnd || length < 0) {
        StartAfresh();
        return;
    }
    const qsizetype before = MadeBlocksBefore(first, firstStart, position);
    const qsizetype after = MadeBlocksAfter(last, lastEnd, position, removed, added);
    if (before < 0 || after < 0 || before + after > length) {
        StartAfresh();
        return;
    }
    std::vector<Piece> replacing;
    if (before > 0) {
        const qsizetype made = before - MadeSoftBreaksIn(firstStart, firstStart + before);
        replacing.push_back({before, true, {}, pieces_[first].made, made});
    }
    replacing.push_back({length - before - after, false, {}});
    if (after > 0) {
        const qsizetype end = firstStart + length;  // in the document as changed
        const qsizetype made = after - MadeSoftBreaksIn(end - after, end);
        const Piece& piece = pieces_[last];
        replacing.push_back({after, true, {}, piece.made + piece.madeLength - made, made});
    }
    pieces_.erase(pieces_.begin() + qsizetype(first), pieces_.begin() + qsizetype(last) + 1);
    pieces_.insert(pieces_.begin() + qsizetype(first), replacing.begin(), replacing.end());
    qsizetype total = 0;
    for (const Piece& piece : pieces_) {
        total += piece.length;
    }
    if (total != DocumentLength()) {
        StartAfresh();
    }
}

// Of the made stretch `piece` starting at `start`, the length of the whole blocks before the
// block that holds `position` (in the document as changed); 0 for a piece that was taken.
qsizetype DocumentTextCopy::MadeBlocksBefore(std::size_t piece, qsizetype start,
                                             int position) const {
    if (pieces_[piece].made < 0) {
        return 0;
    }
    return document_->findBlock(position).position() - start;
}

// Of the made stretch `piece` ending at `end` (before the change), the length of the whole
// blocks after the block where the change's new text ends; 0 for a piece that was taken.
qsizetype DocumentTextCopy::MadeBlocksAfter(std::size_t piece, qsizetype end, int position,
                                            int removed, int added) const {
    if (pieces_[piece].made < 0) {
        return 0;
    }
    const QTextBlock next = document_->findBlock(position + added).next();
    const qsizetype changedEnd = next.isValid() ? next.position() : DocumentLength();
    return end - (changedEnd - added + removed);
}

// Takes whole blocks from the front of the stale piece at `index` into a new piece before it;
// false when the document does not agree with the copy, which then starts afresh.
bool DocumentTextCopy::TakeFrontOfStale(std::size_t index) {
    qsizetype position = 0;
    for (std::size_t i = 0; i < index; ++i) {
        position += pieces_[i].length;
    }
    const qsizetype staleLength = pieces_[index].length;
    QTextBlock block = document_->findBlock(int(position));
    if (staleLength == 0) {
        pieces_[index] = {0, true, {}};
        return true;
    }
    if (!block.isValid() || block.position() != position) {
        return false;
    }
    QString text;
    qsizetype taken = 0;  // of the document, where a soft break takes a place but is no text
    KeptTextReader reader(*document_);
    while (block.isValid() && taken < kPieceLength && taken < staleLength) {
        reader.AppendBlock(text, block);
        taken += block.length() - 1;
        block = block.next();
        if (block.isValid()) {
            ++taken;
            reader.AppendBreakBefore(text, block);
        }
    }
    if (taken > staleLength) {
        return false;
    }
    if (taken == staleLength) {
        pieces_[index] = {taken, true, Utf8Of(std::move(text))};
    } else {
        pieces_[index].length -= taken;
        pieces_.insert(pieces_.begin() + qsizetype(index),
                       Piece{taken, true, Utf8Of(std::move(text))});
    }
    return true;
}

bool DocumentTextCopy::TakeUntil(const QElapsedTimer& clock, qint64 deadlineMs) {
    if (!document_) {
        return true;
    }
    if (pieces_.empty()) {
        StartAfresh();
    }
    for (std::size_t i = 0; i < pieces_.size();) {
        if (pieces_[i].taken) {
            ++i;
            continue;
        }
        if (!TakeFrontOfStale(i)) {
            StartAfresh();
            i = 0;
        }
        if (clock.elapsed() >= deadlineMs) {
            return Complete();
        }
    }
    return true;
}

bool DocumentTextCopy::TakeTurn() {
    QElapsedTimer clock;
    clock.start();
    return TakeUntil(clock, kTurnMs);
}

void DocumentTextCopy::TakeAll() {
    QElapsedTimer never;
    never.start();
    TakeUntil(never, std::numeric_limits<qint64>::max());
}

bool DocumentTextCopy::Complete() const {
    for (const Piece& piece : pieces_) {
        if (!piece.taken) {
            return false;
        }
    }
    return document_ && !pieces_.empty();
}

QByteArrayList DocumentTextCopy::Pieces() const {
    QByteArrayList texts;
    texts.reserve(qsizetype(pieces_.size()));
    for (const Piece& piece : pieces_) {
        texts.append(piece.text);
    }
    return texts;
}

TextParts DocumentTextCopy::Parts() const {
    TextParts parts;
    parts.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        if (piece.made < 0) {
            parts.push_back({-1, 0, piece.text});
        } else if (!parts.empty() && parts.back().madeStart >= 0 &&
                   parts.back().madeStart + parts.back().madeLength == piece.made) {
            parts.back().madeLength += piece.madeLength;
        } else {
            parts.push_back({piece.made, piece.madeLength, {}});
        }
    }
    return parts;
}

QString DocumentTextCopy::JoinPieces(const QByteArrayList& pieces) {
    qsizetype bytes = 0;
    for (const QByteArray& piece : pieces) {
        bytes += piece.size();
    }
    QString text;
    text.reserve(bytes);  // a byte gives at most one unit
    for (const QByteArray& piece : pieces) {
        text.append(QString::fromUtf8(piece));
    }
    text.squeeze();
    return text;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The EditView of a QPlainTextEdit: displayed rows are lines, positions count each block break
// as CR LF. Row numbers are Qt's own (QTextBlock::firstLineNumber), exact around the view and
// estimates where Qt has not laid blocks out yet; no query lays out or walks the whole document.

#include <QPlainTextEdit>
#include <QPointF>
#include <QTextBlock>
#include <QTextLayout>
#include <optional>
#include <vector>

#include "ColMemo/core/EditView.h"

namespace colmemo {

class LongLineEdit;

// The row of a laid-out block's layout that holds the index within the block's text.
int RowOfIndex(const QTextLayout& layout, int index);

class QtEditView final : public EditView {
public:
    explicit QtEditView(LongLineEdit& memo) : memo_(memo) {}

    // Takes the geometry of the blocks on screen; call after Qt painted and before positions
    // are asked for.
    void Refresh();
    // Drops what Refresh learnt of positions; the text changed.
    void Forget();

    // Lives for one run of the paint pipeline: refreshes the geometry and takes the answers a
    // paint asks for several times (the first block on screen, the selection) once, each of
    // them a lookup in Qt's block tree. Dropped at the end so no later query sees them stale.
    class PaintScope {
    public:
        explicit PaintScope(QtEditView& view);
        ~PaintScope();
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;

    private:
        QtEditView& view_;
    };

    // The topmost block on screen.
    QTextBlock FirstVisibleBlock() const;

    std::int32_t TextLength() const override;
    std::int32_t LineCount() const override;
    std::int32_t FirstVisibleLine() const override;
    std::int32_t LineIndex(std::int32_t line) const override;
    std::int32_t LineLength(std::int32_t pos) const override;
    std::int32_t LineFromChar(std::int32_t pos) const override;
    TPoint PosFromChar(std::int32_t pos) const override;
    TCharAtPoint CharFromPos(TPoint point) const override;
    void CopyText(std::int32_t pos, std::int32_t count, char* out) const override;
    std::int32_t ClientBottom() const override;
    std::int32_t SelStart() const override;
    std::int32_t SelLength() const override;
    void CollapseSelection(std::int32_t pos) override;

    // A position as its block and the index within the block's text (the block's length
    // minus one stands for CR, one more for LF).
    struct Place {
        QTextBlock Block;
        int Index = 0;
        int Slot = -1;  // the block's place among the blocks on screen, -1 off screen
    };
    Place Locate(std::int32_t pos) const;
    std::int32_t ToPosition(const QTextBlock& block, int index) const;
    std::int32_t FromQtPosition(int qtPos) const;

    // Top-left of a located block's layout in viewport coordinates, when it is on screen.
    bool BlockOrigin(const Place& at, QPointF& origin) const;

private:
    struct PaintSnapshot {
        QTextBlock FirstBlock;
        std::int32_t SelStart = 0;
        std::int32_t SelEnd = 0;
        // The last row off screen asked for and its first position: the caret's row, asked
        // for again at each step of finding the painted stretch.
        std::int32_t OffScreenLine = -1;
        std::int32_t OffScreenLineIndex = -1;
    };

    void ForgetGeometry();
    PaintSnapshot TakeSnapshot() const;
    static std::int32_t BlockStart(const QTextBlock& block);
    std::int32_t RowNumber(const QTextBlock& block, int index) const;
    QTextBlock SearchBlock(std::int32_t pos) const;
    std::int32_t OnScreenLineIndex(std::int32_t line) const;
    std::int32_t OffScreenLineIndex(std::int32_t line) const;

    LongLineEdit& memo_;
    // The blocks on screen, their first positions and first rows: most queries of a paint fall
    // on them.
    std::vector<QTextBlock> blocks_;
    std::vector<std::int32_t> starts_;
    std::vector<std::int32_t> firstLines_;
    int firstBlock_ = 0;       // block number of the first block on screen
    std::vector<qreal> tops_;  // tops of the blocks on screen, then the bottom of the last
    mutable Place lastFound_;  // the block of the last lookup off screen, asked again and again
    mutable std::int32_t lastFoundStart_ = -1;
    qreal offsetX_ = 0;
    mutable std::optional<PaintSnapshot> paint_;  // only while a PaintScope lives
};

}  // namespace colmemo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneSplice.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <utility>

#include "ColMemo/SoftBreaks.h"
#include "app/window/PaneFill.h"

namespace scribolt {
namespace {

// At most about this much new text goes in a turn: what the document does when the edit block
// ends grows faster than the text put in.
constexpr qsizetype kTurnCharacters = 256 * 1024;

// The position `count` characters of the text after `position`, soft breaks left out; where
// that is the end of a block, before the break that follows it.
int PositionAfter(const QTextDocument& document, int position, qsizetype count) {
    QTextBlock block = document.findBlock(position);
    while (block.isValid()) {
        const qsizetype inBlock = block.position() + block.length() - 1 - position;
        if (count <= inBlock) {
            return position + int(count);
        }
        count -= inBlock;
        block = block.next();
        if (!block.isValid()) {
            break;
        }
        if (!colmemo::ContinuesLine(block)) {
            --count;  // a line break is a character of the text
        }
        position = block.position();
    }
    return document.characterCount() - 1;
}

}  // namespace

PaneSplice::PaneSplice(QPlainTextEdit& pane, TextSplice splice)
    : pane_(pane), splice_(std::move(splice)) {}

PaneSplice::~PaneSplice() {
    Reveal();
}

// Placing a cursor outside an edit block lays out its line: each slice goes in inside one, and
// the lines the slices make are cut before the pane lays them out.
void PaneSplice::Begin() {
    const QTextCursor caret = pane_.textCursor();
    anchor_ = caret.anchor();
    position_ = caret.position();
    scroll_ = {pane_.horizontalScrollBar()->value(), pane_.verticalScrollBar()->value()};
    cover_ = CoverPane(pane_);
    at_ = QTextCursor(pane_.document());
    at_.beginEditBlock();
    at_.setPosition(colmemo::PositionOfTextOffset(*pane_.document(), int(splice_.from)));
    at_.endEditBlock();
}

bool PaneSplice::Step(std::chrono::milliseconds budget) {
    QElapsedTimer clock;
    clock.start();
    if (!begun_) {
        Begin();
        at_.beginEditBlock();  // the step of the undo history that the later slices join
        begun_ = true;
    } else {
        at_.joinPreviousEditBlock();
    }
    const qsizetype until = newDone_ + kTurnCharacters;
    while (nextCut_ < splice_.cuts.size() && clock.elapsed() < budget.count() && newDone_ < until) {
        const auto [oldCut, newCut] = splice_.cuts[nextCut_++];
        at_.setPosition(PositionAfter(*pane_.document(), at_.position(), oldCut - oldDone_),
                        QTextCursor::KeepAnchor);
        at_.insertText(QStringView(splice_.text).sliced(newDone_, newCut - newDone_).toString());
        oldDone_ = oldCut;
        newDone_ = newCut;
    }
    at_.endEditBlock();
    colmemo::BoundPendingEdits(*pane_.document());
    return nextCut_ == splice_.cuts.size();
}

void PaneSplice::Keep() {
    while (!Step(std::chrono::milliseconds::max())) {
    }
    splice_.text = QString();
    at_.clearSelection();
    pane_.setTextCursor(at_);
    Reveal();
}

void PaneSplice::GoBack() {
    if (begun_) {
        QTextDocument& document = *pane_.document();
        document.undo();
        colmemo::BoundPendingEdits(document);  // an undone step was bounded when it was made
        document.clearUndoRedoStacks(QTextDocument::RedoStack);
        QTextCursor caret(&document);
        caret.setPosition(anchor_);
        caret.setPosition(position_, QTextCursor::KeepAnchor);
        pane_.setTextCursor(caret);
        pane_.horizontalScrollBar()->setValue(scroll_.x());
        pane_.verticalScrollBar()->setValue(scroll_.y());
    }
    Reveal();
}

void PaneSplice::Reveal() {
    delete cover_;
}

}  // namespace scribolt

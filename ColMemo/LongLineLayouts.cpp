// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/LongLineLayouts.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace colmemo {
namespace {

// Finds the blocks a paint of the pane is about to show. The scroll bar counts rows, and the
// block holding its row is the first on screen; a hit test would lay the block out again.
class PaintWatcher final : public QObject {
public:
    explicit PaintWatcher(QPlainTextEdit& pane) : QObject(&pane), pane_(pane) {
        pane_.viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == pane_.viewport()) {
            KeepShown();
        }
        return false;
    }

private:
    void KeepShown() const {
        const QTextDocument* document = pane_.document();
        const QAbstractTextDocumentLayout* layout = document->documentLayout();
        const qreal bottom = pane_.viewport()->height();
        qreal y = 0;
        for (QTextBlock block = document->findBlockByLineNumber(pane_.verticalScrollBar()->value());
             block.isValid() && y <= bottom; block = block.next()) {
            if (block.length() > kLongBlockLength) {
                block.layout()->setCacheEnabled(true);
            }
            y += layout->blockBoundingRect(block).height();
        }
    }

    QPlainTextEdit& pane_;
};

}  // namespace

void KeepLongLayouts(QPlainTextEdit& pane) {
    new PaintWatcher(pane);
}

// The layout follows its widest block's number through edits that add or take out blocks:
// blocks put in before it move it on, and a block taken out at the end leaves it where it was,
// now past the end. Each change is an edit block of its own, which neither lays out a block
// nor joins the next change; the view does not hear of them, so it lays nothing out between.
// Showing the document again sets the layout's width, which it takes as the widest.
void ForgetWidestBlock(QPlainTextEdit& pane) {
    QTextDocument& document = *pane.document();
    // Turning undo off would empty a history the user could still want.
    if (!document.isEmpty() || document.isUndoAvailable() || document.isRedoAvailable()) {
        return;
    }
    const bool undo = document.isUndoRedoEnabled();
    const bool modified = document.isModified();
    document.setUndoRedoEnabled(false);
    {
        const QSignalBlocker unheard(document.documentLayout());
        QTextCursor cursor(&document);
        const auto edit = [&cursor](int at, auto change) {
            cursor.beginEditBlock();
            cursor.setPosition(at);
            change();
            cursor.endEditBlock();
        };
        // Two empty blocks before the one remembered: it is now the third, the last.
        edit(0, [&cursor] { cursor.insertText(QStringLiteral("\n\n")); });
        // The second taken out at the end: the number stays, one past the last block.
        edit(1, [&cursor] { cursor.deleteChar(); });
        // The caret at the start, where taking out the first block leaves it unmoved.
        pane.setTextCursor(QTextCursor(&document));
        edit(0, [&cursor] { cursor.deleteChar(); });
    }
    pane.setDocument(&document);
    document.setUndoRedoEnabled(undo);
    document.setModified(modified);
}

}  // namespace colmemo

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/LongLineLayouts.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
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

}  // namespace colmemo

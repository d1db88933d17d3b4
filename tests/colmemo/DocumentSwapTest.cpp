// SPDX-License-Identifier: GPL-3.0-or-later
// A document made elsewhere and handed to the memo is coloured exactly as text set in place.

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <functional>

#include "ColMemo/SoftBreaks.h"

#include "ShownMemo.h"

namespace colmemo {
namespace {

using namespace memotest;

QString Page(int rows) {
    QString page;
    for (int i = 0; i < rows; ++i) {
        page += QString("<p>row %1 <b>bold</b> &#8212; <a href=\"x.html\">link</a></p>\n").arg(i);
    }
    return page;
}

// A document made apart from the memo: its own layout, the pane's font, filled before it is shown.
QTextDocument* MadeElsewhere(const QString& text, const TColorMemo& memo) {
    auto* document = new QTextDocument(const_cast<TColorMemo*>(&memo));
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(memo.document()->defaultFont());
    document->setDefaultTextOption(memo.document()->defaultTextOption());
    document->setPlainText(text);
    return document;
}

void Type(TColorMemo& edit, int position, const QString& text) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
}

TEST(DocumentSwap, ColoursMatchTextSetInPlaceAfterScrollingAndTyping) {
    // Both memos first hold another page, so the swap must drop what the memo learnt of it.
    auto swapped = ResultPane(Page(5).replace("<p>", "<h5>"));
    auto reference = ResultPane(Page(5).replace("<p>", "<h5>"));
    swapped->Pixels();  // paints once, filling the position cache

    const QString page = Page(400);
    // Through the base class, as any caller that knows only a QPlainTextEdit does.
    QPlainTextEdit& plain = *swapped->edit;
    plain.setDocument(MadeElsewhere(page, *swapped->edit));
    reference->edit->setPlainText(page);
    swapped->Settle();
    reference->Settle();
    EXPECT_EQ(swapped->Pixels(), reference->Pixels()) << "after the swap";

    for (auto* memo : {swapped.get(), reference.get()}) {
        memo->edit->verticalScrollBar()->setValue(120);
        memo->Settle();
    }
    EXPECT_EQ(swapped->Pixels(), reference->Pixels()) << "after a scroll";

    for (auto* memo : {swapped.get(), reference.get()}) {
        const int position = memo->edit->cursorForPosition(QPoint(8, 8)).position();
        Type(*memo->edit, position, "<");
        memo->Settle();
    }
    EXPECT_EQ(swapped->Pixels(), reference->Pixels()) << "after a typed character";
    EXPECT_EQ(swapped->edit->Text(), reference->edit->Text());
}

// The pane keeps the blocks of whichever document it shows bounded, however the document came in:
// a line typed or pasted into it is cut by soft breaks, which its readers leave out.
TEST(DocumentSwap, EveryDocumentShownIsKeptBounded) {
    const QString line = QString("<b>one long line</b> of words ").repeated(1000);
    const auto swapIn = [](LongLineEdit& pane) {
        auto* document = new QTextDocument(&pane);
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        return document;
    };
    const struct {
        const char* name;
        std::function<void(LongLineEdit&)> show;
    } ways[] = {
        {"its own document", [](LongLineEdit&) {}},
        {"a document swapped in", [&](LongLineEdit& pane) { pane.setDocument(swapIn(pane)); }},
        {"through QPlainTextEdit",
         [&](LongLineEdit& pane) { static_cast<QPlainTextEdit&>(pane).setDocument(swapIn(pane)); }},
        {"swapped twice",
         [&](LongLineEdit& pane) {
             pane.setDocument(swapIn(pane));
             pane.setDocument(swapIn(pane));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        LongLineEdit pane;
        way.show(pane);
        QTextCursor(pane.document()).insertText("before\n" + line + "\nafter");
        QApplication::processEvents();
        EXPECT_GT(pane.document()->blockCount(), 3) << "the long line is cut";
        for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, kSoftBlockLimit);
        }
        EXPECT_EQ(pane.Text(), "before\u2029" + line + "\u2029after");
    }
}

}  // namespace
}  // namespace colmemo

// SPDX-License-Identifier: GPL-3.0-or-later
// A line of tens of thousands of characters: the panes keep its layout, so that the caret's blink
// does not shape it again, and the colours are drawn on the rows shown deep inside it. A document
// of hundreds of thousands of lines: a key that narrows its widest line gives no layout to the
// lines not shown.

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextLayout>

#include "ColMemo/LongLineLayouts.h"
#include "tests/colmemo/ShownMemo.h"
#include "tests/support/HeapInUse.h"

namespace colmemo::memotest {
namespace {

// A tag, then words, repeated past the length of a block whose layout is kept.
QString LongLine() {
    QString line;
    while (line.size() < 3 * kLongBlockLength) {
        line += "<b>bold</b> and plain words here ";
    }
    return line;
}

// A memo given a document that already holds `text`: the pane cuts a long line that an edit puts
// in, but leaves a document it is handed as it is, so a long block reaches the memo only so.
std::unique_ptr<Memo> ResultPaneHolding(const QString& text) {
    auto memo = ResultPane(QString());
    auto* document = new QTextDocument(memo->edit);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(memo->edit->document()->defaultFont());
    document->setPlainText(text);
    memo->edit->setDocument(document);
    memo->Settle();
    return memo;
}

bool KeepsLayout(const QPlainTextEdit& pane, int blockNumber) {
    return pane.document()->findBlockByNumber(blockNumber).layout()->cacheEnabled();
}

TEST(LongLineTest, ShownLongBlocksKeepTheirLayoutShortOnesDoNot) {
    const QString text = "short\n" + LongLine() + "\nshort";
    auto memo = ResultPaneHolding(text);
    Shown<QPlainTextEdit> plain(text);
    KeepLongLayouts(*plain.edit);
    plain.edit->viewport()->repaint();
    for (const QPlainTextEdit* pane : {static_cast<QPlainTextEdit*>(memo->edit), plain.edit}) {
        EXPECT_FALSE(KeepsLayout(*pane, 0));
        EXPECT_TRUE(KeepsLayout(*pane, 1));
    }
}

// The pitch of a block of many rows is worked out from its last row; Qt's box walks them all.
TEST(LongLineTest, PitchOfALongBlockIsQtsHeightOfItsBox) {
    for (const QString& text : {LongLine(), "short\n" + LongLine() + "\nshort"}) {
        auto memo = ResultPaneHolding(text);
        const QTextBlock block = memo->edit->document()->findBlock(text.indexOf("<b>"));
        const QRectF box = memo->edit->document()->documentLayout()->blockBoundingRect(block);
        ASSERT_GT(block.layout()->lineCount(), 100);
        EXPECT_EQ(memo->edit->BlockPitch(block), box.height());
    }
}

TEST(LongLineTest, ColoursAreDrawnOnTheRowsShownDeepInTheLine) {
    auto memo = ResultPaneHolding(LongLine());
    QScrollBar* bar = memo->edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    memo->Settle();
    const QTextCursor top = memo->edit->cursorForPosition(QPoint(0, 0));
    QTextCursor tag = memo->edit->document()->find("<b>", top.position() + 200);
    ASSERT_FALSE(tag.isNull());
    const int at = tag.selectionStart();
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(InkOf(pixels, memo->Box(at, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(at + 3, 4)), Ink::Black);
}

using scribolt::testing::HeapInUse;

// What the heap grows by when Backspace narrows the widest line of a document of 200,000 lines,
// filled as the window fills a pane: into a new document the pane shows while it is empty.
std::size_t GrowthOfANarrowingKey(bool forgetWidest) {
    auto memo = ResultPane(QString());
    QPlainTextEdit& pane = *memo->edit;
    // As the window's: a scroll bar that came with the text would narrow the pane, and Qt then
    // gives every line a layout.
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* document = new QTextDocument(&pane);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(pane.document()->defaultFont());
    document->setDefaultTextOption(pane.document()->defaultTextOption());
    pane.setDocument(document);
    if (forgetWidest) {
        ForgetWidestBlock(pane);
    }
    constexpr int kLines = 200'000;
    constexpr int kWidest = kLines / 2;
    QString text;
    for (int line = 0; line < kLines; ++line) {
        text += line == kWidest ? "the one longer line of all\n" : "line\n";
    }
    document->setUndoRedoEnabled(false);
    QTextCursor(document).insertText(text);
    document->setUndoRedoEnabled(true);
    memo->Settle();
    QTextCursor caret(document->findBlockByNumber(kWidest));
    caret.movePosition(QTextCursor::EndOfBlock);
    pane.setTextCursor(caret);  // shows the widest line, which Qt remembers
    memo->Settle();
    const std::size_t before = HeapInUse();
    QTest::keyClick(&pane, Qt::Key_Backspace);
    memo->Settle();
    EXPECT_LE(document->documentLayout()->documentSize().width(), pane.viewport()->width());
    return HeapInUse() - std::min(before, HeapInUse());
}

TEST(ManyLinesTest, NarrowingTheWidestLineLaysOutNoOtherLine) {
    if (HeapInUse() == 0) {
        GTEST_SKIP() << "the heap is not glibc's (a sanitizer's allocator)";
    }
    constexpr std::size_t kMegabyte = 1 << 20;
    // Qt's own search gives each of the lines a layout: tens of megabytes.
    EXPECT_GT(GrowthOfANarrowingKey(false), 40 * kMegabyte);
    EXPECT_LT(GrowthOfANarrowingKey(true), 4 * kMegabyte);
}

}  // namespace
}  // namespace colmemo::memotest

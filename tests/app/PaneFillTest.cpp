// SPDX-License-Identifier: GPL-3.0-or-later
// A text put into a pane a slice at a time ends exactly as the same text set at once: the same
// characters and colours, an empty undo history, the caret at the start. Going back gives the
// pane its earlier document whole. A fill leaves the pane's layout without the widest-line search
// that gives every line a layout.

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <chrono>

#include "app/window/PaneFill.h"
#include "app/window/PaneText.h"
#include "tests/app/TakenText.h"
#include "tests/colmemo/ShownMemo.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/RowName.h"

namespace scribolt::testing {
namespace {

using colmemo::memotest::ResultPane;
using namespace std::chrono_literals;

QString Rows(int count) {
    QString rows;
    for (int i = 0; i < count; ++i) {
        rows += QString("<p>row %1 <b>bold</b> &#8212; <a href=\"x.html\">link</a></p>\n").arg(i);
    }
    return rows;
}

QString LongLine(int characters) {
    QString line;
    while (line.size() < characters) {
        line += "words <b>and tags</b> &amp; more ";
    }
    return line;
}

struct Shape {
    const char* name;
    QString text;
};
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

class PaneFillShapes : public ::testing::TestWithParam<Shape> {};

// Each Step puts in at least one slice; a budget this small makes many of them.
void FillToTheEnd(PaneFill& fill) {
    while (!fill.Step(1ms)) {
    }
}

void Type(QPlainTextEdit& edit, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&edit, &press);
}

TEST_P(PaneFillShapes, EndsAsTheTextSetAtOnce) {
    const QString& text = GetParam().text;
    auto filled = ResultPane("<h5>an earlier page</h5>");
    auto reference = ResultPane("<h5>an earlier page</h5>");
    const QPointer<QTextDocument> earlier = filled->edit->document();
    {
        PaneFill fill(*filled->edit, text, true);
        FillToTheEnd(fill);
        const PaneDocument handedBack = fill.Keep();
        EXPECT_EQ(handedBack.document, earlier) << "the earlier document is handed back";
        DisposeDocument(handedBack.document);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return earlier.isNull(); }))
        << "the earlier document is freed";
    reference->edit->setPlainText(text);
    reference->edit->document()->setModified(true);
    filled->Settle();
    reference->Settle();

    EXPECT_EQ(TakenText(*filled->edit), text) << "soft breaks are no part of the text";
    EXPECT_FALSE(filled->edit->document()->isUndoAvailable());
    EXPECT_TRUE(filled->edit->document()->isModified());
    EXPECT_EQ(filled->edit->textCursor().position(), 0);
    EXPECT_EQ(filled->edit->verticalScrollBar()->value(), 0);
    EXPECT_EQ(filled->Pixels(), reference->Pixels()) << "once filled";

    for (auto* memo : {filled.get(), reference.get()}) {
        memo->edit->verticalScrollBar()->setValue(memo->edit->verticalScrollBar()->maximum());
        Type(*memo->edit, "<");
        memo->Settle();
    }
    EXPECT_EQ(filled->Pixels(), reference->Pixels()) << "after a scroll and a typed character";
    EXPECT_TRUE(filled->edit->document()->isUndoAvailable());
}

INSTANTIATE_TEST_SUITE_P(
    , PaneFillShapes,
    ::testing::Values(Shape{"ManyShortRows", Rows(5000)},
                      Shape{"OneLongLineWithoutABreak", LongLine(300000)},
                      Shape{"LongLineBetweenRows", Rows(3) + LongLine(200000) + "\n" + Rows(3)},
                      Shape{"EndsWithEmptyLines", Rows(2000) + "\n\n"}, Shape{"Empty", QString()}),
    RowName());

// A text of megabytes is carved into pieces that are let go of as they go in: wherever the cuts
// fall, between the halves of surrogate pairs or in a long line, the pane ends with the text
// itself. A text still shared with its maker goes in uncarved.
TEST(PaneFill, LargeTextGoesInWholeThroughItsPieces) {
    QString text;
    const QString pair = QString::fromUcs4(U"\U0001F600");
    for (int i = 0; text.size() < (5 << 20); ++i) {
        text += i % 97 == 0 ? QString("\n") : pair;
        if (i == 1'000'000) {
            text += QString(2 << 20, u'x');
        }
    }
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "its own");
        QPlainTextEdit pane;
        {
            PaneFill fill(pane, shared ? text : QString(text.constData(), text.size()), false);
            FillToTheEnd(fill);
            DisposeDocument(fill.Keep().document);
        }
        EXPECT_TRUE(TakenText(pane) == text);
    }
}

TEST(PaneFill, GoingBackGivesTheEarlierDocumentWhole) {
    auto memo = ResultPane(Rows(300));
    QPlainTextEdit& edit = *memo->edit;
    QTextDocument* earlier = edit.document();
    QTextCursor caret = edit.textCursor();
    caret.setPosition(2000);
    caret.insertText("<i>typed</i>");
    caret.setPosition(2010, QTextCursor::KeepAnchor);
    edit.setTextCursor(caret);
    edit.verticalScrollBar()->setValue(40);
    memo->Settle();
    const QString text = edit.toPlainText();
    const QImage pixels = memo->Pixels();

    PaneFill fill(edit, Rows(20000), false);
    ASSERT_FALSE(fill.Step(1ms)) << "the fill must be part-way";
    const QPointer<QTextDocument> fresh = edit.document();
    EXPECT_NE(fresh, earlier);
    fill.GoBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fresh.isNull(); })) << "the new document is freed";
    memo->Settle();

    EXPECT_EQ(edit.document(), earlier);
    EXPECT_EQ(edit.toPlainText(), text);
    EXPECT_TRUE(edit.document()->isUndoAvailable());
    EXPECT_TRUE(edit.document()->isModified());
    EXPECT_EQ(edit.textCursor().anchor(), 2000 + 12);
    EXPECT_EQ(edit.textCursor().position(), 2010);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 40);
    EXPECT_EQ(memo->Pixels(), pixels);
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), Rows(300));
}

// A page of many short lines, one of them the widest, filled a slice at a time as a large text
// is; then Backspace narrows the widest line. Qt's layout would then give each line a layout of
// its own: tens of megabytes for 100,000 lines.
TEST(PaneFill, NarrowingTheWidestLineAfterAFillLaysOutNoOtherLine) {
    if (HeapInUse() == 0) {
        GTEST_SKIP() << "the heap is not glibc's (a sanitizer's allocator)";
    }
    constexpr int kLines = 100'000;
    constexpr int kWidest = kLines / 2;
    QString text;
    for (int line = 0; line < kLines; ++line) {
        text += line == kWidest ? "<p>the one longer line of all</p>\n" : "<p>line</p>\n";
    }
    auto memo = ResultPane(QString());
    QPlainTextEdit& pane = *memo->edit;
    pane.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // as the window's panes
    {
        PaneFill fill(pane, text, false);
        FillToTheEnd(fill);
        DisposeDocument(fill.Keep().document);
    }
    memo->Settle();
    QTextCursor caret(pane.document()->findBlockByNumber(kWidest));
    caret.movePosition(QTextCursor::EndOfBlock);
    pane.setTextCursor(caret);
    memo->Settle();
    const std::size_t before = HeapInUse();
    QTest::keyClick(&pane, Qt::Key_Backspace);
    memo->Settle();
    EXPECT_LT(HeapInUse(), before + (4 << 20));
    EXPECT_EQ(TakenText(pane).size(), text.size() - 1);
}

}  // namespace
}  // namespace scribolt::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Edits in a line of tens of thousands of characters, made as a user makes them, leave the result
// pane with exactly what a plain QPlainTextEdit holds after the same edits: the text, the bytes
// saved, what Copy puts on the clipboard, the selection, and what Undo takes back. The result
// pane holds the line as blocks joined by soft breaks, as the window fills it; many edits are
// made at a soft break, where the two differ most.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <chrono>
#include <functional>

#include "ColMemo/ColMemo.h"
#include "ColMemo/LongLineLayouts.h"
#include "ColMemo/SoftBreaks.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneFill.h"
#include "app/window/PaneText.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {
namespace {

// A short line, a line of tags and words longer than a block whose layout is kept, a short line.
// The line holds no-break spaces, which a copy turns into spaces, and a character outside the
// Basic Multilingual Plane, which a soft break must not part.
QString LongLinePage() {
    QString line;
    for (int i = 0; line.size() < 3 * colmemo::kLongBlockLength; ++i) {
        line += QString(
                    "<b>river %1</b> ran high, the mill\tstood idle &#8212; caf\u00e9\u00a0"
                    "\U0001F30A ")
                    .arg(i);
    }
    return "<html><body>\n" + line + "\n</body></html>";
}

// Where the long line starts in the text, and how long it is.
constexpr int kLineStart = 13;  // after "<html><body>\n"
int LineLength() {
    static const int length = int(LongLinePage().indexOf(u'\n', kLineStart)) - kLineStart;
    return length;
}

// The first soft break of the long line as the result pane holds it: the offset in the text of
// the character after it, and the length of the block that follows it.
struct Join {
    int offset = 0;
    int pieceLength = 0;
};
const Join& FirstJoin() {
    static const Join join = [] {
        QTextDocument document;
        colmemo::AppendText(document, LongLinePage());
        QTextBlock block = document.begin();
        while (!colmemo::ContinuesLine(block)) {
            block = block.next();
        }
        return Join{colmemo::TextOffsetOf(document, block.position()), block.length() - 1};
    }();
    return join;
}

// Puts the caret at `offset` in the text, as a click there puts it: where a soft break lies
// there, just before it, or just after it when `afterSoftBreak`.
void CaretAt(QPlainTextEdit& pane, int offset, bool afterSoftBreak = false) {
    const QTextDocument& document = *pane.document();
    int position = colmemo::PositionOfTextOffset(document, offset);
    const QTextBlock next = document.findBlock(position + 1);
    if (afterSoftBreak && colmemo::ContinuesLine(next) && next.position() == position + 1) {
        ++position;
    }
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(position);
    pane.setTextCursor(cursor);
}

// The caret in the middle of the long line, as a click there puts it.
void CaretInLongLine(QPlainTextEdit& pane, int fromMiddle = 0) {
    CaretAt(pane, kLineStart + LineLength() / 2 + fromMiddle);
}

void CaretAtJoin(QPlainTextEdit& pane, int fromJoin, bool afterSoftBreak) {
    CaretAt(pane, FirstJoin().offset + fromJoin, afterSoftBreak);
}

// Selects the text of the block after the first soft break, from just after the break to just
// before the next one, as a drag over it does.
void SelectPieceAfterJoin(QPlainTextEdit& pane) {
    CaretAtJoin(pane, 0, true);
    QTextCursor cursor = pane.textCursor();
    const int end = FirstJoin().offset + FirstJoin().pieceLength;
    cursor.setPosition(colmemo::PositionOfTextOffset(*pane.document(), end),
                       QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
}

void Keys(QPlainTextEdit& pane, Qt::Key key, int times,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(&pane, key, modifiers);
    }
}

// Ctrl+Z, then Ctrl+Shift+Z.
void UndoThenRedo(QPlainTextEdit& pane) {
    Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier);
    Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier);
}

// Selects the six characters around the first soft break, as a drag over them does.
void SelectAcrossJoin(QPlainTextEdit& pane) {
    Select(pane, FirstJoin().offset - 3, 6);
}

// Drops `text` from another program at `offset` (just after a soft break there when
// `afterSoftBreak`), aiming at where the pane shows that place.
void DropAt(QPlainTextEdit& pane, int offset, bool afterSoftBreak, const QString& text) {
    CaretAt(pane, offset, afterSoftBreak);
    const QPoint at = pane.cursorRect().center();
    QMimeData mime;
    mime.setText(text);
    QWidget& target = *pane.viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    ASSERT_TRUE(drop.isAccepted()) << "the pane takes the drop";
}

struct Edit {
    const char* name;
    std::function<void(QPlainTextEdit&)> apply;
};

const Edit kEdits[] = {
    {"type in the middle",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         QTest::keyClicks(&pane, "<i>new</i> words");
     }},
    {"delete backwards and forwards",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         Keys(pane, Qt::Key_Backspace, 5);
         Keys(pane, Qt::Key_Delete, 7);
     }},
    {"select across rows and copy",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane, -3);
         Keys(pane, Qt::Key_Down, 4, Qt::ShiftModifier);
         Keys(pane, Qt::Key_Right, 9, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
     }},
    {"select across rows and type over",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         Keys(pane, Qt::Key_Up, 3, Qt::ShiftModifier);
         QTest::keyClicks(&pane, "Z");
     }},
    {"select to the end and cut",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane, 11);
         QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
     }},
    {"find",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         const std::optional<int> hit = FindForward(pane, "mill", pane.textCursor().position());
         ASSERT_TRUE(hit.has_value());
         Select(pane, *hit, 4);
     }},
    {"replace all",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         ReplaceAllAfterSelection(pane, "river", "stream");
     }},
    {"type, delete and undo",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         QTest::keyClicks(&pane, "abc");
         Keys(pane, Qt::Key_Backspace, 2);
         Keys(pane, Qt::Key_Z, 2, Qt::ControlModifier);
     }},
    {"break the line and undo",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         Keys(pane, Qt::Key_Return, 1);
         QTest::keyClicks(&pane, "x");
         Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier);
     }},
    {"type just before a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, false);
         QTest::keyClicks(&pane, "ab");
     }},
    {"type just after a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         QTest::keyClicks(&pane, "ab");
     }},
    {"backspace from just after a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         Keys(pane, Qt::Key_Backspace, 3);
     }},
    {"delete from just before a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, false);
         Keys(pane, Qt::Key_Delete, 3);
     }},
    {"arrows over a soft break, then type",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, -1, false);
         Keys(pane, Qt::Key_Right, 2);
         QTest::keyClicks(&pane, "r");
         Keys(pane, Qt::Key_Left, 3);
         QTest::keyClicks(&pane, "l");
     }},
    {"left from just after a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         Keys(pane, Qt::Key_Left, 1);
         QTest::keyClicks(&pane, "l");
     }},
    {"delete a word back from just after a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         Keys(pane, Qt::Key_Backspace, 2, Qt::ControlModifier);
     }},
    {"delete a word on from just before a soft break",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, false);
         Keys(pane, Qt::Key_Delete, 2, Qt::ControlModifier);
     }},
    {"word by word over a soft break, then type",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, -2, false);
         Keys(pane, Qt::Key_Right, 2, Qt::ControlModifier);
         QTest::keyClicks(&pane, "w");
         Keys(pane, Qt::Key_Left, 3, Qt::ControlModifier);
         QTest::keyClicks(&pane, "v");
     }},
    {"select words across a soft break and copy",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, -8, false);
         Keys(pane, Qt::Key_Right, 3, Qt::ControlModifier | Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
     }},
    {"select across a soft break and copy",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, -5, false);
         Keys(pane, Qt::Key_Right, 10, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
     }},
    {"select back across a soft break and cut",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 6, false);
         Keys(pane, Qt::Key_Left, 12, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
     }},
    {"copy across a soft break and paste elsewhere",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, -7, false);
         Keys(pane, Qt::Key_Right, 14, Qt::ShiftModifier);
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
         CaretAt(pane, 3);
         QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
     }},
    {"find a word across a soft break",
     [](QPlainTextEdit& pane) {
         const QString word = LongLinePage().mid(FirstJoin().offset - 3, 6);
         const std::optional<int> hit = FindForward(pane, word, 0);
         ASSERT_TRUE(hit.has_value());
         Select(pane, *hit, int(word.size()));
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
     }},
    {"replace all across soft breaks, undo and redo",
     [](QPlainTextEdit& pane) {
         const QString word = LongLinePage().mid(FirstJoin().offset - 2, 4);
         Select(pane, 0, 0);
         ReplaceAllAfterSelection(pane, word, "[joined]");
         UndoThenRedo(pane);
     }},
    {"replace all of a character, then undo",
     [](QPlainTextEdit& pane) {
         Select(pane, 0, 0);
         ReplaceAllAfterSelection(pane, " ", "\u00a0\u00a0");
         Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier);
     }},
    {"backspace at a soft break, type, undo and redo",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         Keys(pane, Qt::Key_Backspace, 1);
         QTest::keyClicks(&pane, "q");
         Keys(pane, Qt::Key_Z, 2, Qt::ControlModifier);
         Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier);
     }},
    {"enter just after a soft break, then type",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         Keys(pane, Qt::Key_Return, 1);
         QTest::keyClicks(&pane, "e");
     }},
    {"enter just before a soft break, then undo",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, false);
         Keys(pane, Qt::Key_Return, 1);
         Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier);
     }},
    {"enter in a continued block, then type",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 100, false);
         Keys(pane, Qt::Key_Return, 2);
         QTest::keyClicks(&pane, "c");
     }},
    {"empty a continued block, then paste lines into it",
     [](QPlainTextEdit& pane) {
         SelectPieceAfterJoin(pane);
         Keys(pane, Qt::Key_Delete, 1);
         QApplication::clipboard()->setText("one\ntwo\n");
         QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
         UndoThenRedo(pane);
     }},
    {"paste lines over a whole continued block",
     [](QPlainTextEdit& pane) {
         SelectPieceAfterJoin(pane);
         QApplication::clipboard()->setText("one\ntwo\n");
         QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
     }},
    {"type over a whole continued block, then break the line",
     [](QPlainTextEdit& pane) {
         SelectPieceAfterJoin(pane);
         QTest::keyClicks(&pane, "ab");
         Keys(pane, Qt::Key_Return, 1);
     }},
    {"paste a line longer than a block, undo and redo",
     [](QPlainTextEdit& pane) {
         CaretInLongLine(pane);
         QApplication::clipboard()->setText(LongLinePage().mid(kLineStart, LineLength()));
         QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
         UndoThenRedo(pane);
         QTest::keyClicks(&pane, "t");
     }},
    {"replace a found hit across a soft break, undo and redo",
     [](QPlainTextEdit& pane) {
         const QString word = LongLinePage().mid(FirstJoin().offset - 3, 6);
         const std::optional<int> hit = FindForward(pane, word, 0);
         ASSERT_TRUE(hit.has_value());
         Select(pane, *hit, int(word.size()));
         ReplaceSelection(pane, "[one]");
         UndoThenRedo(pane);
     }},
    {"wrap a selection across a soft break in a tag from the menu, then undo",
     [](QPlainTextEdit& pane) {
         SelectAcrossJoin(pane);
         ReplaceSelection(pane, "<b>" + SelectedText(pane) + "</b>");
         QTest::keyClicks(&pane, "x");
         Keys(pane, Qt::Key_Z, 2, Qt::ControlModifier);
     }},
    {"insert a line break tag from the menu just after a soft break, type, undo twice",
     [](QPlainTextEdit& pane) {
         CaretAtJoin(pane, 0, true);
         ReplaceSelection(pane, "<br>");
         QTest::keyClicks(&pane, "ab");
         Keys(pane, Qt::Key_Z, 2, Qt::ControlModifier);
     }},
    {"em-dash over a whole continued block from the menu, undo and redo",
     [](QPlainTextEdit& pane) {
         SelectPieceAfterJoin(pane);
         ReplaceSelection(pane, "&#8212;");
         UndoThenRedo(pane);
     }},
    {"drop lines just after a soft break, then undo",
     [](QPlainTextEdit& pane) {
         DropAt(pane, FirstJoin().offset, true, "dropped\nlines");
         QTest::keyClicks(&pane, "c");
         Keys(pane, Qt::Key_Z, 1, Qt::ControlModifier);
     }},
    {"drop just before a soft break, then type",
     [](QPlainTextEdit& pane) {
         DropAt(pane, FirstJoin().offset, false, "<i>dropped</i>");
         QTest::keyClicks(&pane, "d");
     }},
    {"select all, copy, then delete the line",
     [](QPlainTextEdit& pane) {
         QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
         CaretAt(pane, kLineStart);
         Keys(pane, Qt::Key_End, 1, Qt::ControlModifier | Qt::ShiftModifier);
         Keys(pane, Qt::Key_Backspace, 1);
     }},
};

// What a user can take out of a pane after the edits.
struct Outcome {
    QString text;
    std::string saved;
    std::string windows1252;
    QString clipboard;
    int selectionStart = 0;  // offsets in the text
    int selectionEnd = 0;
    bool canUndo = false;
    bool modified = false;
};

// Gives the result pane the page as the window does: a fill, as a page over 1 MB goes in, holds
// its long line as blocks joined by soft breaks.
void PutPage(QPlainTextEdit& pane, bool asTheWindowDoes) {
    if (!asTheWindowDoes) {
        pane.setPlainText(LongLinePage());
        return;
    }
    PaneFill fill(pane, LongLinePage(), false);
    while (!fill.Step(std::chrono::milliseconds(100))) {
    }
    delete fill.Keep().document;
    ASSERT_TRUE(colmemo::ContinuesLine(pane.document()->findBlock(
        colmemo::PositionOfTextOffset(*pane.document(), FirstJoin().offset) + 1)))
        << "the join is where the table expects it";
}

Outcome EditShown(QPlainTextEdit& pane, const Edit& edit, bool asTheWindowDoes) {
    QWidget window;
    pane.setParent(&window);
    window.resize(500, 400);
    pane.resize(480, 380);
    window.show();
    pane.setFocus();
    PutPage(pane, asTheWindowDoes);
    QApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    edit.apply(pane);
    QCoreApplication::processEvents();
    const QTextCursor cursor = pane.textCursor();
    const QTextDocument& document = *pane.document();
    Outcome outcome{TakenText(pane),
                    PaneFileBytes(pane, {TextEncoding::Utf8, false, LineEnd::Lf}),
                    TakenWindows1252Text(pane),
                    QApplication::clipboard()->text(),
                    colmemo::TextOffsetOf(document, cursor.selectionStart()),
                    colmemo::TextOffsetOf(document, cursor.selectionEnd()),
                    document.isUndoAvailable(),
                    document.isModified()};
    pane.setParent(nullptr);
    return outcome;
}

TEST(LongLineEditTest, ResultPaneEndsAsAPlainEditorGivenTheSameEdits) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        colmemo::TColorMemo memo;
        QPlainTextEdit plain;
        const Outcome ours = EditShown(memo, edit, true);
        const Outcome expected = EditShown(plain, edit, false);
        EXPECT_EQ(ours.text, expected.text);
        EXPECT_EQ(ours.saved, expected.saved);
        EXPECT_EQ(ours.windows1252, expected.windows1252);
        EXPECT_EQ(ours.clipboard, expected.clipboard);
        EXPECT_EQ(ours.selectionStart, expected.selectionStart);
        EXPECT_EQ(ours.selectionEnd, expected.selectionEnd);
        EXPECT_EQ(ours.canUndo, expected.canUndo);
        EXPECT_EQ(ours.modified, expected.modified);
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, colmemo::kSoftBlockLimit) << "blocks stay bounded";
            EXPECT_FALSE(block.length() == 1 && colmemo::ContinuesLine(block))
                << "no empty block after a soft break";
        }
    }
}

}  // namespace
}  // namespace scribolt::testing

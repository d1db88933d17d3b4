// Edits in a line of tens of thousands of characters, made as a user makes them, leave the result
// pane with exactly what a plain QPlainTextEdit holds after the same edits: the text, the bytes
// saved, what Copy puts on the clipboard, the selection, and what Undo takes back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <functional>

#include "ColMemo/ColMemo.h"
#include "ColMemo/LongLineLayouts.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneText.h"

namespace scribolt::testing {
namespace {

// A short line, a line of tags and words longer than a block whose layout is kept, a short line.
QString LongLinePage() {
    QString line;
    for (int i = 0; line.size() < 3 * colmemo::kLongBlockLength; ++i) {
        line += QString("<b>river %1</b> ran high, the mill\tstood idle &#8212; caf\u00e9 ").arg(i);
    }
    return "<html><body>\n" + line + "\n</body></html>";
}

// The caret in the middle of the long line, as a click there puts it.
void CaretInLongLine(QPlainTextEdit& pane, int fromMiddle = 0) {
    const QTextBlock line = pane.document()->findBlockByNumber(1);
    Select(pane, line.position() + line.length() / 2 + fromMiddle, 0);
}

void Keys(QPlainTextEdit& pane, Qt::Key key, int times,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(&pane, key, modifiers);
    }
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
};

// What a user can take out of a pane after the edits.
struct Outcome {
    QString text;
    std::string saved;
    std::string windows1252;
    QString clipboard;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool canUndo = false;
};

Outcome EditShown(QPlainTextEdit& pane, const Edit& edit) {
    QWidget window;
    pane.setParent(&window);
    window.resize(500, 400);
    pane.resize(480, 380);
    window.show();
    pane.setFocus();
    pane.setPlainText(LongLinePage());
    QApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    edit.apply(pane);
    QCoreApplication::processEvents();
    const QTextCursor cursor = pane.textCursor();
    Outcome outcome{PaneText(pane),
                    PaneFileBytes(pane, {TextEncoding::Utf8, false, LineEnd::Lf}),
                    PaneWindows1252Text(pane),
                    QApplication::clipboard()->text(),
                    cursor.selectionStart(),
                    cursor.selectionEnd(),
                    pane.document()->isUndoAvailable()};
    pane.setParent(nullptr);
    return outcome;
}

TEST(LongLineEditTest, ResultPaneEndsAsAPlainEditorGivenTheSameEdits) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        colmemo::TColorMemo memo;
        QPlainTextEdit plain;
        const Outcome ours = EditShown(memo, edit);
        const Outcome expected = EditShown(plain, edit);
        EXPECT_EQ(ours.text, expected.text);
        EXPECT_EQ(ours.saved, expected.saved);
        EXPECT_EQ(ours.windows1252, expected.windows1252);
        EXPECT_EQ(ours.clipboard, expected.clipboard);
        EXPECT_EQ(ours.selectionStart, expected.selectionStart);
        EXPECT_EQ(ours.selectionEnd, expected.selectionEnd);
        EXPECT_EQ(ours.canUndo, expected.canUndo);
    }
}

}  // namespace
}  // namespace scribolt::testing

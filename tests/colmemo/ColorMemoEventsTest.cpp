// SPDX-License-Identifier: GPL-3.0-or-later
// The colour memo's answers to changes, keys and scrolling, rendered offscreen: which paints
// follow (their regions) and what colours they leave on screen.

#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

#include "ShownMemo.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

using namespace memotest;

// The second row starts at 13 with its letters at 16 to 21, and the third row starts at 27. The
// tests below use positions counted from this text.
const QString kThreeRows = "<p>first</p>\n<p>second</p>\n<p>third</p>";

// Equal arguments give a bare caret. A position before the anchor gives a backward selection, with
// the caret at its start.
void PlaceCaret(QPlainTextEdit& edit, int anchor, int position) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

// Whether the paints since the recorder started covered the whole view; false also when
// nothing was painted.
bool RepaintedTheView(const PaintRecorder& recorder, const QWidget& viewport) {
    // One paint has to cover the view by itself. Two paints of half the view each do not add up to
    // a whole one.
    const QRegion view(viewport.rect());
    return std::any_of(recorder.regions.begin(), recorder.regions.end(),
                       [&](const QRegion& region) { return view.subtracted(region).isEmpty(); });
}

// Tags on the rows the change did not touch keep their colour, so the paint that followed
// coloured every row it repainted.
void ExpectFirstAndLastTagsRed(Memo& memo) {
    // The last block's position is looked up after the change, because typing moves it: one letter
    // in the middle row shifts it from 27 to 28. Both rows must start with a three-character tag.
    const QImage pixels = memo.Pixels();
    EXPECT_EQ(InkOf(pixels, memo.Box(0, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo.Box(memo.edit->document()->lastBlock().position(), 3)), Ink::Red);
}

struct ChangeCase {
    std::string name;
    // Passed to SetRedrawAlways before the change, so that the same typed letter can be tried with
    // and without it.
    bool redrawAlways;
    std::function<void(TColorMemo&)> change;
    // Whether a single paint is expected to cover the whole viewport.
    bool wholeView;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class ChangeRepaintTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeRepaintTest, OneTypedLetterRepaintsItsRowAnyOtherChangeTheView) {
    const ChangeCase& c = GetParam();
    auto memo = ResultPane(kThreeRows);
    TColorMemo& edit = *memo->edit;
    edit.SetRedrawAlways(c.redrawAlways);
    PlaceCaret(edit, 17, 17);  // in "second"
    // Settling before the recorder is installed keeps the paints of the setup out of the record.
    memo->Settle();
    PaintRecorder recorder;
    edit.viewport()->installEventFilter(&recorder);

    c.change(edit);
    memo->Settle();
    // A row that expects no full repaint would also pass if nothing were painted at all, so at
    // least one paint is required first.
    ASSERT_FALSE(recorder.regions.empty());
    EXPECT_EQ(RepaintedTheView(recorder, *edit.viewport()), c.wholeView);
    ExpectFirstAndLastTagsRed(*memo);
}

void Type(TColorMemo& edit, Qt::Key key) {
    QTest::keyClick(&edit, key);
}

// The narrow repaint belongs to one inserted character. Backspace also changes a single character
// and "xy" stays within one row, yet both are expected to repaint the view.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeRepaintTest,
    ::testing::Values(
        ChangeCase{"TypedLetter", false, [](TColorMemo& e) { Type(e, Qt::Key_X); }, false},
        ChangeCase{"TypedLetterWithRedrawAlways", true, [](TColorMemo& e) { Type(e, Qt::Key_X); },
                   true},
        ChangeCase{"Enter", false, [](TColorMemo& e) { Type(e, Qt::Key_Return); }, true},
        ChangeCase{"Backspace", false, [](TColorMemo& e) { Type(e, Qt::Key_Backspace); }, true},
        ChangeCase{"TwoCharactersAtOnce", false, [](TColorMemo& e) { e.insertPlainText("xy"); },
                   true}),
    scribolt::testing::RowName{});

// A navigation key over a selection starts from the selection's end: the memo lands where a
// plain editor lands from a caret at that end. With Shift, Ctrl or Alt held the key acts on the
// selection as it does in a plain editor.
struct NavigationCase {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool backwards;  // the selection was made from its end towards its start
    // True when the key first drops the selection. It selects the starting point of the plain
    // editor and whether a full repaint is checked.
    bool collapses;
};

// Parameter rows print as their names in test listings.
void PrintTo(const NavigationCase& row, std::ostream* out) {
    *out << row.name;
}

class NavigationKeyTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationKeyTest, ASelectionCollapsesToItsEndBeforeAnUnmodifiedNavigationKey) {
    const NavigationCase& c = GetParam();
    const QString text = "abcdef ghijkl\nmnopqr stuvwx\nyzabcd efghij";
    // The middle row starts at 14, after 13 characters and a line break. From the selection's end
    // at 19, Left should land on 18, Right on 20, Home on 14 and End on 27.
    const int selStart = 16, selEnd = 19;  // "opq" in the middle row
    auto memo = ResultPane(text);
    TColorMemo& edit = *memo->edit;
    Shown<QPlainTextEdit> plain(text);
    const int anchor = c.backwards ? selEnd : selStart;
    const int caret = c.backwards ? selStart : selEnd;
    PlaceCaret(edit, anchor, caret);
    // For a collapsing key the plain editor starts with a bare caret at 19, even when the memo's
    // own caret is at 16 in a backward selection. Otherwise both editors start from the same
    // selection.
    c.collapses ? PlaceCaret(*plain.edit, selEnd, selEnd) : PlaceCaret(*plain.edit, anchor, caret);
    memo->Settle();
    PaintRecorder recorder;
    edit.viewport()->installEventFilter(&recorder);

    QTest::keyClick(&edit, c.key, c.modifiers);
    QTest::keyClick(plain.edit, c.key, c.modifiers);
    memo->Settle();
    const QTextCursor landed = edit.textCursor();
    const QTextCursor expected = plain.edit->textCursor();
    // Comparing the anchor as well as the position shows whether a selection is left. After a
    // collapsing key both values must be equal, while Shift+Right should keep the anchor at 16 and
    // move the caret to 20.
    EXPECT_EQ(landed.anchor(), expected.anchor());
    EXPECT_EQ(landed.position(), expected.position());
    if (c.collapses) {
        EXPECT_TRUE(RepaintedTheView(recorder, *edit.viewport()));
    }
}

// The keypad modifier only tells where the key sits on the keyboard, so that row is expected to
// collapse like a plain Left. Shift and Ctrl rows keep the selection as the starting point.
INSTANTIATE_TEST_SUITE_P(
    Table, NavigationKeyTest,
    ::testing::Values(
        NavigationCase{"LeftMovesOneBeforeTheEnd", Qt::Key_Left, Qt::NoModifier, false, true},
        NavigationCase{"RightMovesOnePastTheEnd", Qt::Key_Right, Qt::NoModifier, false, true},
        NavigationCase{"HomeGoesToTheStartOfTheEndsRow", Qt::Key_Home, Qt::NoModifier, false, true},
        NavigationCase{"EndGoesToTheEndOfItsRow", Qt::Key_End, Qt::NoModifier, false, true},
        NavigationCase{"UpLeavesFromTheEnd", Qt::Key_Up, Qt::NoModifier, false, true},
        NavigationCase{"DownLeavesFromTheEnd", Qt::Key_Down, Qt::NoModifier, false, true},
        NavigationCase{"PageUp", Qt::Key_PageUp, Qt::NoModifier, false, true},
        NavigationCase{"PageDown", Qt::Key_PageDown, Qt::NoModifier, false, true},
        NavigationCase{"ABackwardSelectionCollapsesToItsEndToo", Qt::Key_Left, Qt::NoModifier, true,
                       true},
        NavigationCase{"KeypadLeftIsAnUnmodifiedLeft", Qt::Key_Left, Qt::KeypadModifier, false,
                       true},
        NavigationCase{"ShiftRightExtendsTheSelection", Qt::Key_Right, Qt::ShiftModifier, false,
                       false},
        NavigationCase{"ShiftLeftShrinksABackwardSelectionFromItsCaret", Qt::Key_Left,
                       Qt::ShiftModifier, true, false},
        NavigationCase{"CtrlRightActsOnTheSelection", Qt::Key_Right, Qt::ControlModifier, false,
                       false}),
    scribolt::testing::RowName{});

// The selection "bcd" lies inside the tag, and End takes the caret out to the end of the row. The
// box covers all eight characters of the tag, including those that were highlighted.
TEST(NavigationKeyTest, ATagLeftBySelectionAndCaretIsRedAgain) {
    auto memo = ResultPane("<abcdef> and more");
    TColorMemo& edit = *memo->edit;
    PlaceCaret(edit, 2, 5);
    memo->Settle();
    QTest::keyClick(&edit, Qt::Key_End);
    memo->Settle();
    EXPECT_EQ(InkOf(memo->Pixels(), memo->Box(0, 8)), Ink::Red);
}

struct ReleaseCase {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers heldBefore;
    // False means no paint covered the view. Such a row passes with a partial paint and also with
    // none.
    bool repaints;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ReleaseCase& row, std::ostream* out) {
    *out << row.name;
}

class KeyReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(KeyReleaseTest, ReleasingShiftAloneRepaintsTheView) {
    const ReleaseCase& c = GetParam();
    auto memo = ResultPane(kThreeRows);
    TColorMemo& edit = *memo->edit;
    PlaceCaret(edit, 2, 2);
    // Shift+Right from position 2 selects the ">" of the first tag. This click sends its own press
    // and release, and the Settle below handles their paints before recording starts.
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    memo->Settle();
    PaintRecorder recorder;
    edit.viewport()->installEventFilter(&recorder);

    // A release reports the modifiers held before it, the released key's own included, as the
    // window system does.
    QKeyEvent release(QEvent::KeyRelease, c.key, c.heldBefore);
    // The event is built by hand because a release on its own is needed. sendEvent delivers it
    // before returning, so Settle has just the resulting paints left to handle.
    QApplication::sendEvent(&edit, &release);
    memo->Settle();
    EXPECT_EQ(RepaintedTheView(recorder, *edit.viewport()), c.repaints);
    EXPECT_EQ(edit.textCursor().selectedText(), ">") << "a release leaves the selection alone";
}

// Only a release of Shift with no other modifier held repaints the view. With Ctrl held too, or
// when another key is released, no full repaint is expected.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyReleaseTest,
    ::testing::Values(ReleaseCase{"ShiftAlone", Qt::Key_Shift, Qt::ShiftModifier, true},
                      ReleaseCase{"ShiftWhileCtrlIsHeld", Qt::Key_Shift,
                                  Qt::ShiftModifier | Qt::ControlModifier, false},
                      ReleaseCase{"ArrowWhileShiftIsHeld", Qt::Key_Right, Qt::ShiftModifier, false},
                      ReleaseCase{"Ctrl", Qt::Key_Control, Qt::ControlModifier, false}),
    scribolt::testing::RowName{});

// There are 40 rows to overflow the view downwards, with a tag at both ends of each. The final
// line break leaves an empty last block, which the check below has to skip.
QString LongRows() {
    QString text;
    for (int row = 0; row < 40; ++row) {
        text += QString(
                    "<p>row %1</p> plain words long enough to reach past the right edge of "
                    "the view <b>end</b>\n")
                    .arg(row);
    }
    return text;
}

// Every tag on a row wholly inside the view is red, also on the rows a scroll brought in.
void ExpectVisibleTagsRed(Memo& memo) {
    const QImage pixels = memo.Pixels();
    const QRect view = memo.edit->viewport()->rect();
    int checked = 0;
    for (QTextBlock block = memo.edit->document()->begin(); block.isValid(); block = block.next()) {
        const int boldTag = static_cast<int>(block.text().indexOf("<b>"));
        for (const int at : {0, boldTag}) {
            if (boldTag < 0) {
                break;  // the empty row after the last break
            }
            const QRect box = memo.Box(block.position() + at, 3);
            // Tags cut off by an edge are skipped, as their box would reach outside the view.
            // After a scroll to the right, row starts have a negative left and the bold tags
            // remain to be checked. One spare pixel is required below the box.
            const bool inside = box.left() >= 0 && box.right() < view.width() && box.top() >= 0 &&
                                box.top() + box.height() + 1 < view.height();
            if (inside) {
                ++checked;
                EXPECT_EQ(InkOf(pixels, box), Ink::Red) << "row " << block.blockNumber();
            }
        }
    }
    // Without this count the check would pass when the loop skipped every tag.
    EXPECT_GT(checked, 0) << "some tag is in view";
}

struct ScrollCase {
    std::string name;
    // Wrapped text fits the view's width and leaves nothing to scroll sideways, so the horizontal
    // case turns wrapping off.
    bool wrap;
    std::function<void(TColorMemo&)> scroll;
    bool vertical;
    bool horizontal;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ScrollCase& row, std::ostream* out) {
    *out << row.name;
}

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, AScrollFiresItsEventAndColoursTheRowsItBringsIntoView) {
    const ScrollCase& c = GetParam();
    auto memo = ResultPane(QString());
    TColorMemo& edit = *memo->edit;
    if (!c.wrap) {
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    edit.setPlainText(LongRows());
    memo->Settle();
    bool vertical = false, horizontal = false;
    // The handlers are attached after the text has settled, so scroll bar changes during layout
    // are not counted. A flag becomes true only when the sender is this very memo.
    edit.OnVScroll = [&](TColorMemo& sender) { vertical = &sender == &edit; };
    edit.OnHScroll = [&](TColorMemo& sender) { horizontal = &sender == &edit; };

    c.scroll(edit);
    memo->Settle();
    // Both flags are compared in each case, so a vertical scroll that also fired the horizontal
    // event would fail.
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_EQ(horizontal, c.horizontal);
    ExpectVisibleTagsRed(*memo);
}

// A delta of -120 is one notch towards the user, which scrolls down. The event goes to the
// viewport, where a real wheel event arrives.
void TurnWheelDown(TColorMemo& edit) {
    const QPointF at = edit.viewport()->rect().center();
    QWheelEvent wheel(at, edit.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit.viewport(), &wheel);
}

// The vertical bar of a plain text edit counts lines and the horizontal one pixels, so 1 and 10
// are lines and 200 is pixels. setValue clamps to the bar's range, so a bar without room to move
// would fire nothing.
void MoveBar(QScrollBar* bar, int by) {
    bar->setValue(bar->value() + by);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollTest,
    ::testing::Values(
        ScrollCase{"ScrollBarDownARow", true,
                   [](TColorMemo& e) { MoveBar(e.verticalScrollBar(), 1); }, true, false},
        ScrollCase{"ScrollBarDownAPage", true,
                   [](TColorMemo& e) { MoveBar(e.verticalScrollBar(), 10); }, true, false},
        ScrollCase{"WheelDown", true, TurnWheelDown, true, false},
        ScrollCase{"ScrollBarRight", false,
                   [](TColorMemo& e) { MoveBar(e.horizontalScrollBar(), 200); }, false, true}),
    scribolt::testing::RowName{});

}  // namespace
}  // namespace colmemo

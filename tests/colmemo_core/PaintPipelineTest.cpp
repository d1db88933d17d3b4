// SPDX-License-Identifier: GPL-3.0-or-later
// The paint pipeline on a fixed grid: which pieces are drawn where, in which colours.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "ColMemo/core/KeyPainter.h"
#include "FakeEditView.h"
#include "PageLikeRules.h"
#include "tests/support/RowName.h"

namespace colmemo {

// GoogleTest looks for a function of this name when an expectation fails, so a mismatch in
// ElementsAre lists position, text and colours instead of raw bytes.
inline void PrintTo(const DrawnText& d, std::ostream* os) {
    *os << "{(" << d.At.X << "," << d.At.Y << ") @" << d.Pos << " \"" << d.Text << "\" font "
        << d.Font << " brush " << d.Brush << (d.Underline ? " underlined" : "") << "}";
}

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlack = 0;
// The look that a paint gets unless a test passes its own. Tests that need another look change a
// copy, so a test that says nothing about tabs runs with WantTabs off.
constexpr MemoLook kLook{.Showing = true, .WantTabs = false, .Color = kWhite, .FontColor = kBlack};

// A piece drawn plainly in a colour on the memo's background.
DrawnText Piece(std::int32_t Column, std::int32_t Row, std::int32_t Pos, std::string Text,
                TColor Font) {
    // Column and Row count from the top left corner of the view, while Pos is the offset in the
    // whole text with CR LF counted. In "<a>\r\nxx<b>" the second tag is at column 2 of row 1, but
    // its Pos is 3 + 2 + 2 = 7.
    return {{Column * kColumnWidth, Row * kRowHeight}, Pos, std::move(Text), Font, kWhite, false};
}

// Returns the new rule so that a caller can set one more property on it, as the tests of
// KeyMaxHeight do.
TColorRule& AddBeginEnd(KeyPainter& Painter, const std::string& Keys, TColor Color,
                        std::uint8_t ZOrder = 0) {
    TColorRule& rule = Painter.ColorRules().Add();
    rule.DefKeyColor = Color;
    rule.ZOrder = ZOrder;
    rule.KeyBegEndLst().push_back(Keys);
    return rule;
}

struct Paint {
    KeyPainter Painter;
    RecordingCanvas Canvas;

    // Clears the recorded pieces first, so an expectation after a second Run sees that paint
    // alone. The painter itself is kept, with its rules, settings and buffers. The result is what
    // PaintKeys returns.
    bool Run(FakeEditView& View, MemoLook Look = kLook, bool CaretLineOnly = false) {
        Canvas.Drawn.clear();
        return Painter.PaintKeys(View, Canvas, Look, CaretLineOnly);
    }
};

TEST(PaintPreconditionsTest, NothingIsDrawnWithoutSomethingToColourOrWhileNotShowing) {
    FakeEditView view("<a> <b>", 40, 160);
    Paint bare;
    // No rule has been added and no hot spot switched on, so there is nothing to colour: the paint
    // reports false and does not even reset the canvas font.
    EXPECT_FALSE(bare.Run(view));
    EXPECT_EQ(bare.Canvas.FontResets, 0) << "the canvas is left alone";

    Paint hidden;
    AddPageLikeRules(hidden.Painter.ColorRules());
    MemoLook notShowing = kLook;
    notShowing.Showing = false;
    EXPECT_FALSE(hidden.Run(view, notShowing));
    EXPECT_THAT(hidden.Canvas.Drawn, IsEmpty());

    FakeEditView empty("", 40, 160);
    // An empty text still counts as a paint that took place: the result is true although no piece
    // is drawn. So false means that the painter declined, not that nothing matched.
    EXPECT_TRUE(hidden.Run(empty));
    EXPECT_THAT(hidden.Canvas.Drawn, IsEmpty());
}

TEST(PaintStretchTest, ColoursTheLastRowOfAMemoTallerThanItsText) {
    Paint paint;
    AddPageLikeRules(paint.Painter.ColorRules());
    FakeEditView view("<a>\r\nxx<b>", 40, 160);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 0, "<a>", clRed), Piece(2, 1, 7, "<b>", clRed)));
}

TEST(PaintStretchTest, LeavesAPartlyVisibleBottomRowUncolouredUntilScrolledIntoView) {
    Paint paint;
    AddPageLikeRules(paint.Painter.ColorRules());
    // Two and a half rows high, so the third row is cut through the middle and "<c>" is left out
    // of the first paint.
    FakeEditView view("<a>\r\n<b>\r\n<c>", 40, 2 * kRowHeight + kRowHeight / 2);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 0, "<a>", clRed), Piece(0, 1, 5, "<b>", clRed)));

    view.FirstVisible = 1;
    // After scrolling by one row the pieces move up, but their Pos does not change: "<b>" is still
    // at offset 5 and is now drawn on row 0 of the view.
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 5, "<b>", clRed), Piece(0, 1, 10, "<c>", clRed)));
}

// Two rules over "<Quorvel>": tags red, the name navy.
struct OverlapCase {
    std::string name;
    std::uint8_t tagZOrder;
    std::uint8_t nameZOrder;
    bool nameRuleFirst;
    std::vector<DrawnText> drawn;
};

// Parameter rows print as their names in test listings.
void PrintTo(const OverlapCase& row, std::ostream* out) {
    *out << row.name;
}

class OverlapTest : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, TheHigherZOrderWinsAndAmongEqualsTheLaterRule) {
    const OverlapCase& c = GetParam();
    Paint paint;
    // The order of adding matters for the cases with equal ZOrder, where the rule added second
    // takes the characters that both rules cover.
    if (c.nameRuleFirst) {
        AddBeginEnd(paint.Painter, "Quo;rvel", clNavy, c.nameZOrder);
        AddBeginEnd(paint.Painter, "<;>", clRed, c.tagZOrder);
    } else {
        AddBeginEnd(paint.Painter, "<;>", clRed, c.tagZOrder);
        AddBeginEnd(paint.Painter, "Quo;rvel", clNavy, c.nameZOrder);
    }
    FakeEditView view("<Quorvel>", 40, 160);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn, testing::ElementsAreArray(c.drawn));
}

// The tag covers the whole text and the name offsets 1 to 7. Where the name wins, the tag is cut
// in two, and its rest begins at offset 1 + 7 = 8.
const std::vector<DrawnText> kNameInTag = {
    Piece(0, 0, 0, "<", clRed), Piece(1, 0, 1, "Quorvel", clNavy), Piece(8, 0, 8, ">", clRed)};
// Where the tag wins, it covers the name completely, so one unbroken piece is left.
const std::vector<DrawnText> kWholeTag = {Piece(0, 0, 0, "<Quorvel>", clRed)};

// In the two cases with unequal ZOrder the winner is added first, so coming later cannot be what
// makes it win. The two equal cases differ only in the order of adding, and the winner changes
// with it.
INSTANTIATE_TEST_SUITE_P(Table, OverlapTest,
                         testing::Values(OverlapCase{"HigherNameWins", 0, 1, true, kNameInTag},
                                         OverlapCase{"HigherTagWins", 1, 0, false, kWholeTag},
                                         OverlapCase{"EqualLaterNameWins", 0, 0, false, kNameInTag},
                                         OverlapCase{"EqualLaterTagWins", 0, 0, true, kWholeTag}),
                         scribolt::testing::RowName{});

TEST(PaintRangesTest, ARuleBeatsTheCaretLineRangeEvenAtZOrderZero) {
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed);
    // This makes the caret's row get a range of its own in the memo's font colour, which is where
    // the black pieces "ab " and " d" come from. The rule has ZOrder 0 and still takes "<c>" out
    // of that range.
    paint.Painter.RedrawAlways = true;
    FakeEditView view("ab <c> d", 40, 160);
    view.Select(7, 0);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 0, "ab ", kBlack), Piece(3, 0, 3, "<c>", clRed),
                            Piece(6, 0, 6, " d", kBlack)));
}

TEST(PaintRangesTest, SelectedCharactersAreLeftToTheEditControl) {
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed);
    FakeEditView view("<abcdef>", 40, 160);
    // Selects two characters from offset 3, the "cd". The tag's range is split around them and
    // resumes at offset 5.
    view.Select(3, 2);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 0, "<ab", clRed), Piece(5, 0, 5, "ef>", clRed)));
}

TEST(PaintRangesTest, TabsSplitRangesOnlyWhenTheMemoWantsTabs) {
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed);
    FakeEditView view("<a\tb>", 40, 160);
    MemoLook wantTabs = kLook;
    // With tabs wanted, the tab at offset 2 belongs to no piece: the range stops before it and
    // resumes at offset 3.
    wantTabs.WantTabs = true;
    paint.Run(view, wantTabs);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(0, 0, 0, "<a", clRed), Piece(3, 0, 3, "b>", clRed)));
    // The default look does not want tabs, so the same range is now drawn whole, with the tab
    // inside the piece.
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn, ElementsAre(Piece(0, 0, 0, "<a\tb>", clRed)));
}

TEST(PaintRangesTest, TouchingKeywordsReachOnDrawKeyAsOneCall) {
    Paint paint;
    TColorRule& words = paint.Painter.ColorRules().Add();
    words.KeyDrawingType = dtKeyShow;
    words.PartWord = true;
    // In "x ABCD y" the two keywords touch: AB takes offsets 2 and 3, CD takes 4 and 5. Both are
    // navy, and the handler gets them as one key.
    words.SetKeywords({"AB;navy", "CD;navy"});
    struct Call {
        std::string key;
        TRect rect;
        TColor kColor;
        TColor canvasFont;
    };
    std::vector<Call> calls;
    paint.Painter.OnDrawKey = [&](KeyCanvas& canvas, std::string_view key, TRect rect,
                                  TColor kColor) {
        // The key arrives as a view that does not own its characters, so it is copied to outlive
        // the call. The canvas font is read here because it is the colour set at the time of the
        // call that is tested.
        calls.push_back({std::string(key), rect, kColor, canvas.FontColor()});
    };
    FakeEditView view("x ABCD y", 40, 160);
    paint.Run(view);
    // Stops the test if the count is wrong, because the lines below read calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, "ABCD");
    // The run begins at column 2, and columns are 8 wide, hence 16. Its width is that of four
    // characters.
    EXPECT_EQ(calls[0].rect, (TRect{16, 0, 16 + 4 * kColumnWidth, kRowHeight}));
    // The two colours differ on purpose: the argument carries the memo's black, while the canvas
    // is already set to the navy of the run.
    EXPECT_EQ(calls[0].kColor, kBlack) << "the memo's font colour, not the run's";
    EXPECT_EQ(calls[0].canvasFont, clNavy);
    EXPECT_THAT(paint.Canvas.Drawn, IsEmpty()) << "the handler draws in place of the memo";
}

// A handler draws text of its own choosing where it likes; the canvas takes both as given.
TEST(PaintRangesTest, AHandlersTextOutDrawsItsOwnTextAtItsOwnPoint) {
    Paint paint;
    TColorRule& words = paint.Painter.ColorRules().Add();
    words.KeyDrawingType = dtKeyShow;
    words.PartWord = true;
    words.SetKeywords({"AB;navy"});
    paint.Painter.OnDrawKey = [](KeyCanvas& canvas, std::string_view, TRect rect, TColor) {
        canvas.TextOut({rect.Left, rect.Top}, "end");
        canvas.TextOut({rect.Right, rect.Bottom}, "!");
    };
    FakeEditView view("x AB y", 40, 160);
    paint.Run(view);
    // "AB" occupies columns 2 and 3, so its rectangle runs from x 16 to 32. The handler's pieces
    // are recorded with Pos -1 rather than an offset in the text, and they take the run's navy
    // because the handler sets no colour itself.
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(DrawnText{{16, 0}, -1, "end", clNavy, kWhite, false},
                            DrawnText{{32, kRowHeight}, -1, "!", clNavy, kWhite, false}));
}

TEST(PaintRangesTest, AOneRowRangeEndingInCrLfIsDrawnWithoutIt) {
    Paint paint;
    paint.Painter.SetColorLimMax(1);
    // This rule has no keys of its own, so the one range painted is the one that the OnDraw
    // handler below hands over.
    TColorRule& handed = paint.Painter.ColorRules().Add();
    handed.KeyDrawingType = dtEventDraw;
    paint.Painter.SetOnDraw(
        [](TColorRule&, const char*, std::span<TKeyDescr> a, std::int32_t& count) {
            // In the text "abc" takes offsets 1 to 3, CR is at 4 and LF at 5. The range ends
            // beyond the letters, yet only "abc" may reach the canvas.
            a[0] = {1, 5, clRed, 0, false};
            count = 1;
        });
    FakeEditView view("xabc\r\ndef", 40, 160);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn, ElementsAre(Piece(1, 0, 1, "abc", clRed)));
}

TEST(PaintRangesTest, ARangeOverTwoWrappedRowsIsDrawnOnEachRow) {
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed);
    // At ten columns the first row holds "xx<abcdefg" and the second begins at offset 10. A wrap
    // takes up no characters, unlike a CR LF, so the offsets of the two pieces follow on directly.
    FakeEditView view("xx<abcdefghijkl> z", 10, 160);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn,
                ElementsAre(Piece(2, 0, 2, "<abcdefg", clRed), Piece(0, 1, 10, "hijkl>", clRed)));
}

// A tag wrapped over rows "<abc" "defg" "hij>" "klmn" at four columns, scrolled down.
struct ScanStartCase {
    std::string name;
    std::int32_t keyMaxHeight;
    std::int32_t firstVisible;
    std::vector<std::string> visibleRowsDrawn;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ScanStartCase& row, std::ostream* out) {
    *out << row.name;
}

class ScanStartTest : public testing::TestWithParam<ScanStartCase> {};

TEST_P(ScanStartTest, RangesFromRowsAboveTheViewShowOnlyAsFarAsRuleZeroReaches) {
    const ScanStartCase& c = GetParam();
    Paint paint;
    // The rule is the only one, hence rule zero, whose reach decides how far above the view a
    // range may begin.
    AddBeginEnd(paint.Painter, "<;>", clRed).KeyMaxHeight = c.keyMaxHeight;
    FakeEditView view("<abcdefghij>klmn", 4, 160);
    view.FirstVisible = c.firstVisible;
    paint.Run(view);
    std::vector<std::string> visible;
    for (const DrawnText& drawn : paint.Canvas.Drawn) {
        // A piece on a row above the view has a negative y. Such pieces are passed over, so that a
        // case states only what the user would see.
        if (drawn.At.Y >= 0) {
            visible.push_back(drawn.Text);
        }
    }
    EXPECT_EQ(visible, c.visibleRowsDrawn);
}

// The tag begins on row 0 in each case. With a reach of 3 and row 1 at the top, its rows "defg"
// and "hij>" are coloured. With row 2 at the top, the same reach leaves "hij>" uncoloured. With a
// reach of 1, a tag that begins even one row above is not found.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanStartTest,
    testing::Values(ScanStartCase{"ReachThreeBeginsOneRowAbove", 3, 1, {"defg", "hij>"}},
                    ScanStartCase{"ReachThreeBeginsTwoRowsAboveStopsAtItsSecondRow", 3, 2, {}},
                    ScanStartCase{"ReachOneFindsNothingAbove", 1, 1, {}}),
    scribolt::testing::RowName{});

struct HotSpotMarkCase {
    std::string name;
    std::string text;
    std::vector<DrawnText> drawn;
};

// Parameter rows print as their names in test listings.
void PrintTo(const HotSpotMarkCase& row, std::ostream* out) {
    *out << row.name;
}

class HotSpotMarkTest : public testing::TestWithParam<HotSpotMarkCase> {};

TEST_P(HotSpotMarkTest, MarkersVanishInTheirColourAndTheTextShowsAsALink) {
    const HotSpotMarkCase& c = GetParam();
    Paint paint;
    // No rule is added in this test: an active hot spot is enough for the painter to have
    // something to draw.
    paint.Painter.HotSpot().Active = true;
    // The same colour as the background, so the markers are drawn but cannot be seen.
    paint.Painter.HotSpot().MarkerColor = kWhite;
    FakeEditView view(c.text, 40, 160);
    paint.Run(view);
    EXPECT_THAT(paint.Canvas.Drawn, testing::ElementsAreArray(c.drawn));
}

// Column serves both as the place on the row and as the offset in the text, which holds only for a
// text on row 0 without wraps.
DrawnText Marker(std::int32_t Column, std::string Text) {
    return {{Column * kColumnWidth, 0}, Column, std::move(Text), kWhite, kWhite, false};
}
DrawnText Link(std::int32_t Column, std::string Text) {
    return {{Column * kColumnWidth, 0}, Column, std::move(Text), clBlue, kWhite, true};
}

// In the second case the last marker, at offset 4, has no end after it, so neither it nor "open"
// gives a piece. Its literal is split because "a" is a hexadecimal digit and would be read as part
// of the escape before it. In the third case the two markers share a colour and come out as one
// piece, with no empty link between them.
INSTANTIATE_TEST_SUITE_P(
    Table, HotSpotMarkTest,
    testing::Values(HotSpotMarkCase{"Complete",
                                    "see \x1Eindex\x1F now",
                                    {Marker(4, "\x1E"), Link(5, "index"), Marker(10, "\x1F")}},
                    HotSpotMarkCase{"BeginWithoutEndStaysVisible",
                                    "\x1E"
                                    "a\x1F \x1E"
                                    "open",
                                    {Marker(0, "\x1E"), Link(1, "a"), Marker(2, "\x1F")}},
                    HotSpotMarkCase{
                        "TouchingMarkersHaveNoText", "\x1E\x1F", {Marker(0, "\x1E\x1F")}}),
    scribolt::testing::RowName{});

TEST(PaintCaretLineTest, CaretLineOnlyPaintsTheCaretsRow) {
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed);
    FakeEditView view("<a>\r\n<b>\r\n<c>", 40, 160);
    // Offset 6 lies inside "<b>", which begins at 5, so the caret is on the second row.
    view.Select(6, 0);
    paint.Run(view, kLook, true);
    EXPECT_THAT(paint.Canvas.Drawn, ElementsAre(Piece(0, 1, 5, "<b>", clRed)));
}

// The decision that a paint costs what the rows shown cost: a selection or caret far from the
// view, in a long text, widens neither the copy nor the merge.
TEST(PaintCostTest, BuffersFollowTheRowsShownNotTheDocument) {
    std::string text;
    for (int row = 0; row < 20000; ++row) {
        // Each row is 19 characters and CR LF, 21 in all, which makes a text of 420000 characters.
        text += "<p>line of text</p>\r\n";
    }
    Paint paint;
    AddPageLikeRules(paint.Painter.ColorRules());
    paint.Painter.RedrawAlways = true;
    FakeEditView view(text, 80, 10 * kRowHeight);
    view.FirstVisible = 10000;
    // The selection covers the whole text, from far above the view to far below it.
    view.Select(0, static_cast<std::int32_t>(text.size()));
    paint.Run(view);
    EXPECT_EQ(paint.Painter.TextBufSize(), 2048);
    // Ten rows of 21 characters and one more: the bound depends on the height of the view, not on
    // the length of the selection.
    EXPECT_LE(paint.Painter.CellBufSize(), 10 * 21 + 1);
    EXPECT_THAT(paint.Canvas.Drawn, IsEmpty()) << "everything shown is selected";

    // Now nothing is selected and the caret is on the last row of text, thousands of rows below
    // the view.
    view.Select(static_cast<std::int32_t>(text.size()) - 2, 0);
    paint.Run(view);
    // An opening and a closing tag on each of nine rows. RedrawAlways adds no plain pieces, since
    // the caret's row is not among those shown.
    EXPECT_EQ(paint.Canvas.Drawn.size(), 2u * 9);
}

// A reach of 0 or less scans from the caret's row itself, wherever that row is: the copy holds
// that row (and the character before it), never the text above or below.
struct NoReachCase {
    std::string name;
    std::int32_t keyMaxHeight;
    std::int32_t caretRow;
};

class NoReachTest : public testing::TestWithParam<NoReachCase> {};

TEST_P(NoReachTest, ACaretRowPaintCopiesOnlyThatRow) {
    const NoReachCase& c = GetParam();
    constexpr std::int32_t kRows = 2000;
    constexpr std::int32_t kRowLength = 10;  // "<p>row</p>" and its CR LF
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        // The last row gets no CR LF, which would add an empty row after it. So row 1999 is the
        // last one, as the cases name it.
        text += row + 1 < kRows ? "<p>row</p>\r\n" : "<p>row</p>";
    }
    Paint paint;
    AddBeginEnd(paint.Painter, "<;>", clRed).KeyMaxHeight = c.keyMaxHeight;
    FakeEditView view(text, 80, 10 * kRowHeight);
    // Puts the caret's row at row 5 of the view, where the pieces below are expected.
    view.FirstVisible = c.caretRow - 5;
    // A row's start counts the CR LF of the rows before it: row 1000 begins at 1000 * 12 = 12000.
    const std::int32_t rowStart = c.caretRow * (kRowLength + 2);
    view.Select(rowStart + 4, 0);
    // Starts the count afresh, so that the limit below measures this paint alone.
    view.Copied = 0;
    paint.Run(view, kLook, true);
    EXPECT_LE(view.Copied, kRowLength + 1);
    EXPECT_THAT(paint.Canvas.Drawn, ElementsAre(Piece(0, 5, rowStart, "<p>", clRed),
                                                Piece(6, 5, rowStart + 6, "</p>", clRed)));
}

INSTANTIATE_TEST_SUITE_P(Table, NoReachTest,
                         testing::Values(NoReachCase{"ZeroOnTheLastRow", 0, 1999},
                                         NoReachCase{"NegativeOnTheLastRow", -7, 1999},
                                         NoReachCase{"ZeroInTheMiddle", 0, 1000},
                                         NoReachCase{"NegativeInTheMiddle", -7, 1000}),
                         scribolt::testing::RowName{});

TEST(PaintCostTest, TheTextBufferGrowsWithSlackForALongStretch) {
    Paint paint;
    AddPageLikeRules(paint.Painter.ColorRules());
    FakeEditView view(std::string(3000, 'x') + "<a>", 10000, 160);
    paint.Run(view);
    // The text is 3000 + 3 characters on one row, more than the 2048 that sufficed for short rows.
    // The buffer grows to the length needed plus 1024, that is 4027.
    EXPECT_EQ(paint.Painter.TextBufSize(), 3003 + 1024);
    EXPECT_THAT(paint.Canvas.Drawn, ElementsAre(Piece(3000, 0, 3000, "<a>", clRed)));
}

// What one change repaints, after a first change that set the text's shape.
struct ChangeCase {
    std::string name;
    std::string before;
    std::string after;
    bool redrawAlways;
    bool caretLineOnly;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class ChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTest, OneTypedCharacterOnTheSameRowsRepaintsTheCaretsRowOnly) {
    const ChangeCase& c = GetParam();
    KeyPainter painter;
    // This first call only gives the painter a text to compare the next one with, so its result is
    // not looked at.
    painter.CaretLineOnlyAfterChange(FakeEditView(c.before, 40, 160));
    // Set only after the first call, because a change made under RedrawAlways is not remembered,
    // and the second call would then have nothing to compare with.
    painter.RedrawAlways = c.redrawAlways;
    EXPECT_EQ(painter.CaretLineOnlyAfterChange(FakeEditView(c.after, 40, 160)), c.caretLineOnly);
}

// Only one character more on an unchanged number of rows allows the short repaint. "TypedLetter"
// goes from 6 to 7 characters on two rows; Enter adds two characters and a row. The last case adds
// a single character, but at 40 columns the 41st wraps to a second row, so the whole view must be
// painted.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeTest,
    testing::Values(ChangeCase{"TypedLetter", "ab\r\ncd", "ab\r\ncxd", false, true},
                    ChangeCase{"TypedLetterWithRedrawAlways", "ab\r\ncd", "ab\r\ncxd", true, false},
                    ChangeCase{"Enter", "ab\r\ncd", "ab\r\nc\r\nd", false, false},
                    ChangeCase{"TwoCharacters", "ab\r\ncd", "ab\r\ncxyd", false, false},
                    ChangeCase{"Backspace", "ab\r\ncd", "ab\r\nd", false, false},
                    ChangeCase{"LetterThatWrapsTheRow", std::string(40, 'a'), std::string(41, 'a'),
                               false, false}),
    scribolt::testing::RowName{});

TEST(ChangeShapeTest, RedrawAlwaysLeavesTheShapeOfTheLastChangeBeforeIt) {
    KeyPainter painter;
    painter.CaretLineOnlyAfterChange(FakeEditView("ab", 40, 160));
    painter.RedrawAlways = true;
    // Had this change been remembered, the next would go from 6 characters to 3 and be refused.
    // Since it is not, "abc" is compared with "ab", one character more on the same row, and the
    // caret's row is enough.
    painter.CaretLineOnlyAfterChange(FakeEditView("abcdef", 40, 160));
    painter.RedrawAlways = false;
    EXPECT_TRUE(painter.CaretLineOnlyAfterChange(FakeEditView("abc", 40, 160)));
}

}  // namespace
}  // namespace colmemo

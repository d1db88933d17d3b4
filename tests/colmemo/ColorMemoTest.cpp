// SPDX-License-Identifier: GPL-3.0-or-later
// The colour memo as users meet it: rendered offscreen, its pixels checked.

#include <QTextLayout>
#include <functional>

#include "ShownMemo.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

using namespace memotest;

// The boxes follow the text: "<p>" at 0, "made by" at 3, the maker's name at 11 and "</p>" at 23.
TEST(ColorMemoPixelsTest, TagsAreRedTheMakersNameNavyAndPlainTextBlack) {
    auto memo = ResultPane("<p>made by Quorvel here</p>");
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(InkOf(pixels, memo->Box(0, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(3, 7)), Ink::Black);
    EXPECT_EQ(InkOf(pixels, memo->Box(11, 7)), Ink::Navy);
    EXPECT_EQ(InkOf(pixels, memo->Box(23, 4)), Ink::Red);
}

// A memo with nothing to colour, or one that is off, looks exactly like a plain editor.
struct PlainLookCase {
    std::string name;
    QString text;
    // True builds the memo with ResultPane, whose rules would colour this text if they were
    // active. False builds a bare Memo.
    bool rules;
    // Takes the base class because it runs on the memo and on the plain editor alike.
    std::function<void(QPlainTextEdit&)> setUp;
};

// Parameter rows print as their names in test listings.
void PrintTo(const PlainLookCase& row, std::ostream* out) {
    *out << row.name;
}

class PlainLookTest : public ::testing::TestWithParam<PlainLookCase> {};

// The images must match exactly, with no tolerance. The same setup is applied to both editors, so
// a change of look such as the grey of a disabled widget appears in both and cancels out.
TEST_P(PlainLookTest, PaintsNoColoursOfItsOwn) {
    const PlainLookCase& c = GetParam();
    auto memo = c.rules ? ResultPane(c.text) : std::make_unique<Memo>(c.text);
    Shown<QPlainTextEdit> plain(c.text);
    c.setUp(*memo->edit);
    c.setUp(*plain.edit);
    memo->Settle();
    plain.Settle();
    EXPECT_EQ(memo->Pixels(), plain.Pixels());
}

// Holds something for each kind of drawing: tags, the maker's name and a hot spot between its two
// marks. Whichever stays on by mistake changes the picture.
const QString kTagsAndHotSpot =
    "<p>see \x1E"
    "index\x1F by Quorvel</p>";

INSTANTIATE_TEST_SUITE_P(
    Table, PlainLookTest,
    ::testing::Values(PlainLookCase{"Disabled", kTagsAndHotSpot, true,
                                    [](QPlainTextEdit& e) { e.setEnabled(false); }},
                      PlainLookCase{"NoRulesAndHotSpotsInactive", kTagsAndHotSpot, false,
                                    [](QPlainTextEdit&) {}},
                      PlainLookCase{"HotSpotsSwitchedOff", kTagsAndHotSpot, false,
                                    [](QPlainTextEdit& e) {
                                        // The cast gives null for the plain editor, so that one is
                                        // left untouched.
                                        if (auto* memo = qobject_cast<TColorMemo*>(&e)) {
                                            memo->HotSpot().Active = true;
                                            // repaint() paints at once, while hot spots are still
                                            // active. With update() alone, the active state would
                                            // be gone before any paint took place, and nothing
                                            // would show whether the underline is cleared again.
                                            memo->viewport()->repaint();
                                            memo->HotSpot().Active = false;
                                            memo->viewport()->update();
                                        }
                                    }}),
    scribolt::testing::RowName{});

TEST(PlainLookTest, ColoursReturnWhenTheMemoIsEnabledAgain) {
    auto memo = ResultPane(kTagsAndHotSpot);
    memo->edit->setEnabled(false);
    memo->Settle();
    // Makes sure the red was really gone while disabled. Otherwise the last check could pass on
    // colours that never left.
    ASSERT_NE(InkOf(memo->Pixels(), memo->Box(0, 3)), Ink::Red);
    memo->edit->setEnabled(true);
    memo->Settle();
    EXPECT_EQ(InkOf(memo->Pixels(), memo->Box(0, 3)), Ink::Red);
}

// Coverage of a pixel by glyph ink, whatever the ink's colour on white.
int Coverage(const QColor& pixel) {
    // Red, navy and black each have a channel at 0, so full ink gives 255 for all three and white
    // gives 0. Half-covered red, about (255, 128, 128), gives 127.
    return 255 - std::min({pixel.red(), pixel.green(), pixel.blue()});
}

TEST(ColorMemoPixelsTest, ColouredGlyphsSitExactlyOnQtsOwn) {
    // Tabs and kerned pairs such as "AV" make a glyph's place depend on what comes before it, so
    // coloured pieces drawn at slightly wrong offsets would show up here.
    const QString text = "A\tline <b>with</b> tabs\tand Quorvel, kerning AVAWAY <i>Ty</i>.";
    auto memo = ResultPane(text);
    Shown<QPlainTextEdit> plain(text);
    const QImage coloured = memo->Pixels();
    const QImage reference = plain.Pixels();
    ASSERT_EQ(coloured.size(), reference.size());
    // A memo that coloured nothing would match the plain editor perfectly, so the tag at 7 is
    // checked first.
    ASSERT_EQ(InkOf(coloured, memo->Box(7, 3)), Ink::Red) << "the tag is coloured at all";
    int mismatches = 0;
    QPoint firstMismatch;
    for (int y = 0; y < coloured.height(); ++y) {
        for (int x = 0; x < coloured.width(); ++x) {
            const int difference =
                Coverage(coloured.pixelColor(x, y)) - Coverage(reference.pixelColor(x, y));
            // The counter goes up only when the difference is over 64, and the comparison sees its
            // value before the increment. The position is therefore stored for the first mismatch
            // alone, while counting goes on.
            if (std::abs(difference) > 64 && mismatches++ == 0) {
                firstMismatch = {x, y};
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at " << firstMismatch.x() << "," << firstMismatch.y();
}

TEST(ColorMemoPixelsTest, ASelectionInsideATagKeepsTheSelectionHighlight) {
    auto memo = ResultPane("<abcdef>");
    QTextCursor cursor = memo->edit->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    memo->edit->setTextCursor(cursor);
    memo->Settle();
    const QImage pixels = memo->Pixels();
    const QRect selected = memo->Box(3, 2);
    const QColor highlight = memo->edit->palette().color(QPalette::Highlight);
    // One pixel in from the corner lies beside and above the letters, so it shows the highlight
    // itself and no ink. The selection is "cd", with "<ab" and "ef>" still red around it.
    EXPECT_EQ(pixels.pixelColor(selected.left() + 1, selected.top() + 1), highlight);
    EXPECT_EQ(InkOf(pixels, memo->Box(0, 3)), Ink::Red);
    EXPECT_EQ(InkOf(pixels, memo->Box(5, 3)), Ink::Red);
}

TEST(ColorMemoPixelsTest, ALongTagWrappedOverRowsIsColouredOnEachRow) {
    QString tag = "<a";
    for (int i = 0; i < 30; ++i) {
        tag += " x=1";
    }
    tag += ">";
    // The tag has 2 + 30 * 5 + 1 = 153 characters. The assertion below makes sure it really
    // breaks, as the loop would otherwise test one row only.
    auto memo = ResultPane(tag, 200);
    const QTextLayout* layout = memo->edit->document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 2) << "the tag wraps";
    const QImage pixels = memo->Pixels();
    for (int row = 0; row < layout->lineCount(); ++row) {
        const QTextLine line = layout->lineAt(row);
        // textStart() counts from the start of the block, which equals the document position here
        // because this is the first block. A row starts with "<a" or "x=", so two characters are
        // there to check.
        EXPECT_EQ(InkOf(pixels, memo->Box(line.textStart(), 2)), Ink::Red) << "row " << row;
    }
}

TEST(ColorMemoInputTest, TypingALetterRepaintsOnlyItsRowAndKeepsItsColours) {
    auto memo = ResultPane("<p>first</p>\n<p>second</p>\n<p>third</p>");
    QTextCursor cursor = memo->edit->textCursor();
    cursor.setPosition(17);  // in "second"
    memo->edit->setTextCursor(cursor);
    memo->Settle();
    // Qt repaints a changed row with one pixel to spare above and below.
    const QRect row = memo->edit->cursorRect().adjusted(0, -1, 0, 1);
    PaintRecorder recorder;
    memo->edit->viewport()->installEventFilter(&recorder);

    QTest::keyClick(memo->edit, Qt::Key_X);
    memo->Settle();
    // The loop below would pass without a single region, so a paint has to be on record first. It
    // limits top and bottom only, as a paint may span the row's width.
    ASSERT_FALSE(recorder.regions.empty());
    for (const QRegion& region : recorder.regions) {
        EXPECT_GE(region.boundingRect().top(), row.top());
        EXPECT_LE(region.boundingRect().bottom(), row.bottom());
    }
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(InkOf(pixels, memo->Box(13, 3)), Ink::Red);
    // The letter goes in at 17 and turns "second" into "sxecond". The six characters from 16 are
    // then "sxecon", which includes the new one.
    EXPECT_EQ(InkOf(pixels, memo->Box(16, 6)), Ink::Black);
}

TEST(ColorMemoInputTest, TheHandShowsOverAHotSpotAndAClickHandsOnItsText) {
    auto memo = std::make_unique<Memo>(QString());
    TColorMemo& edit = *memo->edit;
    // Hot spots are switched on before the text arrives. The marks are at 4 and 10, so position 6
    // is the "n" of "index" and position 12 the "n" of "now".
    edit.HotSpot().Active = true;
    QStringList clicks;
    edit.OnHotSpotClick = [&](TColorMemo& sender, const QString& text) {
        EXPECT_EQ(&sender, &edit);
        clicks << text;
    };
    edit.setPlainText(
        QString("see \x1E"
                "index\x1F now"));
    memo->Settle();
    QWidget* viewport = edit.viewport();
    const QPoint onWord = memo->Box(6, 1).center();
    const QPoint onNow = memo->Box(12, 1).center();

    SendMouse(viewport, QEvent::MouseMove, onWord, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    // The right button is used here, so a hot spot click is not tied to the left one. The text
    // handed on comes without its two marks.
    SendMouse(viewport, QEvent::MouseButtonPress, onWord, Qt::RightButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, onWord, Qt::RightButton);
    EXPECT_EQ(clicks, QStringList{"index"});

    SendMouse(viewport, QEvent::MouseMove, onNow, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
    SendMouse(viewport, QEvent::MouseButtonPress, onNow, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, onNow, Qt::LeftButton);
    // The list keeps growing over the whole test, so a single entry shows that the press outside
    // added nothing.
    EXPECT_EQ(clicks, QStringList{"index"}) << "no click off the hot spot";
}

}  // namespace
}  // namespace colmemo

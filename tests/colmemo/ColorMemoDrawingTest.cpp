// SPDX-License-Identifier: GPL-3.0-or-later
// What the colour memo draws beyond its rule colours: hot-spot underlines, a key handler's own
// text, and rule colours kept readable on a dark background.

#include <cmath>
#include <functional>

#include "ColMemo/QtKeyCanvas.h"
#include "ShownMemo.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

using namespace memotest;

// Pure blue (0, 0, 255) passes, while navy (0, 0, 128) fails on the blue channel. Blue half
// blended with white, about (128, 128, 255), fails as well, so soft glyph edges do not count.
bool IsBlue(const QColor& pixel) {
    return pixel.blue() > 150 && pixel.red() < 110 && pixel.green() < 110;
}

// The rows of `area` where at least `share` of the pixels are blue.
std::vector<int> BlueRows(const QImage& image, const QRect& area, double share) {
    // The results are y coordinates of the image. The area needs a width: at zero width the inner
    // loop counts nothing, and 0 >= 0 would list each row.
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int blue = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            blue += IsBlue(image.pixelColor(x, y)) ? 1 : 0;
        }
        // With a link 50 pixels wide, a share of 0.9 asks for 45 blue pixels in one row. A
        // continuous line reaches that, but letter strokes with gaps between them do not.
        if (blue >= share * area.width()) {
            rows.push_back(y);
        }
    }
    return rows;
}

TEST(ColorMemoDrawingTest, HotSpotTextIsUnderlinedUnderItsOwnGlyphs) {
    const QString text =
        "plain words and \x1E"
        "the link\x1F after";
    Memo memo(QString{});
    memo.edit->HotSpot().Active = true;
    memo.edit->setPlainText(text);
    memo.Settle();
    const QImage pixels = memo.Pixels();
    // The opening mark is at index 16, so the link's eight characters start at 17. The plain text
    // checked below is the 15 characters from 0, which leaves out the space before the mark.
    const int linkStart = static_cast<int>(text.indexOf(QChar(0x1E))) + 1;
    const QRect link = memo.Box(linkStart, 8);
    EXPECT_FALSE(BlueRows(pixels, link, 0.9).empty()) << "a line runs under the link's glyphs";
    EXPECT_TRUE(BlueRows(pixels, memo.Box(0, linkStart - 2), 0.05).empty())
        << "nothing blue under the plain text before it";
}

// Coverage of a pixel by glyph ink, whatever the ink's colour on white.
int Coverage(const QColor& pixel) {
    // Taking the darkest channel makes inks comparable: half-covered navy on white is about (128,
    // 128, 192) and half-covered black about (128, 128, 128), and both give 127. White gives 0.
    return 255 - std::min({pixel.red(), pixel.green(), pixel.blue()});
}

TEST(ColorMemoDrawingTest, AKeyHandlersTextOutPaintsItsTextAtItsPoint) {
    Memo memo(QString{});
    colmemo::TColorRule& words = memo.edit->ColorRules().Add();
    words.KeyDrawingType = colmemo::dtKeyShow;
    words.SetKeywords({"start;navy"});
    std::vector<colmemo::TRect> boxes;
    // The handler ignores the colour it is passed and sets none on the canvas, so the navy
    // expected below has to be on the canvas before the handler runs.
    memo.edit->OnDrawKey() = [&](colmemo::KeyCanvas& canvas, std::string_view, colmemo::TRect box,
                                 colmemo::TColor) {
        boxes.push_back(box);
        canvas.TextOut({box.Left, box.Top}, "end");
    };
    memo.edit->setPlainText("x start y");
    memo.Settle();
    const QImage drawn = memo.Pixels();
    // A handler that never ran is reported here, before its missing text shows up as pixel
    // differences.
    ASSERT_FALSE(boxes.empty());
    Shown<QPlainTextEdit> reference("x end y");
    const QImage expected = reference.Pixels();

    const QRect end = reference.Box(2, 3);
    // The loop below reads the same coordinates from both images, so it means something only if
    // "end" starts at the same x as the key did. Both start at character 2, after "x ".
    ASSERT_EQ(end.left(), memo.Box(2, 3).left()) << "the handler's point is the key's own";
    EXPECT_EQ(InkOf(drawn, end), Ink::Navy);
    int mismatches = 0;
    for (int y = end.top(); y <= end.bottom(); ++y) {
        for (int x = end.left(); x <= end.right(); ++x) {
            const int difference =
                Coverage(drawn.pixelColor(x, y)) - Coverage(expected.pixelColor(x, y));
            // A quarter of the 0 to 255 range is tolerated for differences in edge smoothing. Text
            // shifted by a pixel would exceed it along the strokes.
            mismatches += std::abs(difference) > 64 ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0) << "\"end\" drawn where the key began, as Qt draws it";
}

// WCAG 2 contrast ratio.
double Luminance(const QColor& c) {
    // Undoes the sRGB encoding of a channel given as 0 to 1. The weights below add up to 1, so
    // black has luminance 0 and white 1.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, and black with white gives 1.05 / 0.05 = 21.
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct ReadableCase {
    std::string name;
    QColor text;
    QColor background;
};

class ReadableOnDarkTest : public ::testing::TestWithParam<ReadableCase> {};

// The two bounds keep the result in a narrow band: 4.5 is the WCAG AA minimum for normal text, and
// 6.0 stops a shortcut such as turning everything white. The hue check needs rows with a real hue,
// since Qt reports -1 for greys.
TEST_P(ReadableOnDarkTest, BecomesALighterShadeOfItsHueWithEnoughContrast) {
    const ReadableCase& c = GetParam();
    const QColor shown = ReadableOn(c.text, c.background);
    EXPECT_GE(Contrast(shown, c.background), 4.5) << shown.name().toStdString();
    EXPECT_LT(Contrast(shown, c.background), 6.0) << "no lighter than it needs to be";
    EXPECT_EQ(shown.toHsl().hslHue(), c.text.toHsl().hslHue());
    EXPECT_GT(shown.lightnessF(), c.text.lightnessF());
}

// The starting contrasts are all too low. Red on #1e1e1e is a near miss at about 4.2, while navy
// on black has only about 1.3.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadableOnDarkTest,
    ::testing::Values(ReadableCase{"RedOnEditorDark", Qt::red, QColor("#1e1e1e")},
                      ReadableCase{"NavyOnEditorDark", QColor(0, 0, 128), QColor("#1e1e1e")},
                      ReadableCase{"NavyOnFusionDarkBase", QColor(0, 0, 128), QColor("#2a2a2a")},
                      ReadableCase{"NavyOnBlack", QColor(0, 0, 128), Qt::black},
                      ReadableCase{"BlueOnDarkBlue", Qt::blue, QColor(0, 0, 64)}),
    scribolt::testing::RowName{});

// Two separate reasons leave a colour alone. Red on #808080 has a contrast near 1 and is still
// kept, so mid-grey counts as light here. The yellow on #1e1e1e is kept because it already reaches
// about 11.
TEST(ReadableOnTest, ColoursOnALightBackgroundOrAlreadyReadableStayAsTheyAre) {
    const std::pair<QColor, QColor> kept[] = {
        {Qt::red, Qt::white},         {QColor(0, 0, 128), Qt::white},
        {Qt::red, QColor("#f0f0f0")}, {QColor(0, 0, 128), QColor(255, 255, 200)},
        {Qt::red, QColor("#808080")}, {QColor("#ffcc00"), QColor("#1e1e1e")},
    };
    for (const auto& [text, background] : kept) {
        EXPECT_EQ(ReadableOn(text, background), text)
            << text.name().toStdString() << " on " << background.name().toStdString();
    }
}

// The colour of the pixel in `area` that stands out most from `background`.
QColor StrongestInk(const QImage& image, const QRect& area, const QColor& background) {
    // Starting from the background gives a contrast of 1 to beat, so an area without ink returns
    // the background itself. Blended edge pixels lose to the fully inked core of a stroke.
    QColor strongest = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (Contrast(pixel, background) > Contrast(strongest, background)) {
                strongest = pixel;
            }
        }
    }
    return strongest;
}

// A pane made dark by a palette or by a style sheet, as desktop themes do.
struct DarkPaneCase {
    std::string name;
    std::function<void(QWidget&)> darken;
};

class DarkPaneTest : public ::testing::TestWithParam<DarkPaneCase> {};

TEST_P(DarkPaneTest, RuleColoursKeepTheirHueAndReadOnTheBackground) {
    const QString text = "<p>made by Quorvel here</p>";
    // The application palette is shared by all tests in the process. The destructor puts it back
    // even when an ASSERT leaves early, and because it is declared before the memo, it runs after
    // the memo is gone.
    const struct RestorePalette {
        QPalette saved = QApplication::palette();
        ~RestorePalette() { QApplication::setPalette(saved); }
    } restore;
    auto memo = ResultPane(QString{});
    GetParam().darken(memo->parent);
    memo->edit->setPlainText(text);
    memo->Settle();
    const QImage pixels = memo->Pixels();
    // The single short row sits at the top, so a pixel near the bottom right corner shows bare
    // background.
    const QColor background = pixels.pixelColor(pixels.width() - 5, pixels.height() - 5);
    ASSERT_LT(background.lightness(), 80) << "the pane is dark";
    const struct {
        QRect box;
        int hue;
    } inks[] = {{memo->Box(0, 3), 0}, {memo->Box(11, 7), 240}, {memo->Box(23, 4), 0}};
    for (const auto& [box, hue] : inks) {
        const QColor ink = StrongestInk(pixels, box, background);
        EXPECT_GE(Contrast(ink, background), 4.5) << ink.name().toStdString();
        EXPECT_NEAR(ink.toHsl().hslHue(), hue, 8) << ink.name().toStdString();
    }
}

// Base is the colour an editor's text area takes, and 42 is 0x2a, the same background as in the
// NavyOnFusionDarkBase row.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DarkPaneTest,
    ::testing::Values(
        DarkPaneCase{"WidgetPalette", [](QWidget& parent) { parent.setPalette(DarkPalette()); }},
        DarkPaneCase{"ApplicationPalette",
                     [](QWidget&) { QApplication::setPalette(DarkPalette()); }},
        DarkPaneCase{"StyleSheet",
                     [](QWidget& parent) {
                         // A type selector also matches subclasses, so this rule on the parent
                         // reaches the memo, which derives from QPlainTextEdit.
                         parent.setStyleSheet(
                             "QPlainTextEdit { background-color: #1e1e1e; color: #d4d4d4; }");
                     }}),
    scribolt::testing::RowName{});

// Exact equality works because the strongest pixel is one that ink covers fully. White is passed
// as the background the contrast is measured against.
TEST(DarkPaneTest, OnALightPaneTheRuleColoursAreExactlyRedAndNavy) {
    auto memo = ResultPane("<p>made by Quorvel here</p>");
    const QImage pixels = memo->Pixels();
    EXPECT_EQ(StrongestInk(pixels, memo->Box(0, 3), Qt::white), QColor(Qt::red));
    EXPECT_EQ(StrongestInk(pixels, memo->Box(11, 7), Qt::white), QColor(0, 0, 128));
}

}  // namespace
}  // namespace colmemo

// SPDX-License-Identifier: GPL-3.0-or-later
// Hot-spot tests at a point: inside or not, and the text a click hands on.

#include <gtest/gtest.h>

#include "ColMemo/core/HotSpot.h"
#include "FakeEditView.h"
#include "tests/support/RowName.h"

namespace colmemo {
namespace {

// Checks which text a hot spot yields for a mouse point, and that settings copy between THotSpot
// objects. Table rows supply one line of text, a column and two marker characters; the test wraps
// the line in a fake view, turns the column into pixels and asks HotSpotAt. The expected text
// counts only when the point is inside.
struct HotSpotCase {
    std::string name;
    std::string row;
    std::int32_t column;  // of the character under the mouse
    char beginChar;
    char endChar;
    bool inside;
    std::string text;
};

// Parameter rows print as their names in test listings.
void PrintTo(const HotSpotCase& row, std::ostream* out) {
    *out << row.name;
}

class HotSpotAtTest : public testing::TestWithParam<HotSpotCase> {};

TEST_P(HotSpotAtTest, LooksRightOfTheMouseWithinTheRow) {
    const HotSpotCase& c = GetParam();
    FakeEditView view("first row\r\n" + c.row + "\r\nlast", 80, 160);
    THotSpot settings;
    settings.BeginChar = c.beginChar;
    settings.EndChar = c.endChar;
    std::string text = "untouched";
    // The offsets aim inside the cell, not at its corner: column 6 gives (51, 21), which divides
    // back to column 6, row 1.
    const TPoint point{c.column * kColumnWidth + 3, kRowHeight + 5};
    EXPECT_EQ(HotSpotAt(view, settings, point, &text), c.inside);
    // Outside a hot spot the output string must keep its earlier value.
    EXPECT_EQ(text, c.inside ? c.text : "untouched");
}

const std::string kLine = "see \x1Eindex\x1F now";

// In kLine the markers sit at columns 4 and 10 with the word at 5 to 9. Column 40 is past the
// row's 15 characters, so the view clamps it to the row's end.
INSTANTIATE_TEST_SUITE_P(
    Table, HotSpotAtTest,
    testing::Values(HotSpotCase{"OnTheWord", kLine, 6, 30, 31, true, "index"},
                    HotSpotCase{"OnItsFirstLetter", kLine, 5, 30, 31, true, "index"},
                    HotSpotCase{"OnTheClosingMarker", kLine, 10, 30, 31, true, "index"},
                    HotSpotCase{"OnTheOpeningMarker", kLine, 4, 30, 31, false, ""},
                    HotSpotCase{"AfterTheHotSpot", kLine, 13, 30, 31, false, ""},
                    HotSpotCase{"PastTheRowsEnd", kLine, 40, 30, 31, false, ""},
                    HotSpotCase{"EndWithoutBeginRunsFromTheRowStart", "go there\x1F ok", 3, 30, 31,
                                true, "go there"},
                    HotSpotCase{"SameMarkerBothWays", "a \x1Fxy\x1F b", 3, 31, 31, true, "xy"}),
    scribolt::testing::RowName{});

TEST(THotSpotTest, AssignCopiesTheSixSettingsAndRefusesOtherClasses) {
    THotSpot source;
    source.BeginChar = '[';
    source.EndChar = ']';
    source.Color = clRed;
    source.MarkerColor = clNavy;
    source.Active = true;
    source.Underlined = false;
    THotSpot copy;
    copy.Assign(source);
    EXPECT_EQ(copy.BeginChar, '[');
    EXPECT_EQ(copy.EndChar, ']');
    EXPECT_EQ(copy.Color, clRed);
    EXPECT_EQ(copy.MarkerColor, clNavy);
    EXPECT_TRUE(copy.Active);
    EXPECT_FALSE(copy.Underlined);

    struct Other : TPersistent {
        std::string_view ClassName() const override { return "TOther"; }
    };
    // Assign accepts other TPersistent classes at compile time, so the mismatch shows only as an
    // exception.
    EXPECT_THROW(copy.Assign(Other{}), EConvertError);
}

}  // namespace
}  // namespace colmemo

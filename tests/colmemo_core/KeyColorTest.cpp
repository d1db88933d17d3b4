// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/KeyColor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RowName.h"

namespace colmemo {
namespace {

// Runs ParseKeyColor over a table of texts and compares the resulting TColor. The rows cover
// names, hex digits with and without prefixes, blanks, over-long input and texts that cannot be
// read, for which white is expected.
struct ColorCase {
    std::string name;
    std::string text;
    TColor expected;
};

// Parameter rows print as their names in test listings.
void PrintTo(const ColorCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseKeyColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ParseKeyColorTest, GivesTheColourOfTheText) {
    // The quotes in the failure message make leading and trailing blanks visible.
    EXPECT_EQ(ParseKeyColor(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// The result for unreadable text, so a caller cannot tell it from a colour that really is white.
constexpr TColor kWhite = 0xFFFFFF;

// Hex text reads as RRGGBB while TColor keeps red in the low byte, so "#FF8000" becomes 0x0080FF.
// "abc" is 000ABC, whose bytes 00, 0A, BC turn into 0xBC0A00. Outer blanks go before the cut to 10
// characters: "  #000000FF0  " is read whole, while "#000000FF01" loses its last digit and gives
// the same colour. The cut can also leave unreadable text, as "#00FF00 blue" becomes "#00FF00 bl"
// and gives white.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseKeyColorTest,
    testing::Values(
        ColorCase{"name_lower_case", "red", 0x0000FF},
        ColorCase{"name_upper_case", "RED", 0x0000FF},
        ColorCase{"name_with_blanks_around", " \tRed  ", 0x0000FF},
        ColorCase{"navy_is_blue_in_the_high_byte", "navy", 0x800000},
        ColorCase{"name_aqua", "Aqua", 0xFFFF00}, ColorCase{"name_maroon", "maroon", 0x000080},
        ColorCase{"unknown_name_is_white", "grey", kWhite}, ColorCase{"hash", "#FF8000", 0x0080FF},
        ColorCase{"dollar", "$FF8000", 0x0080FF},
        ColorCase{"bare_hex_lower_case", "ff8000", 0x0080FF},
        ColorCase{"hash_and_dollar", "#$FF8000", 0x0080FF},
        ColorCase{"dollar_then_hash", "$#FF8000", 0x0080FF},
        ColorCase{"short_value_is_rrggbb", "abc", 0xBC0A00},
        ColorCase{"top_byte_dropped", "#12345678", 0x785634},
        ColorCase{"top_byte_dropped_of_a_dollar_value", "$AB0000FF", 0xFF0000},
        ColorCase{"blank_before_own_dollar_skipped", "# $FF", 0xFF0000},
        ColorCase{"bad_digits", "#GG0000", kWhite}, ColorCase{"lone_dollar", "$", kWhite},
        ColorCase{"lone_hash", "#", kWhite}, ColorCase{"sign", "-1", kWhite},
        ColorCase{"sign_after_dollar", "$+1", kWhite}, ColorCase{"empty", "", kWhite},
        ColorCase{"only_blanks", "   ", kWhite}, ColorCase{"blank_after_dollar", "$ FF", kWhite},
        ColorCase{"blank_after_digits", "#FF 00", kWhite},
        ColorCase{"dollar_after_other_characters", "FF$00", kWhite},
        ColorCase{"second_hash_stays", "#1#2", kWhite}, ColorCase{"c_style_prefix", "0x10", kWhite},
        ColorCase{"value_of_2_to_the_32", "$100000000", kWhite},
        ColorCase{"too_long_cut_to_10_before_reading", "#00FF00 blue", kWhite},
        ColorCase{"ten_characters_read_whole", "  #000000FF0  ", 0xF00F00},
        ColorCase{"eleventh_character_cut", "#000000FF01", 0xF00F00}),
    scribolt::testing::RowName());

}  // namespace
}  // namespace colmemo

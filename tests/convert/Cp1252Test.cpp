// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Cp1252.h"

#include <gtest/gtest.h>

#include "convert/TextFormat.h"

namespace scribolt {
namespace {

// The text is decoded to UTF-16 and encoded back, so two bytes sharing one code point, or a byte
// with no way back, would show up as a difference.
TEST(Cp1252, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    // A line feed is the pane's line break, which leaves as CR LF.
    std::string crLf = all;
    // Each byte sits at its own value, so the line feed is found at index 10 and the result is 257
    // bytes long. The carriage return at 13 stays alone.
    crLf.replace(crLf.find('\n'), 1, "\r\n");
    EXPECT_EQ(EncodeUtf16(Windows1252TextToUtf16(all), kWindows1252Format), crLf);
}

TEST(Cp1252, KnownCodePoints) {
    const struct {
        unsigned char byte;
        char32_t codePoint;
    } cases[] = {
        {'A', U'A'},       {0x80, U'\u20AC'}, {0x83, U'\u0192'}, {0x9F, U'\u0178'},
        {0x81, U'\u0081'}, {0x8D, U'\u008D'}, {0x8F, U'\u008F'}, {0x90, U'\u0090'},
        {0x9D, U'\u009D'}, {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const auto& c : cases) {
        // The cast makes a failure print the byte as a number, not as a character.
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.codePoint) << int(c.byte);
        EXPECT_EQ(UnicodeToCp1252(c.codePoint), c.byte) << int(c.byte);
    }
    EXPECT_EQ(UnicodeToCp1252(U'\u0080'), -1);  // byte 128 is the euro sign, not this control
    EXPECT_EQ(UnicodeToCp1252(U'\u2603'), -1);
}

std::string Windows1252Of(std::u16string_view text) {
    return EncodeUtf16(text, kWindows1252Format);
}

TEST(Cp1252, CharactersWithoutAByteBecomeReferences) {
    EXPECT_EQ(Windows1252Of(u"caf\u00e9 \u20ac"), "caf\xe9 \x80");
    EXPECT_EQ(Windows1252Of(u"snow\u2603man"), "snow&#9731;man");
    EXPECT_EQ(Windows1252Of(u"\U0001F600!"), "&#128512;!");  // a surrogate pair is one
    // A lone surrogate is no character, so the reference carries U+FFFD, which is 65533.
    EXPECT_EQ(Windows1252Of(std::u16string(1, char16_t(0xD800)) + u"x"), "&#65533;x");
    // The explicit length 3 keeps the NUL and the b, which a plain literal would lose.
    EXPECT_EQ(Windows1252Of(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace scribolt

#include "convert/Cp1252.h"

#include <gtest/gtest.h>

namespace scribolt {
namespace {

TEST(Cp1252, EveryByteSurvivesTheTripThroughUnicode) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    EXPECT_EQ(Utf16ToWindows1252Text(Windows1252TextToUtf16(all)), all);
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
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.codePoint) << int(c.byte);
        EXPECT_EQ(UnicodeToCp1252(c.codePoint), c.byte) << int(c.byte);
    }
    EXPECT_EQ(UnicodeToCp1252(U'\u0080'), -1);  // byte 128 is the euro sign, not this control
    EXPECT_EQ(UnicodeToCp1252(U'\u2603'), -1);
}

TEST(Cp1252, CharactersWithoutAByteBecomeReferences) {
    EXPECT_EQ(Utf16ToWindows1252Text(u"caf\u00e9 \u20ac"), "caf\xe9 \x80");
    EXPECT_EQ(Utf16ToWindows1252Text(u"snow\u2603man"), "snow&#9731;man");
    EXPECT_EQ(Utf16ToWindows1252Text(u"\U0001F600!"), "&#128512;!");  // a surrogate pair is one
    EXPECT_EQ(Utf16ToWindows1252Text(std::u16string(1, char16_t(0xD800)) + u"x"), "&#65533;x");
    EXPECT_EQ(Utf16ToWindows1252Text(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace scribolt

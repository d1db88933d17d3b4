// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Cp1252.h"

#include <array>

namespace scribolt {
namespace {

// Bytes 128 to 159; every other byte has the code point of its own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128-135
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 136-143
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144-151
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 152-159
};

// The second loop must run after the first, because it overwrites 32 of the entries just filled
// in: byte 128 first gets 0x0080 and ends as 0x20AC.
constexpr std::array<char16_t, 256> MakeToUnicode() {
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[byte] = static_cast<char16_t>(byte);
    }
    for (int i = 0; i < 32; ++i) {
        table[128 + i] = kHighControls[i];
    }
    return table;
}
constexpr std::array<char16_t, 256> kToUnicode = MakeToUnicode();

// The number is written in decimal, so 0x3A9 becomes "&#937;".
void AppendReference(std::string& out, char32_t codePoint) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(codePoint));
    out += ';';
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    return kToUnicode[byte];
}

int UnicodeToCp1252(char32_t codePoint) {
    // Code points 0x80 to 0x9F are left to the scan, since few of them belong to a byte: 0x81 is
    // found at index 1 and gives 129, while 0x80 is not in the table and gives -1.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            return 128 + i;
        }
    }
    return -1;
}

void AppendCodePoint(std::string& out, char32_t codePoint) {
    const int byte = UnicodeToCp1252(codePoint);
    // Zero is a valid byte, so only a negative result leads to a reference.
    if (byte >= 0) {
        out += static_cast<char>(byte);
    } else {
        AppendReference(out, codePoint);
    }
}

std::u16string Windows1252TextToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte from 128 up would be a negative index without the cast.
        out[i] = kToUnicode[static_cast<unsigned char>(bytes[i])];
    }
    return out;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/core/KeyColor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ColMemo/core/TextSearch.h"

namespace colmemo {
namespace {

struct NamedColor {
    std::string_view Name;
    TColor Color;
};

constexpr std::array<NamedColor, 16> kNamedColors{{
    {"BLACK", 0x000000},
    {"MAROON", 0x000080},
    {"GREEN", 0x008000},
    {"OLIVE", 0x008080},
    {"NAVY", 0x800000},
    {"PURPLE", 0x800080},
    {"TEAL", 0x808000},
    {"GRAY", 0x808080},
    {"SILVER", 0xC0C0C0},
    {"RED", 0x0000FF},
    {"LIME", 0x00FF00},
    {"YELLOW", 0x00FFFF},
    {"BLUE", 0xFF0000},
    {"FUCHSIA", 0xFF00FF},
    {"AQUA", 0xFFFF00},
    {"WHITE", 0xFFFFFF},
}};

constexpr std::size_t kMaxColorText = 10;
constexpr std::uint32_t kUnreadable = 0xFFFFFF;

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char upper = ToUpperAscii(c);
    if (upper >= 'A' && upper <= 'F') {
        return upper - 'A' + 10;
    }
    return -1;
}

// One or more hex digits and nothing else, with a value that fits 32 bits.
bool ReadHexDigits(std::string_view digits, std::uint32_t& value) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t sum = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return false;
        }
        sum = sum * 16 + static_cast<std::uint64_t>(digit);
        if (sum > UINT32_MAX) {
            return false;
        }
    }
    value = static_cast<std::uint32_t>(sum);
    return true;
}

// A text that carries its own "$" must start with it (blanks before it are allowed);
// a text without one is read as if "$" stood in front.
bool ReadHexValue(std::string_view text, std::uint32_t& value) {
    if (text.find('$') == std::string_view::npos) {
        return ReadHexDigits(text, value);
    }
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() != '$') {
        return false;
    }
    return ReadHexDigits(text.substr(1), value);
}

// The value is written RRGGBB, as on a web page; a TColor keeps red in the low byte.
TColor RgbToColor(std::uint32_t rgb) {
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb & 0xFF0000) >> 16));
}

}  // namespace

TColor ParseKeyColor(std::string_view Text) {
    const std::string_view trimmed = TrimBlanks(Text);
    std::string text(trimmed.substr(0, kMaxColorText));
    std::transform(text.begin(), text.end(), text.begin(), ToUpperAscii);

    for (const NamedColor& named : kNamedColors) {
        if (text == named.Name) {
            return named.Color;
        }
    }
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
        text.erase(hash, 1);
    }
    std::uint32_t rgb = 0;
    if (!ReadHexValue(text, rgb)) {
        rgb = kUnreadable;
    }
    return RgbToColor(rgb);
}

}  // namespace colmemo

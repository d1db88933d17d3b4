// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading UTF-8 strictly, as the text model decides whether bytes are UTF-8.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace scribolt::detail {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Utf8Char {
    char32_t codePoint;
    std::size_t length;  // 0 when the bytes at the position are not well-formed UTF-8
};

inline std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Reads one multi-byte UTF-8 character; rejects overlong forms, surrogates and values past
// U+10FFFF, as a strict decoder must.
inline Utf8Char ReadUtf8(std::string_view bytes, std::size_t at) {
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = Utf8Length(lead);
    if (length == 0 || at + length > bytes.size()) {
        return {0, 0};
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {0, 0};
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {0, 0};
    }
    return {codePoint, length};
}

// How many bytes at the end of a piece begin a character that the next piece completes.
inline std::size_t IncompleteUtf8Tail(std::string_view piece) {
    for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
        const auto byte = static_cast<unsigned char>(piece[piece.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            return Utf8Length(byte) > back ? back : 0;
        }
    }
    return 0;
}

// The part of a piece that a text decoder fed in pieces decodes now, and how many bytes at its end
// wait for the next piece (the next piece starts with them).
struct DecodablePiece {
    std::string_view now;
    std::size_t held;
};

// Drops a byte-order mark from the start of the text while `skipBom` is set, clearing it once the
// mark is gone, and holds back the start of a UTF-8 character or a CR whose LF may open the next
// piece.
inline DecodablePiece TakeDecodable(std::string_view piece, bool last, bool utf8, bool& skipBom) {
    if (skipBom && !last && piece.size() < kUtf8Bom.size()) {
        return {{}, piece.size()};  // the rest of the mark may follow
    }
    if (skipBom) {
        piece.remove_prefix(std::min(piece.size(), kUtf8Bom.size()));
        skipBom = false;
    }
    std::size_t held = last || !utf8 ? 0 : IncompleteUtf8Tail(piece);
    if (!last && held == 0 && piece.ends_with('\r')) {
        held = 1;
    }
    return {piece.substr(0, piece.size() - held), held};
}

}  // namespace scribolt::detail

// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextFormat.h"

#include <algorithm>
#include <cstring>

#include "convert/ByteScan.h"
#include "convert/Cp1252.h"
#include "convert/Utf8.h"

namespace scribolt {

std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
        ++count;
    }
    return count;
}

// --- TextFormatScan ----------------------------------------------------------------------------

std::size_t TextFormatScan::Feed(std::string_view piece, bool last) {
    if (first_ && !last && piece.size() < detail::kUtf8Bom.size() &&
        detail::kUtf8Bom.starts_with(piece)) {
        return piece.size();  // the rest of a byte-order mark may follow
    }
    if (first_) {
        bom_ = piece.starts_with(detail::kUtf8Bom);
        first_ = false;
    }
    const std::size_t held = last ? 0 : detail::IncompleteUtf8Tail(piece);
    const std::string_view whole = piece.substr(0, piece.size() - held);
    if (countLineFeeds_) {
        lineFeeds_ += CountLineFeeds(whole);
    }
    FindFirstLineEnd(whole, last);
    for (std::size_t i = detail::FindStop<true>(whole, 0); valid_ && i < whole.size();
         i = detail::FindStop<true>(whole, i)) {
        const detail::Utf8Char c = detail::ReadUtf8(whole, i);
        valid_ = c.length != 0;
        nonAscii_ = true;
        i += std::max<std::size_t>(c.length, 1);
    }
    return held;
}

void TextFormatScan::FindFirstLineEnd(std::string_view piece, bool last) {
    if (firstEnd_ == FirstEnd::PendingCr && !piece.empty()) {
        lineEnd_ = piece.front() == '\n' ? LineEnd::CrLf : LineEnd::Cr;
        firstEnd_ = FirstEnd::Seen;
    }
    if (firstEnd_ == FirstEnd::Unseen) {
        const std::size_t at = piece.find_first_of("\r\n");
        if (at == std::string_view::npos) {
            // no line end yet
        } else if (piece[at] == '\n') {
            lineEnd_ = LineEnd::Lf;
            firstEnd_ = FirstEnd::Seen;
        } else if (at + 1 < piece.size()) {
            lineEnd_ = piece[at + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
            firstEnd_ = FirstEnd::Seen;
        } else {
            firstEnd_ = FirstEnd::PendingCr;
        }
    }
    if (last && firstEnd_ == FirstEnd::PendingCr) {
        lineEnd_ = LineEnd::Cr;
        firstEnd_ = FirstEnd::Seen;
    }
}

TextFormat TextFormatScan::format() const {
    return {readAsUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252, bom_, lineEnd_};
}

// --- Utf16Decoder ------------------------------------------------------------------------------

std::size_t Utf16Decoder::Feed(std::string_view piece, bool last) {
    const detail::DecodablePiece decodable = detail::TakeDecodable(piece, last, utf8_, skipBom_);
    if (utf8_) {
        Append<true>(decodable.now);
    } else {
        Append<false>(decodable.now);
    }
    return decodable.held;
}

template <bool utf8>
void Utf16Decoder::Append(std::string_view bytes) {
    char16_t* out = out_ + size_;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t stop = detail::FindStop<true, '\r'>(bytes, i);
        for (; i < stop; ++i) {
            *out++ = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        }
        if (i == bytes.size()) {
            break;
        }
        if (bytes[i] == '\r') {
            *out++ = u'\n';
            i += i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        const detail::Utf8Char c = utf8 ? detail::ReadUtf8(bytes, i) : detail::Utf8Char{0, 0};
        if (c.length == 0) {
            *out++ = static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else if (c.codePoint < 0x10000) {
            *out++ = static_cast<char16_t>(c.codePoint);
            i += c.length;
        } else {
            *out++ = static_cast<char16_t>(0xD800 + ((c.codePoint - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF));
            i += c.length;
        }
    }
    size_ = static_cast<std::size_t>(out - out_);
}

// --- EncodeUtf16 -------------------------------------------------------------------------------

namespace {

std::string_view LineEndBytes(LineEnd lineEnd) {
    switch (lineEnd) {
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::CrLf:
            break;
    }
    return "\r\n";
}

bool IsLineBreak(char16_t unit) {
    return unit == u'\n' || unit == 0x2028 || unit == 0x2029;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

// The code point at text[i], and how many units it takes.
std::pair<char32_t, std::size_t> CodePointAt(std::u16string_view text, std::size_t i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        return {0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return {0xFFFD, 1};  // an unpaired surrogate is no character
    }
    return {unit, 1};
}

}  // namespace

std::string EncodeUtf16(std::u16string_view text, const TextFormat& format) {
    const bool utf8 = format.encoding == TextEncoding::Utf8;
    const std::string_view lineEnd = LineEndBytes(format.lineEnd);
    std::string out;
    // Room for a CR LF in every short line, so that a typical page never grows the string.
    out.reserve(text.size() + text.size() / 4 + 16);
    if (utf8 && format.byteOrderMark) {
        out += detail::kUtf8Bom;
    }
    for (std::size_t i = 0; i < text.size();) {
        // A run of ASCII other than line feeds is copied a byte a unit, in one go.
        std::size_t run = i;
        while (run < text.size() && text[run] < 0x80 && text[run] != u'\n') {
            ++run;
        }
        if (run > i) {
            const std::size_t at = out.size();
            out.resize(at + (run - i));
            std::transform(text.begin() + i, text.begin() + run, out.begin() + at,
                           [](char16_t unit) { return static_cast<char>(unit); });
            i = run;
            continue;
        }
        const char16_t unit = text[i];
        if (IsLineBreak(unit)) {
            out += lineEnd;
            ++i;
            continue;
        }
        const auto [codePoint, units] = CodePointAt(text, i);
        if (utf8) {
            AppendUtf8(out, codePoint);
        } else {
            AppendCodePoint(out, codePoint);
        }
        i += units;
    }
    return out;
}

}  // namespace scribolt

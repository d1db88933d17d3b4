// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a text file stores its characters, learnt when it is read and kept for writing it back, and
// the conversions between those bytes and the UTF-16 text that the panes hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace scribolt {

enum class TextEncoding { Windows1252, Utf8 };
enum class LineEnd { CrLf, Lf, Cr };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1252;
    bool byteOrderMark = false;
    LineEnd lineEnd = LineEnd::CrLf;  // the first line end decides; CR LF when there is none

    bool operator==(const TextFormat&) const = default;
};

// The bytes of text a page is built from and generated pages are written in.
inline constexpr TextFormat kWindows1252Format{};

std::size_t CountLineFeeds(std::string_view text);

// What decides how a text file is read: a byte-order mark, or whether all of it is UTF-8 with
// some non-ASCII. Fed the file in pieces; each call returns how many bytes at the end of the
// piece it leaves for the next one (the next piece starts with them).
class TextFormatScan {
public:
    // Line feeds are counted only for a text that is to be held whole, to reserve its room.
    explicit TextFormatScan(bool countLineFeeds = false) : countLineFeeds_(countLineFeeds) {}

    std::size_t Feed(std::string_view piece, bool last);

    bool bom() const { return bom_; }
    bool readAsUtf8() const { return bom_ || (valid_ && nonAscii_); }
    std::size_t lineFeeds() const { return lineFeeds_; }
    TextFormat format() const;

private:
    void FindFirstLineEnd(std::string_view piece, bool last);

    bool countLineFeeds_;
    bool first_ = true;
    bool bom_ = false;
    bool valid_ = true;
    bool nonAscii_ = false;
    std::size_t lineFeeds_ = 0;
    enum class FirstEnd { Unseen, PendingCr, Seen } firstEnd_ = FirstEnd::Unseen;
    LineEnd lineEnd_ = LineEnd::CrLf;
};

// Decodes the bytes of a text file into UTF-16 with one "\n" for every line break (CR LF, lone
// CR or lone LF): the text a pane holds. A byte that starts no well-formed character of a UTF-8
// file (possible only after a byte-order mark) stands for its Windows-1252 character, so nothing
// is lost. Writes at most one unit per byte fed. Fed in pieces like TextFormatScan.
class Utf16Decoder {
public:
    Utf16Decoder(TextEncoding encoding, bool skipBom, char16_t* out)
        : utf8_(encoding == TextEncoding::Utf8), skipBom_(skipBom), out_(out) {}

    std::size_t Feed(std::string_view piece, bool last);
    // How many units were written.
    std::size_t size() const { return size_; }

private:
    template <bool utf8>
    void Append(std::string_view bytes);

    bool utf8_;
    bool skipBom_;
    char16_t* out_;
    std::size_t size_ = 0;
};

// Pane text as the bytes of a file in `format`, in one pass. "\n", U+2028 and U+2029 are line
// breaks. In Windows-1252 a character with no byte becomes "&#N;"; an unpaired surrogate becomes
// U+FFFD (written "&#65533;" in Windows-1252).
std::string EncodeUtf16(std::u16string_view text, const TextFormat& format);

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a text file stores its characters, learnt when it is read and kept for writing it back, and
// the conversions between those bytes and the UTF-16 text that the panes hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scribolt {

enum class TextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };
enum class LineEnd { CrLf, Lf, Cr };

struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1252;
    bool byteOrderMark = false;  // always set for UTF-16, which is known only by its mark
    // A text's first line end decides, a page's most common one (the first of those as common);
    // CR LF when there is none.
    LineEnd lineEnd = LineEnd::CrLf;

    bool operator==(const TextFormat&) const = default;
};

// The bytes of text a page is built from and generated pages are written in.
inline constexpr TextFormat kWindows1252Format{};

// What a file is read for: a text, which the conversion reads with every line break alike, or a
// page, which is written back byte for byte when it is saved unchanged.
enum class ReadFor { Text, Page };

// --- Kept codes ---------------------------------------------------------------------------------
// Pane text (the UTF-16 text of a pane, "\n" between lines) holds what a pane's document cannot
// hold as itself, or what a page writes otherwise than "\n" would be written, as a kept code:
// kKeptLead followed by one code unit. Such are a page's line ends other than its own (a lone CR
// or LF in a CR LF page, a CR LF in an LF page, U+2028, U+2029), the noncharacters U+FDD0 and
// U+FDD1 (which a document takes for frame marks) and a byte or unpaired surrogate that is not
// valid in the page's encoding. kKeptLead is never a character of pane text otherwise: a document
// cannot hold it, and a file's U+FDD0 is itself read as a kept code.
inline constexpr char16_t kKeptLead = 0xFDD0;
enum class KeptLineEnd : char16_t { Cr, Lf, CrLf, LineSeparator, ParagraphSeparator };

char16_t KeptByteCode(unsigned char byte);
char16_t KeptLineEndCode(KeptLineEnd lineEnd);
// Of U+FDD0 or U+FDD1.
char16_t KeptNonCharacterCode(char16_t nonCharacter);
// Of an unpaired surrogate of a UTF-16 page.
char16_t KeptUnitCode(char16_t surrogate);
bool IsKeptCode(char16_t unit);
bool IsKeptLineEnd(char16_t code);
// The character a pane shows for a kept code that is no line end: a byte's Windows-1252
// character, U+FFFD for the rest.
char16_t ShownUnitOf(char16_t code);

std::size_t CountLineFeeds(std::string_view text);

// What decides how a text file is read: a byte-order mark, or whether all of it is UTF-8 with
// some non-ASCII. Fed the file in pieces; each call returns how many bytes at the end of the
// piece it leaves for the next one (the next piece starts with them). Only a page is read as
// UTF-16, after its mark; a text is read as the command line reads it.
class TextFormatScan {
public:
    // Line feeds are counted only for a text that is to be held whole, to reserve its room.
    explicit TextFormatScan(bool countLineFeeds = false, ReadFor purpose = ReadFor::Text)
        : countLineFeeds_(countLineFeeds), page_(purpose == ReadFor::Page) {}

    std::size_t Feed(std::string_view piece, bool last);

    bool bom() const { return bom_; }
    bool readAsUtf8() const { return bom_ || (valid_ && nonAscii_); }
    std::size_t lineFeeds() const { return lineFeeds_; }
    TextFormat format() const;
    // How many units at most the pane text of a file of `bytes` takes (Utf16Decoder).
    std::size_t MaxUnits(std::uint64_t bytes) const;

private:
    std::size_t FeedUtf16(std::string_view piece, bool last);
    template <class UnitAt>
    void FindFirstLineEnd(std::size_t units, UnitAt unitAt, bool last);
    void CountLineEndBytes(std::string_view piece);
    template <class UnitAt>
    void CountLineEnds(std::size_t units, UnitAt unitAt, bool last);

    bool countLineFeeds_;
    bool page_;
    bool first_ = true;
    bool bom_ = false;
    std::optional<TextEncoding> utf16_;
    bool valid_ = true;
    bool nonAscii_ = false;
    std::size_t lineFeeds_ = 0;
    std::size_t lineEndBytes_ = 0;  // CR and LF bytes of a page, each of which may take two units
    enum class FirstEnd { Unseen, PendingCr, Seen } firstEnd_ = FirstEnd::Unseen;
    LineEnd lineEnd_ = LineEnd::CrLf;
    // A page's line ends of each kind, in the order of LineEnd, and a CR whose LF may follow.
    std::size_t lineEnds_[3] = {};
    bool pendingCr_ = false;
};

// Decodes the bytes of a text file into pane text. Fed in pieces like TextFormatScan.
class Utf16Decoder {
public:
    // For a text: one "\n" for every line break (CR LF, lone CR or lone LF). A byte that starts
    // no well-formed character of a UTF-8 file (possible only after a byte-order mark) stands for
    // its Windows-1252 character. Writes at most one unit per byte fed.
    Utf16Decoder(TextEncoding encoding, bool skipBom, char16_t* out)
        : encoding_(encoding), skipBom_(skipBom), out_(out) {}
    // For a page stored as `format` says: "\n" for each of its own line ends, and a kept code for
    // every other line end and every byte or unit not valid in its encoding, so that EncodeUtf16
    // gives the same bytes back. Writes at most TextFormatScan::MaxUnits units.
    Utf16Decoder(const TextFormat& format, char16_t* out);

    std::size_t Feed(std::string_view piece, bool last);
    // How many units were written.
    std::size_t size() const { return size_; }

private:
    template <bool utf8>
    void Append(std::string_view bytes);
    void AppendUtf16(std::string_view bytes, bool last);
    std::size_t HeldUtf16(std::string_view piece, bool last) const;
    void LineBreak(char16_t*& out, KeptLineEnd lineEnd) const;
    void Character(char16_t*& out, char32_t codePoint) const;

    TextEncoding encoding_;
    bool skipBom_;
    bool keep_ = false;  // a page's line ends and bytes
    KeptLineEnd ownLineEnd_ = KeptLineEnd::CrLf;
    char16_t* out_;
    std::size_t size_ = 0;
};

// Pane text as the bytes of a file in `format`, in one pass. "\n", U+2028 and U+2029 are line
// breaks, written as the format's line end; a kept code is written as what it keeps. In
// Windows-1252 a character with no byte becomes "&#N;"; an unpaired surrogate becomes U+FFFD
// (written "&#65533;" in Windows-1252).
std::string EncodeUtf16(std::u16string_view text, const TextFormat& format);

}  // namespace scribolt

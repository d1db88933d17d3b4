// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/ByteScan.h"
#include "convert/Cp1252.h"
#include "convert/Utf8.h"

namespace scribolt {

// --- Kept codes ---------------------------------------------------------------------------------

namespace {

// The code units after kKeptLead, all in the private use area.
constexpr char16_t kByteCodes = 0xE000;          // + the byte
// The enumerator's value is the offset, so KeptLineEnd::CrLf, the third one, is kept as 0xE102.
constexpr char16_t kLineEndCodes = 0xE100;       // + KeptLineEnd
constexpr char16_t kNonCharacterCodes = 0xE180;  // + 0 for U+FDD0, 1 for U+FDD1
// Covers both halves of the surrogates: 0xD800 becomes 0xE800 and 0xDFFF becomes 0xEFFF.
constexpr char16_t kUnitCodes = 0xE800;          // + the surrogate less 0xD800

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsKeptNonCharacter(char32_t codePoint) {
    return codePoint == 0xFDD0 || codePoint == 0xFDD1;
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

}  // namespace

char16_t KeptByteCode(unsigned char byte) {
    return char16_t(kByteCodes + byte);
}

char16_t KeptLineEndCode(KeptLineEnd lineEnd) {
    return char16_t(kLineEndCodes + char16_t(lineEnd));
}

// Valid only for U+FDD0 and U+FDD1, which give 0xE180 and 0xE181, the two codes of this range that
// IsKeptCode accepts.
char16_t KeptNonCharacterCode(char16_t nonCharacter) {
    return char16_t(kNonCharacterCodes + (nonCharacter - 0xFDD0));
}

char16_t KeptUnitCode(char16_t surrogate) {
    return char16_t(kUnitCodes + (surrogate - 0xD800));
}

// The upper bound relies on ParagraphSeparator being the last KeptLineEnd; a kind added after it
// is not recognised until the bound moves too.
bool IsKeptLineEnd(char16_t code) {
    return code >= kLineEndCodes && code <= KeptLineEndCode(KeptLineEnd::ParagraphSeparator);
}

// The ranges do not overlap, so a code tells by itself what it keeps. Sink::Kept depends on that
// and on their ascending order.
bool IsKeptCode(char16_t unit) {
    return (unit >= kByteCodes && unit < kByteCodes + 0x100) || IsKeptLineEnd(unit) ||
           unit == kNonCharacterCodes || unit == kNonCharacterCodes + 1 ||
           (unit >= kUnitCodes && unit < kUnitCodes + 0x800);
}

char16_t ShownUnitOf(char16_t code) {
    // A kept byte below 0x80, such as an odd last byte 0x41 of a UTF-16 page, misses this range
    // and is shown as U+FFFD.
    if (code >= kByteCodes + 0x80 && code < kByteCodes + 0x100) {
        return char16_t(Cp1252ToUnicode(static_cast<unsigned char>(code - kByteCodes)));
    }
    return IsKeptLineEnd(code) ? u'\n' : char16_t(0xFFFD);
}

std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    // When the last byte is a line feed, the next search covers zero bytes and returns null, which
    // ends the loop.
    for (const char* p = text.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
        ++count;
    }
    return count;
}

// --- TextFormatScan ----------------------------------------------------------------------------

namespace {

// The UTF-16 unit at byte `at`.
char16_t Utf16Unit(std::string_view bytes, std::size_t at, bool littleEndian) {
    // Needs at + 1 to be inside `bytes`. Going through unsigned char keeps a byte of 0x80 or more
    // from being sign-extended over the other half. The bytes 0D 00 give 0x000D in little-endian
    // order and 0x0D00 in big-endian order.
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return littleEndian ? char16_t(first | (second << 8)) : char16_t((first << 8) | second);
}

// True when the piece is a start of one of the byte-order marks that decide how a file is read.
bool MayBeginMark(std::string_view piece, bool page) {
    // An empty piece is a start of each mark too. For a page, the two bytes FF FE also count
    // although they are a whole mark, since the limit is the length of the three-byte one.
    return piece.size() < detail::kUtf8Bom.size() &&
           (detail::kUtf8Bom.starts_with(piece) ||
            (page && (kUtf16LeBom.starts_with(piece) || kUtf16BeBom.starts_with(piece))));
}

}  // namespace

// Bytes reported as held have changed no state, so they must come again at the start of the next
// piece, or they are missed. With `last` set nothing is held and a CR still waiting for its LF is
// settled as a lone CR.
std::size_t TextFormatScan::Feed(std::string_view piece, bool last) {
    if (first_ && !last && MayBeginMark(piece, page_)) {
        return piece.size();  // the rest of a byte-order mark may follow
    }
    // The marks are looked for once, at the very start of the file. They are not cut off here: a
    // UTF-8 mark goes through the checks below like other characters.
    if (first_) {
        bom_ = piece.starts_with(detail::kUtf8Bom);
        if (page_ && piece.starts_with(kUtf16LeBom)) {
            utf16_ = TextEncoding::Utf16Le;
        } else if (page_ && piece.starts_with(kUtf16BeBom)) {
            utf16_ = TextEncoding::Utf16Be;
        }
        first_ = false;
    }
    if (utf16_) {
        return FeedUtf16(piece, last);
    }
    // Keeps a character from being judged in halves: a piece that ends in E2 82 holds both bytes,
    // as E2 announces three. Held bytes are 0x80 or above, so no CR or LF is ever among them.
    const std::size_t held = last ? 0 : detail::IncompleteUtf8Tail(piece);
    const std::string_view whole = piece.substr(0, piece.size() - held);
    if (countLineFeeds_) {
        lineFeeds_ += CountLineFeeds(whole);
    }
    CountLineEndBytes(whole);
    // Where char is signed, a byte such as 0xE9 turns into the unit 0xFFE9. That does not matter,
    // as the units are compared with CR and LF only.
    const auto byteAt = [whole](std::size_t i) { return char16_t(whole[i]); };
    FindFirstLineEnd(whole.size(), byteAt, last);
    if (page_) {
        CountLineEnds(whole.size(), byteAt, last);
    }
    // One malformed character settles the matter for the whole file: valid_ is never set again, so
    // the loop body is skipped for later pieces. The step of at least one byte covers a length of
    // 0.
    for (std::size_t i = detail::FindStop<true>(whole, 0); valid_ && i < whole.size();
         i = detail::FindStop<true>(whole, i)) {
        const detail::Utf8Char c = detail::ReadUtf8(whole, i);
        valid_ = c.length != 0;
        nonAscii_ = true;
        i += std::max<std::size_t>(c.length, 1);
    }
    return held;
}

// Needs utf16_ to be set. The line end searches work on units rather than bytes, so the byte 0A
// inside U+010A is not taken for a line feed.
std::size_t TextFormatScan::FeedUtf16(std::string_view piece, bool last) {
    const std::size_t held = last ? 0 : piece.size() % 2;
    const std::string_view whole = piece.substr(0, piece.size() - held);
    CountLineEndBytes(whole);
    const bool littleEndian = *utf16_ == TextEncoding::Utf16Le;
    const auto unitAt = [whole, littleEndian](std::size_t i) {
        return Utf16Unit(whole, 2 * i, littleEndian);
    };
    FindFirstLineEnd(whole.size() / 2, unitAt, last);
    CountLineEnds(whole.size() / 2, unitAt, last);
    return held;
}

// Counts bytes even in UTF-16, where the 0A of U+010A is counted as well. The sum feeds only the
// upper bound of MaxUnits, so too high a count costs room but too low a one would overrun the
// decoder's output.
void TextFormatScan::CountLineEndBytes(std::string_view piece) {
    if (page_) {
        lineEndBytes_ +=
            CountLineFeeds(piece) + std::size_t(std::count(piece.begin(), piece.end(), '\r'));
    }
}

// Moves from Unseen to Seen, by way of PendingCr when a CR is the last unit of a piece and what
// follows it is not known yet. Once Seen, later pieces change nothing.
template <class UnitAt>
void TextFormatScan::FindFirstLineEnd(std::size_t units, UnitAt unitAt, bool last) {
    // An empty piece leaves the CR pending, as it does not show what follows.
    if (firstEnd_ == FirstEnd::PendingCr && units > 0) {
        lineEnd_ = unitAt(0) == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
        firstEnd_ = FirstEnd::Seen;
    }
    for (std::size_t at = 0; firstEnd_ == FirstEnd::Unseen && at < units; ++at) {
        const char16_t unit = unitAt(at);
        if (unit == u'\n') {
            lineEnd_ = LineEnd::Lf;
            firstEnd_ = FirstEnd::Seen;
        } else if (unit == u'\r' && at + 1 < units) {
            lineEnd_ = unitAt(at + 1) == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
            firstEnd_ = FirstEnd::Seen;
        } else if (unit == u'\r') {
            firstEnd_ = FirstEnd::PendingCr;
        }
    }
    // No LF can follow the end of the file, so the CR stands alone. This also covers a CR found by
    // the loop just above.
    if (last && firstEnd_ == FirstEnd::PendingCr) {
        lineEnd_ = LineEnd::Cr;
        firstEnd_ = FirstEnd::Seen;
    }
}

// A CR is counted one unit late, when the next unit shows whether it was alone. For CR CR LF the
// second CR settles the first as a lone one and becomes pending itself, then the LF makes it a CR
// LF: one of each.
template <class UnitAt>
void TextFormatScan::CountLineEnds(std::size_t units, UnitAt unitAt, bool last) {
    for (std::size_t at = 0; at < units; ++at) {
        const char16_t unit = unitAt(at);
        if (std::exchange(pendingCr_, false)) {
            ++lineEnds_[std::size_t(unit == u'\n' ? LineEnd::CrLf : LineEnd::Cr)];
            // This LF belongs to the CR LF just counted and must not be counted again as a lone
            // one.
            if (unit == u'\n') {
                continue;
            }
        }
        if (unit == u'\r') {
            pendingCr_ = true;
        } else if (unit == u'\n') {
            ++lineEnds_[std::size_t(LineEnd::Lf)];
        }
    }
    if (last && std::exchange(pendingCr_, false)) {
        ++lineEnds_[std::size_t(LineEnd::Cr)];
    }
}

TextFormat TextFormatScan::format() const {
    // A page writes its own line end for every line end it keeps no code for: the most common.
    LineEnd lineEnd = lineEnd_;
    // Starting from the first line end and replacing it only for a strictly higher count keeps it
    // when it shares the top count. With 3 LF and 3 CR LF, a file that began with LF stays LF. For
    // a text the counts are all zero, so its first line end stands.
    for (const LineEnd each : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
        if (lineEnds_[std::size_t(each)] > lineEnds_[std::size_t(lineEnd)]) {
            lineEnd = each;
        }
    }
    if (utf16_) {
        return {*utf16_, true, lineEnd};
    }
    // A pure ASCII file without a mark ends up as Windows-1252, as readAsUtf8 asks for some
    // non-ASCII.
    return {readAsUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252, bom_, lineEnd};
}

std::size_t TextFormatScan::MaxUnits(std::uint64_t bytes) const {
    // A lone line end of another kind than the page's own, and a byte that is not UTF-8 after a
    // UTF-8 mark, take two units; UTF-16 takes at most one a byte, but for an odd last byte.
    const std::uint64_t invalid = page_ && bom_ && !valid_ ? bytes : 0;
    // Meaningful only after the last piece has been fed, when the counts and valid_ are final.
    // Without a UTF-8 mark an invalid byte makes the file Windows-1252, where it takes one unit,
    // so `invalid` is needed only with the mark. The final 1 is for the odd last byte, kept as two
    // units.
    return std::size_t(bytes + lineEndBytes_ + invalid + 1);
}

// --- Utf16Decoder ------------------------------------------------------------------------------

namespace {

// The two enums list their kinds in different orders (LineEnd::CrLf is 0, KeptLineEnd::CrLf is 2),
// so a cast would not do.
KeptLineEnd KeptOf(LineEnd lineEnd) {
    switch (lineEnd) {
        case LineEnd::Lf:
            return KeptLineEnd::Lf;
        case LineEnd::Cr:
            return KeptLineEnd::Cr;
        case LineEnd::CrLf:
            break;
    }
    return KeptLineEnd::CrLf;
}

// Writes two units and returns the position after them; the caller must go on from the returned
// pointer.
char16_t* PutKept(char16_t* out, char16_t code) {
    *out++ = kKeptLead;
    *out++ = code;
    return out;
}

}  // namespace

// The mark is dropped from the pane text and lives on only in the format's byteOrderMark, from
// which EncodeUtf16 writes it again.
Utf16Decoder::Utf16Decoder(const TextFormat& format, char16_t* out)
    : encoding_(format.encoding),
      skipBom_(format.byteOrderMark),
      keep_(true),
      ownLineEnd_(KeptOf(format.lineEnd)),
      out_(out) {}

// Writes at out_ + size_ without knowing the size of the buffer, which must have the room the
// constructors state. Returned bytes have not been decoded and must start the next piece.
std::size_t Utf16Decoder::Feed(std::string_view piece, bool last) {
    if (IsUtf16(encoding_)) {
        // The flag must stay set until both bytes of the mark are here, or a first piece of one
        // byte would leave half of the mark in the text.
        if (skipBom_ && !last && piece.size() < 2) {
            return piece.size();
        }
        if (std::exchange(skipBom_, false)) {
            piece.remove_prefix(std::min<std::size_t>(piece.size(), 2));
        }
        const std::size_t held = HeldUtf16(piece, last);
        AppendUtf16(piece.substr(0, piece.size() - held), last);
        return held;
    }
    const bool utf8 = encoding_ == TextEncoding::Utf8;
    // Besides a cut UTF-8 character this holds back a CR at the end of the piece, so Append finds
    // a CR LF whole. It also clears skipBom_ once the mark is gone.
    const detail::DecodablePiece decodable = detail::TakeDecodable(piece, last, utf8, skipBom_);
    if (utf8) {
        Append<true>(decodable.now);
    } else {
        Append<false>(decodable.now);
    }
    return decodable.held;
}

// In an LF page a CR LF becomes 0xFDD0 0xE102, while a lone LF becomes a plain "\n". A text has
// keep_ unset, so its line breaks all become "\n".
void Utf16Decoder::LineBreak(char16_t*& out, KeptLineEnd lineEnd) const {
    if (!keep_ || lineEnd == ownLineEnd_) {
        *out++ = u'\n';
    } else {
        out = PutKept(out, KeptLineEndCode(lineEnd));
    }
}

// A character that is no CR or LF, read from a file.
void Utf16Decoder::Character(char16_t*& out, char32_t codePoint) const {
    // U+2028 and U+2029 must be kept as codes in a page, because EncodeUtf16 would write them as
    // the page's own line end if they stood as themselves.
    if (keep_ && codePoint == 0x2028) {
        out = PutKept(out, KeptLineEndCode(KeptLineEnd::LineSeparator));
    } else if (keep_ && codePoint == 0x2029) {
        // Done for a text as well, whatever keep_ says: a bare U+FDD0 could be taken for the lead
        // of a kept code.
        out = PutKept(out, KeptLineEndCode(KeptLineEnd::ParagraphSeparator));
    } else if (IsKeptNonCharacter(codePoint)) {
        out = PutKept(out, KeptNonCharacterCode(char16_t(codePoint)));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char16_t>(codePoint);
    } else {
        *out++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
}

// Expects a piece that TakeDecodable has cut, so that a character or CR LF broken off at the end
// can occur only in the last piece.
template <bool utf8>
void Utf16Decoder::Append(std::string_view bytes) {
    char16_t* out = out_ + size_;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A page must also stop at LF, which may need a kept code. In a text an LF is already the
        // "\n" wanted and is copied along with the run.
        const std::size_t stop = keep_ ? detail::FindStop<true, '\r', '\n'>(bytes, i)
                                       : detail::FindStop<true, '\r'>(bytes, i);
        for (; i < stop; ++i) {
            *out++ = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
        }
        if (i == bytes.size()) {
            break;
        }
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            const bool pair = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            LineBreak(out, pair               ? KeptLineEnd::CrLf
                           : bytes[i] == '\r' ? KeptLineEnd::Cr
                                              : KeptLineEnd::Lf);
            i += pair ? 2 : 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // For Windows-1252 the length is forced to 0, which leads to the table lookup below. In
        // UTF-8 the bytes C3 A9 give U+00E9 with length 2, while a stray FF gives length 0 and is
        // kept in a page as 0xFDD0 0xE0FF.
        const detail::Utf8Char c = utf8 ? detail::ReadUtf8(bytes, i) : detail::Utf8Char{0, 0};
        if (c.length != 0) {
            Character(out, c.codePoint);
            i += c.length;
        } else if (utf8 && keep_) {
            out = PutKept(out, KeptByteCode(byte));
            ++i;
        } else {
            *out++ = static_cast<char16_t>(Cp1252ToUnicode(byte));
            ++i;
        }
    }
    size_ = static_cast<std::size_t>(out - out_);
}

// An odd byte, and a last unit that may begin a surrogate pair or a CR LF, wait for the next
// piece.
std::size_t Utf16Decoder::HeldUtf16(std::string_view piece, bool last) const {
    if (last) {
        return 0;
    }
    const std::size_t odd = piece.size() % 2;
    // There is no whole unit to look at, so at most the odd byte waits.
    if (piece.size() - odd < 2) {
        return odd;
    }
    const char16_t unit =
        Utf16Unit(piece, piece.size() - odd - 2, encoding_ == TextEncoding::Utf16Le);
    // At most three bytes wait. The little-endian piece 41 00 0D 00 0A holds three: the odd 0A and
    // the CR before it, whose LF is only half here.
    return odd + (unit == u'\r' || (unit >= 0xD800 && unit <= 0xDBFF) ? 2 : 0);
}

// HeldUtf16 has kept back a CR or high surrogate at the end of the piece, so one without a next
// unit is alone for certain: it can occur only in the last piece.
void Utf16Decoder::AppendUtf16(std::string_view bytes, bool last) {
    const bool littleEndian = encoding_ == TextEncoding::Utf16Le;
    char16_t* out = out_ + size_;
    std::size_t i = 0;
    for (; i + 2 <= bytes.size(); i += 2) {
        const char16_t unit = Utf16Unit(bytes, i, littleEndian);
        const bool hasNext = i + 4 <= bytes.size();
        const char16_t next = hasNext ? Utf16Unit(bytes, i + 2, littleEndian) : 0;
        if (unit == u'\r' || unit == u'\n') {
            const bool pair = unit == u'\r' && hasNext && next == u'\n';
            LineBreak(out, pair            ? KeptLineEnd::CrLf
                           : unit == u'\r' ? KeptLineEnd::Cr
                                           : KeptLineEnd::Lf);
            // The loop itself steps over the first unit; this adds the second one of a pair.
            i += pair ? 2 : 0;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && hasNext && next >= 0xDC00 &&
                   next <= 0xDFFF) {
            *out++ = unit;
            *out++ = next;
            i += 2;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out = keep_ ? PutKept(out, KeptUnitCode(unit)) : (*out++ = 0xFFFD, out);
        } else {
            Character(out, unit);
        }
    }
    if (i < bytes.size() && last) {
        // An odd last byte: no unit at all.
        out = keep_ ? PutKept(out, KeptByteCode(static_cast<unsigned char>(bytes[i])))
                    : (*out++ = 0xFFFD, out);
    }
    size_ = static_cast<std::size_t>(out - out_);
}

// --- EncodeUtf16 -------------------------------------------------------------------------------

namespace {

// Appends characters to the bytes of a file in one encoding.
class Sink {
public:
    Sink(std::string& out, TextEncoding encoding) : out_(out), encoding_(encoding) {}

    // Works together with Unit: in UTF-16 it passes units on to Unit, and in the other encodings
    // Unit turns to it with U+FFFD, so the two cannot call each other endlessly.
    void CodePoint(char32_t codePoint) {
        switch (encoding_) {
            case TextEncoding::Windows1252:
                AppendCodePoint(out_, codePoint);
                return;
            case TextEncoding::Utf8:
                Utf8(codePoint);
                return;
            case TextEncoding::Utf16Le:
            case TextEncoding::Utf16Be:
                break;
        }
        if (codePoint < 0x10000) {
            Unit(char16_t(codePoint));
        } else {
            Unit(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
            Unit(char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        }
    }

    // A UTF-16 unit as it is; in another encoding it is no character.
    void Unit(char16_t unit) {
        if (!IsUtf16(encoding_)) {
            CodePoint(0xFFFD);
        } else if (encoding_ == TextEncoding::Utf16Le) {
            out_ += char(unit & 0xFF);
            out_ += char(unit >> 8);
        } else {
            out_ += char(unit >> 8);
            out_ += char(unit & 0xFF);
        }
    }

    // Goes through CodePoint so that the encoding applies: CR LF takes the four bytes 0D 00 0A 00
    // in UTF-16 little-endian.
    void LineEnd(KeptLineEnd lineEnd) {
        switch (lineEnd) {
            case KeptLineEnd::Cr:
                CodePoint(u'\r');
                return;
            case KeptLineEnd::Lf:
                CodePoint(u'\n');
                return;
            case KeptLineEnd::CrLf:
                CodePoint(u'\r');
                CodePoint(u'\n');
                return;
            case KeptLineEnd::LineSeparator:
                CodePoint(0x2028);
                return;
            case KeptLineEnd::ParagraphSeparator:
                CodePoint(0x2029);
                return;
        }
    }

    // Takes only what IsKeptCode accepts, as each branch relies on the lower ranges having been
    // ruled out.
    void Kept(char16_t code) {
        if (code < kByteCodes + 0x100) {
            // Written raw, past CodePoint: 0xE0FF has to give the single byte FF again, not a
            // character encoded anew.
            out_ += static_cast<char>(code - kByteCodes);
        } else if (IsKeptLineEnd(code)) {
            LineEnd(KeptLineEnd(code - kLineEndCodes));
        } else if (code < kUnitCodes) {
            CodePoint(0xFDD0 + (code - kNonCharacterCodes));
        } else {
            Unit(char16_t(0xD800 + (code - kUnitCodes)));
        }
    }

private:
    void Utf8(char32_t codePoint) {
        if (codePoint < 0x80) {
            out_ += static_cast<char>(codePoint);
            return;
        }
        if (codePoint < 0x800) {
            out_ += static_cast<char>(0xC0 | (codePoint >> 6));
        } else if (codePoint < 0x10000) {
            out_ += static_cast<char>(0xE0 | (codePoint >> 12));
            out_ += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        } else {
            out_ += static_cast<char>(0xF0 | (codePoint >> 18));
            out_ += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            out_ += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        }
        // The last continuation byte, shared by the two, three and four byte forms. U+20AC takes
        // the three byte branch and ends here as E2 82 AC.
        out_ += static_cast<char>(0x80 | (codePoint & 0x3F));
    }

    std::string& out_;
    TextEncoding encoding_;
};

bool IsLineBreak(char16_t unit) {
    return unit == u'\n' || unit == 0x2028 || unit == 0x2029;
}

// The code point at text[i], and how many units it takes.
std::pair<char32_t, std::size_t> CodePointAt(std::u16string_view text, std::size_t i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        // For 0xD83D 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return {0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2};
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return {0xFFFD, 1};  // an unpaired surrogate is no character
    }
    return {unit, 1};
}

// The characters at text[i] that are no run of plain ASCII, written to `sink`; how many units
// they took.
std::size_t EncodeAt(std::u16string_view text, std::size_t i, KeptLineEnd lineEnd, Sink& sink) {
    const char16_t unit = text[i];
    // Must come before the other cases, or the lead and its code would be written as two
    // characters. A lead without a kept code after it goes on as the ordinary character U+FDD0.
    if (unit == kKeptLead && i + 1 < text.size() && IsKeptCode(text[i + 1])) {
        sink.Kept(text[i + 1]);
        return 2;
    }
    if (IsLineBreak(unit)) {
        sink.LineEnd(lineEnd);
        return 1;
    }
    const auto [codePoint, units] = CodePointAt(text, i);
    sink.CodePoint(codePoint);
    return units;
}

}  // namespace

std::string EncodeUtf16(std::u16string_view text, const TextFormat& format) {
    const KeptLineEnd lineEnd = KeptOf(format.lineEnd);
    std::string out;
    Sink sink(out, format.encoding);
    if (IsUtf16(format.encoding)) {
        out.reserve(2 * text.size() + 2 * text.size() / 8 + 16);
        if (format.byteOrderMark) {
            // Written like other units, U+FEFF comes out as FF FE or FE FF according to the
            // encoding, the marks TextFormatScan looks for.
            sink.Unit(0xFEFF);
        }
        for (std::size_t i = 0; i < text.size();) {
            i += EncodeAt(text, i, lineEnd, sink);
        }
        return out;
    }
    // Room for a CR LF in every short line, so that a typical page never grows the string.
    out.reserve(text.size() + text.size() / 4 + 16);
    if (format.encoding == TextEncoding::Utf8 && format.byteOrderMark) {
        out += detail::kUtf8Bom;
    }
    for (std::size_t i = 0; i < text.size();) {
        // A run of ASCII other than line feeds is copied a byte a unit, in one go.
        std::size_t run = i;
        // A line feed ends the run because it may become CR or CR LF. The lead of a kept code is
        // above 0x80, so the run stops there too. These bytes are the same in Windows-1252 and
        // UTF-8, so one loop serves both.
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
        i += EncodeAt(text, i, lineEnd, sink);
    }
    return out;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file into the text a pane holds, and writing that text back in the file's own form.

#include "convert/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "convert/TextFile.h"
#include "tests/support/CpuTime.h"
#include "tests/support/Golden.h"

namespace scribolt {
namespace {

struct Decoded {
    std::u16string text;
    TextFormat format;
};

// Reads `bytes` as a file is read: scanned, then decoded, both in pieces of `pieceSize`, each
// piece starting with what the previous call held back.
template <class Stage>
void FeedInPieces(std::string_view bytes, std::size_t pieceSize, Stage& stage) {
    std::size_t held = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t take = std::min(pieceSize, bytes.size() - at);
        const bool last = take == 0;
        const std::string_view piece = bytes.substr(at - held, held + take);
        held = stage.Feed(piece, last);
        at += take;
        if (last) {
            return;
        }
    }
}

Decoded Decode(std::string_view bytes, std::size_t pieceSize) {
    TextFormatScan scan;
    FeedInPieces(bytes, pieceSize, scan);
    Decoded result{std::u16string(bytes.size(), u'\0'), scan.format()};
    Utf16Decoder decoder(result.format.encoding, result.format.byteOrderMark, result.text.data());
    FeedInPieces(bytes, pieceSize, decoder);
    result.text.resize(decoder.size());
    return result;
}

constexpr TextFormat kUtf8Lf{TextEncoding::Utf8, false, LineEnd::Lf};
constexpr TextFormat kUtf8CrLf{TextEncoding::Utf8, false, LineEnd::CrLf};
constexpr TextFormat kBomLf{TextEncoding::Utf8, true, LineEnd::Lf};
constexpr TextFormat kBomCrLf{TextEncoding::Utf8, true, LineEnd::CrLf};
constexpr TextFormat kCp1252CrLf{};
constexpr TextFormat kCp1252Lf{TextEncoding::Windows1252, false, LineEnd::Lf};
constexpr TextFormat kCp1252Cr{TextEncoding::Windows1252, false, LineEnd::Cr};

// Files whose line ends all follow the first: written back, they are the same bytes.
struct RoundTripCase {
    const char* name;
    std::string bytes;
    TextFormat format;
    std::u16string text;  // what the pane holds

    friend void PrintTo(const RoundTripCase& row, std::ostream* os) { *os << row.name; }
};

class RoundTripCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripCases, PaneHoldsTheCharactersAndWritesTheSameBytes) {
    const RoundTripCase& row = GetParam();
    for (const std::size_t pieceSize : {std::size_t(1), std::size_t(2), std::size_t(1) << 20}) {
        SCOPED_TRACE(pieceSize);
        const Decoded decoded = Decode(row.bytes, pieceSize);
        EXPECT_EQ(decoded.format, row.format);
        EXPECT_TRUE(decoded.text == row.text);
        EXPECT_EQ(EncodeUtf16(decoded.text, decoded.format), row.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , RoundTripCases,
    ::testing::Values(
        RoundTripCase{"utf8_lf", "Caf\xC3\xA9 \xE2\x98\x83\nna\xC3\xAFve\n", kUtf8Lf,
                      u"Caf\u00e9 \u2603\nna\u00efve\n"},
        RoundTripCase{"utf8_crlf",
                      "\xE2\x82\xAC"
                      "5\r\nx",
                      kUtf8CrLf, u"\u20ac5\nx"},
        RoundTripCase{"bom_lf",
                      "\xEF\xBB\xBF"
                      "a\xE2\x80\x94\n",
                      kBomLf, u"a\u2014\n"},
        RoundTripCase{"bom_crlf",
                      "\xEF\xBB\xBF"
                      "a\r\n\r\nb",
                      kBomCrLf, u"a\n\nb"},
        RoundTripCase{"bom_ascii_only",
                      "\xEF\xBB\xBF"
                      "abc",
                      kBomCrLf, u"abc"},
        RoundTripCase{"astral_character", "\xF0\x9F\x98\x80\n", kUtf8Lf, u"\U0001F600\n"},
        RoundTripCase{"windows_1252_crlf", "caf\xE9\r\n\x80\x81\r\n", kCp1252CrLf,
                      u"caf\u00e9\n\u20ac\u0081\n"},
        RoundTripCase{"windows_1252_lf", "caf\xE9\nb\n", kCp1252Lf, u"caf\u00e9\nb\n"},
        RoundTripCase{"windows_1252_cr", "a\rb\r", kCp1252Cr, u"a\nb\n"},
        RoundTripCase{"no_line_end", "plain", kCp1252CrLf, u"plain"},
        RoundTripCase{"empty", "", kCp1252CrLf, u""}),
    testing::RowName());

// The pane path and the command line's path read every file alike: the pane's text, as Windows-1252
// text, is what the converter reads from the same file.
TEST(Utf16Decoder, AgreesWithTheWindows1252TextOfTheFile) {
    const std::string files[] = {
        "a\rb\nc\r\nd\n\re",
        "\xEF\xBB\xBF\xE9t\xC3\xA9",  // a byte that is no UTF-8 after a byte-order mark
        "\xC3\xA9 and \xE9",          // not UTF-8 at all
        "\xC0\xAF\xC3\xA9",
        "snow \xE2\x98\x83 \xF0\x9F\x98\x80",
        std::string("nul\0byte\r", 9),
        "\xC2\x81\xC3\xA9\r",
        "a\xEF\xB7\x90\xEF\xB7\x91z",  // noncharacters, kept codes in a pane
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
            const Decoded decoded = Decode(bytes, pieceSize);
            EXPECT_EQ(EncodeUtf16(decoded.text, kWindows1252Format), DecodeTextFile(bytes));
        }
    }
}

struct EncodeCase {
    const char* name;
    std::u16string text;
    TextFormat format;
    std::string bytes;

    friend void PrintTo(const EncodeCase& row, std::ostream* os) { *os << row.name; }
};

class EncodeCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeCases, WritesTheFormatsBytes) {
    EXPECT_EQ(EncodeUtf16(GetParam().text, GetParam().format), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    , EncodeCases,
    ::testing::Values(EncodeCase{"outside_windows_1252_becomes_a_reference", u"\u2603\u0416\u20ac",
                                 kCp1252CrLf, "&#9731;&#1046;\x80"},
                      EncodeCase{"utf8_keeps_the_character", u"\u2603\u0416", kUtf8Lf,
                                 "\xE2\x98\x83\xD0\x96"},
                      EncodeCase{"block_and_line_separators_are_line_breaks", u"a\u2029b\u2028c\nd",
                                 kCp1252CrLf, "a\r\nb\r\nc\r\nd"},
                      EncodeCase{"unpaired_surrogate_in_utf8",
                                 std::u16string{u'a', char16_t(0xD800), u'b'}, kUtf8Lf,
                                 "a\xEF\xBF\xBD"
                                 "b"},
                      EncodeCase{"unpaired_surrogate_in_windows_1252",
                                 std::u16string{char16_t(0xDC00), u'b'}, kCp1252CrLf, "&#65533;b"},
                      EncodeCase{"astral_reference", u"\U0001F600", kCp1252CrLf, "&#128512;"},
                      EncodeCase{"bom_first", u"x\n", kBomCrLf,
                                 "\xEF\xBB\xBF"
                                 "x\r\n"}),
    testing::RowName());

// --- Pages ------------------------------------------------------------------------------------

// The bytes of UTF-16 text, with its byte-order mark.
std::string Utf16Bytes(std::u16string_view text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = char(unit & 0xFF);
        const char high = char(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

struct DecodedPage {
    std::u16string text;
    TextFormat format;
    std::size_t room = 0;  // the units made room for
};

DecodedPage DecodePage(std::string_view bytes, std::size_t pieceSize) {
    TextFormatScan scan(false, ReadFor::Page);
    FeedInPieces(bytes, pieceSize, scan);
    DecodedPage result{{}, scan.format(), scan.MaxUnits(bytes.size())};
    result.text.assign(result.room, u'\0');
    Utf16Decoder decoder(result.format, result.text.data());
    FeedInPieces(bytes, pieceSize, decoder);
    result.text.resize(decoder.size());
    return result;
}

std::u16string Kept(char16_t code) {
    return {kKeptLead, code};
}

const std::u16string kKeptCr = Kept(KeptLineEndCode(KeptLineEnd::Cr));
const std::u16string kKeptLf = Kept(KeptLineEndCode(KeptLineEnd::Lf));
const std::u16string kKeptCrLf = Kept(KeptLineEndCode(KeptLineEnd::CrLf));
const std::u16string kKeptLs = Kept(KeptLineEndCode(KeptLineEnd::LineSeparator));
const std::u16string kKeptPs = Kept(KeptLineEndCode(KeptLineEnd::ParagraphSeparator));

// Pages of every kind, whatever their line ends and bytes: read as a page and written back, they
// are the same bytes, wherever the pieces part.
struct PageCase {
    const char* name;
    std::string bytes;
    TextFormat format;
    std::u16string text;  // what the pane is given

    friend void PrintTo(const PageCase& row, std::ostream* os) { *os << row.name; }
};

class PageCases : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageCases, ReadAsAPageAndWrittenBackTheyAreTheSameBytes) {
    const PageCase& row = GetParam();
    for (const std::size_t pieceSize :
         {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(1) << 20}) {
        SCOPED_TRACE(pieceSize);
        const DecodedPage decoded = DecodePage(row.bytes, pieceSize);
        EXPECT_EQ(decoded.format, row.format);
        EXPECT_TRUE(decoded.text == row.text);
        EXPECT_LE(decoded.text.size(), decoded.room);
        EXPECT_EQ(EncodeUtf16(decoded.text, decoded.format), row.bytes);
    }
}

constexpr TextFormat kCp1252CrLfPage{};
constexpr TextFormat kUtf16LeCrLf{TextEncoding::Utf16Le, true, LineEnd::CrLf};
constexpr TextFormat kUtf16LeLf{TextEncoding::Utf16Le, true, LineEnd::Lf};
constexpr TextFormat kUtf16BeLf{TextEncoding::Utf16Be, true, LineEnd::Lf};

INSTANTIATE_TEST_SUITE_P(
    , PageCases,
    ::testing::Values(
        PageCase{"one_crlf_in_an_lf_page", "a\nb\r\nc\n", kCp1252Lf, u"a\nb" + kKeptCrLf + u"c\n"},
        PageCase{"lone_lf_and_cr_in_a_crlf_page", "a\r\nb\nc\rd\r\n", kCp1252CrLfPage,
                 u"a\nb" + kKeptLf + u"c" + kKeptCr + u"d\n"},
        PageCase{"most_common_line_end_is_the_pages_own", "a\nb\r\nc\r\nd\r\n", kCp1252CrLfPage,
                 u"a" + kKeptLf + u"b\nc\nd\n"},
        PageCase{"cr_page_with_an_lf", "a\rb\nc\r", kCp1252Cr, u"a\nb" + kKeptLf + u"c\n"},
        PageCase{"crlf_page_ending_in_a_lone_cr", "\xE9\r\n\x80\r", kCp1252CrLfPage,
                 u"\u00e9\n\u20ac" + kKeptCr},
        PageCase{"separators_and_noncharacters_in_utf8",
                 "a\xE2\x80\xA8"
                 "b\xE2\x80\xA9"
                 "c\xEF\xB7\x90"
                 "d\xEF\xB7\x91\n",
                 kUtf8Lf,
                 u"a" + kKeptLs + u"b" + kKeptPs + u"c" + Kept(KeptNonCharacterCode(0xFDD0)) +
                     u"d" + Kept(KeptNonCharacterCode(0xFDD1)) + u"\n"},
        PageCase{"byte_e9_after_a_utf8_mark",
                 "\xEF\xBB\xBF"
                 "caf\xE9 \xC3\xA9\r\n",
                 kBomCrLf, u"caf" + Kept(KeptByteCode(0xE9)) + u" \u00e9\n"},
        PageCase{"malformed_utf8_after_a_mark", "\xEF\xBB\xBF\xC0\xAF\xED\xA0\x80\xE2\x82",
                 kBomCrLf,
                 Kept(KeptByteCode(0xC0)) + Kept(KeptByteCode(0xAF)) + Kept(KeptByteCode(0xED)) +
                     Kept(KeptByteCode(0xA0)) + Kept(KeptByteCode(0x80)) +
                     Kept(KeptByteCode(0xE2)) + Kept(KeptByteCode(0x82))},
        PageCase{"utf16le_crlf", Utf16Bytes(u"Caf\u00e9\r\n<b>\u2603</b>\r\n", true), kUtf16LeCrLf,
                 u"Caf\u00e9\n<b>\u2603</b>\n"},
        PageCase{"utf16le_mixed_line_ends", Utf16Bytes(u"a\nb\r\nc\rd\u2028e\u2029f\uFDD0", true),
                 kUtf16LeLf,
                 u"a\nb" + kKeptCrLf + u"c" + kKeptCr + u"d" + kKeptLs + u"e" + kKeptPs + u"f" +
                     Kept(KeptNonCharacterCode(0xFDD0))},
        PageCase{"utf16be_astral", Utf16Bytes(u"x\ny\U0001F600\n", false), kUtf16BeLf,
                 u"x\ny\U0001F600\n"},
        PageCase{"utf16le_unpaired_surrogates_and_an_odd_byte",
                 Utf16Bytes(std::u16string{u'a', char16_t(0xD800), u'\n', char16_t(0xDC00)}, true) +
                     "\x41",
                 kUtf16LeLf,
                 u"a" + Kept(KeptUnitCode(0xD800)) + u"\n" + Kept(KeptUnitCode(0xDC00)) +
                     Kept(KeptByteCode(0x41))},
        PageCase{"utf16_mark_alone", "\xFF\xFE", kUtf16LeCrLf, u""},
        PageCase{"one_byte_that_begins_a_mark", "\xFF", kCp1252CrLfPage, u"\u00ff"}),
    testing::RowName());

// Line breaks are written in one pass: a page with four times the lines takes about four times
// as long, not sixteen. Processor time, best of seven, keeps a busy machine from failing it.
TEST(EncodeUtf16, LineBreaksCostLinearTime) {
    std::vector<char> scratch(64 << 20);
    const auto lines = [](std::size_t count) {
        std::u16string text;
        text.reserve(count * 8);
        for (std::size_t i = 0; i < count; ++i) {
            text += u"<p>ab\u2029";
        }
        return text;
    };
    // Both sizes are well past the processor's caches, which a smaller text would fit in and
    // run faster for: that alone had made four times the lines cost over eight times as much.
    const std::u16string quarterText = lines(1'000'000);
    const std::u16string wholeText = lines(4'000'000);
    // The rounds of the two sizes take turns, so that a busy spell of the machine (which slows
    // memory, not only the clock) falls on both alike.
    double quarter = 1e300;
    double whole = 1e300;
    for (int round = 0; round < 7; ++round) {
        for (const auto& [text, best] :
             {std::pair{&quarterText, &quarter}, std::pair{&wholeText, &whole}}) {
            *best = std::min(
                *best, testing::BestCpuSeconds(
                           1,
                           // Each starts from memory, not from the cache.
                           [&](int) { std::fill(scratch.begin(), scratch.end(), char(round)); },
                           [&, text = text] {
                               EXPECT_EQ(EncodeUtf16(*text, kCp1252CrLf).size(),
                                         text->size() / 6 * 7);
                           }));
        }
    }
    // A cost that grows with the square of the lines would take sixteen times as long.
    EXPECT_LT(whole, 10 * quarter) << "1 M lines: " << quarter << " s, 4 M lines: " << whole;
}

}  // namespace
}  // namespace scribolt

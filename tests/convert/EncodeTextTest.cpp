// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/EncodeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/ReferenceEncoder.h"

#include "tests/support/Golden.h"

namespace scribolt {

void PrintTo(EncodePath path, std::ostream* os) {
    *os << EncodePathName(path);
}

namespace {

struct EncodeCase {
    const char* name;
    std::string source;
    std::string body;

    friend void PrintTo(const EncodeCase& row, std::ostream* os) { *os << row.name; }
};

class EncodeTextCases : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextCases, GivesTheExpectedBody) {
    EXPECT_EQ(EncodeText(GetParam().source), GetParam().body);
    EXPECT_EQ(testing::ReferenceEncode(GetParam().source), GetParam().body) << "reference";
}

INSTANTIATE_TEST_SUITE_P(
    , EncodeTextCases,
    ::testing::Values(
        EncodeCase{"empty", "", ""}, EncodeCase{"plain_words", "Hello world", "Hello world"},
        EncodeCase{"paragraph_per_line_break", "a\r\nb", "a\r\n<P>\r\nb"},
        EncodeCase{"two_line_breaks", "\r\n\r\n", "\r\n<P>\r\n\r\n<P>\r\n"},
        EncodeCase{"footnote_mark", "note.1 here", "note&#46;<sup>1</sup> here"},
        EncodeCase{"footnote_nine", "a.9 b", "a&#46;<sup>9</sup> b"},
        EncodeCase{"no_footnote_before_line_end", "note.1\r\nx", "note&#46;1\r\n<P>\r\nx"},
        EncodeCase{"no_footnote_for_two_digits", "a.10 b", "a&#46;10 b"},
        EncodeCase{"no_footnote_for_zero", "a.0 b", "a&#46;0 b"},
        EncodeCase{"digit_first_in_text", "1 a", "1 a"},
        EncodeCase{"digit_last_in_text", "a.1", "a&#46;1"},
        EncodeCase{"footnote_after_stop_ending_a_tag", "<b>x</b>.2 y",
                   "<b>x</b>&#46;<sup>2</sup> y"},
        EncodeCase{"email_address", "me@x.org", "me&#64;x&#46;org"},
        EncodeCase{"email_inside_tag", "<a href=\"mailto:me@x.org\">me</a>",
                   "<a href=\"mailto:me&#64;x&#46;org\">me</a>"},
        EncodeCase{"bold_tags_pass", "<b>x.y</b>", "<b>x&#46;y</b>"},
        EncodeCase{"typed_reference_passes", "a&#8212;b.", "a&#8212;b&#46;"},
        EncodeCase{"named_reference_passes", "&amp;.", "&amp;&#46;"},
        EncodeCase{"lone_ampersand_is_text", "Tom & Jerry.\r\nNext",
                   "Tom & Jerry&#46;\r\n<P>\r\nNext"},
        EncodeCase{"lone_less_than_is_text", "a < b.\r\nc", "a < b&#46;\r\n<P>\r\nc"},
        EncodeCase{"less_than_before_digit", "a <3 b.", "a <3 b&#46;"},
        EncodeCase{"less_than_before_digit_opens_no_tag", "a <3 b.1 c\xe9\r\n",
                   "a <3 b&#46;<sup>1</sup> c&#233;\r\n<P>\r\n"},
        EncodeCase{"greater_than_outside_tag", "a > b.", "a > b&#46;"},
        EncodeCase{"reference_ended_by_stop", "AT&T.", "AT&T&#46;"},
        EncodeCase{"reference_ended_by_line_break", "&amp x\r\ny", "&amp x\r\n<P>\r\ny"},
        EncodeCase{"tag_and_reference_together", "<a&x.y;z.>", "<a&x&#46;y;z&#46;>"},
        EncodeCase{"less_than_ampersand_at_end", "<&x", "<&x"},
        EncodeCase{"ampersand_at_end", "a &", "a &"}, EncodeCase{"less_than_at_end", "a <", "a <"},
        EncodeCase{"unclosed_tag_keeps_line_breaks", "<b x.\r\ny@\xe9", "<b x&#46;\r\ny&#64;\xe9"},
        EncodeCase{"tag_kinds", "</b><!-- x. --><?xml?>", "</b><!-- x&#46; --><?xml?>"},
        EncodeCase{"accents_inside_tag_unchanged", "<a \xe9>\xe9", "<a \xe9>&#233;"},
        EncodeCase{"table_bytes", "\xe9\xe8\x83", "&#233;&#232;&#402;"},
        EncodeCase{"bytes_outside_table", "\x80\xe3\xc3", "\x80\xe3\xc3"},
        EncodeCase{"nul_byte_kept", std::string("a\0b.", 4), std::string("a\0b&#46;", 8)}),
    testing::RowName());

TEST(EncodeText, EveryByteAloneFollowsTheReferenceTable) {
    const auto& numbers = testing::ReferenceNumbers();
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const std::string source(1, static_cast<char>(byte));
        std::string expected = source;
        if (numbers.count(byte)) {
            expected = "&#" + std::to_string(numbers.at(byte)) + ";";
        } else if (byte == '@') {
            expected = "&#64;";
        } else if (byte == '.') {
            expected = "&#46;";
        } else if (byte == '\n') {
            expected = "\n<P>\r\n";
        }
        EXPECT_EQ(EncodeText(source), expected) << "byte " << value;
    }
    EXPECT_EQ(numbers.size(), 38u);
}

// Random texts dense in the bytes that steer the state machine, so that every interplay of tag
// mode, references, footnotes and the fast runs between them is met. Long quiet runs let the
// block paths take whole blocks between the steering bytes.
std::string RandomSteeringText(std::mt19937& random, std::size_t length) {
    static const std::string alphabet = "<>&;#.@1 0aZ/!?\r\n\xe9\x80x-";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> runLength(0, 40);
    std::uniform_int_distribution<int> longRun(0, 200);
    std::string text;
    while (text.size() < length) {
        text += alphabet[pick(random)];
        if (pick(random) == 0) {
            text.append(static_cast<std::size_t>(runLength(random)), 'q');  // long quiet runs
        } else if (pick(random) == 1) {
            text.append(static_cast<std::size_t>(longRun(random)), 'q');
        }
    }
    return text;
}

// Prose with a stop every few bytes, some of every kind: full stops, footnote marks, at signs,
// line breaks, accented bytes in and out of the table, tags and references.
std::string RandomProse(std::mt19937& random, std::size_t length) {
    static const std::vector<std::string> pieces = {
        "word ",     "other ",  "x. ", ".1 ",      ".9 ",       ".0 ",          "a.12 ",
        "me@x.org ", "\r\n",    "\n",  "caf\xe9 ", "\xe3\x80 ", "<b>bold</b> ", "<a href=\"x.y\">",
        "a < b ",    "&amp;. ", ">",   "&#8212;",  "\x83\xff",  "..",           ".",
    };
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> quiet(0, 90);
    std::string text;
    while (text.size() < length) {
        text += pieces[pick(random)];
        text.append(static_cast<std::size_t>(quiet(random)), 'q');
    }
    text.resize(length);
    return text;
}

// The string sink writes in place behind what the string holds, into room it makes and trims.
TEST(EncodeText, EncodingIntoAStringAppendsToWhatItHolds) {
    const std::string source = std::string(200000, 'q') + ".1 caf\xe9\n";
    std::string page = "head\r\n";
    {
        StringSink sink(page);
        EncodeText(source, sink);
        sink.Append("foot");
    }
    EXPECT_EQ(page, "head\r\n" + testing::ReferenceEncode(source) + "foot");
}

TEST(EncodeText, EveryPathCanBeForcedOnOneThreadAlone) {
    const std::vector<EncodePath> paths = SupportedEncodePaths();
    ASSERT_EQ(paths.front(), EncodePath::kBytes);
    const EncodePath fastest = ActiveEncodePath();
    EXPECT_EQ(fastest, paths.back());
    for (EncodePath path : paths) {
        ForcedEncodePath forced(path);
        EXPECT_EQ(ActiveEncodePath(), path);
        EncodePath elsewhere = path;
        std::thread([&] { elsewhere = ActiveEncodePath(); }).join();
        EXPECT_EQ(elsewhere, fastest) << EncodePathName(path);
    }
    EXPECT_EQ(ActiveEncodePath(), fastest);
}

// Every way of encoding must give the body of the step-by-step reference, whole and in pieces.
class EncodePaths : public ::testing::TestWithParam<EncodePath> {
protected:
    ForcedEncodePath forced_{GetParam()};
};

TEST_P(EncodePaths, AgreeWithTheStepByStepReferenceOnRandomTexts) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 30000; ++round) {
        const std::string source = round < 20000 ? RandomSteeringText(random, round % 97)
                                                 : RandomProse(random, round % 700);
        ASSERT_EQ(EncodeText(source), testing::ReferenceEncode(source)) << "source: " << source;
    }
}

// Each stop at each place of a block, and a footnote mark or a tag opener cut by a block's
// edge: one steering sequence slid across a quiet text.
TEST_P(EncodePaths, AgreeWithTheReferenceWhereverAStopFalls) {
    for (const std::string stops : {".1 ", "@", "\n", "\xe9", "\xe3", "<b>", "< ", "x.<i>.2 y"}) {
        for (std::size_t at = 0; at < 200; ++at) {
            std::string source(300, 'q');
            source.replace(at, stops.size(), stops);
            ASSERT_EQ(EncodeText(source), testing::ReferenceEncode(source))
                << "\"" << stops << "\" at " << at;
        }
    }
}

// A text in a buffer of exactly its size, so that the address sanitizer sees any read past it.
std::string EncodeExactlySized(const std::string& text) {
    const std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return EncodeText(std::string_view(bytes.get(), text.size()));
}

// The blocks near the end of a text: a footnote mark taken with the full stop that ends a block
// must not make the rest of that block be copied from past the text.
TEST_P(EncodePaths, ReadNothingPastTheTextNearItsEnd) {
    for (std::size_t size = 130; size < 300; ++size) {
        for (const std::string stops : {".1 ", "<b>.", "\xe9@"}) {
            std::string source = "@" + std::string(size - 1, 'q');
            source.replace(size - 65, stops.size(), stops);
            ASSERT_EQ(EncodeExactlySized(source), testing::ReferenceEncode(source))
                << "\"" << stops << "\" in " << size;
        }
    }
}

TEST_P(EncodePaths, PiecesJoinToTheWholeBody) {
    std::mt19937 random(7);
    const std::string source = RandomProse(random, 20000);
    const std::string whole = testing::ReferenceEncode(source);
    for (std::size_t chunk : {1u, 3u, 64u, 100u, 4096u}) {
        std::string joined;
        EncodeText(
            source, [&](std::string_view piece) { joined.append(piece); }, chunk);
        EXPECT_EQ(joined, whole) << "chunk " << chunk;
    }
}

// Text read from a file arrives in pieces of any size; the body must not depend on where they
// end (a tag, a reference or a footnote mark cut in two).
TEST_P(EncodePaths, SourceInPiecesGivesTheSameBody) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> smallPiece(0, 40);   // 16 and more take the bridge
    std::uniform_int_distribution<std::size_t> largePiece(0, 400);  // long enough for blocks
    for (int round = 0; round < 6000; ++round) {
        const bool steering = round < 3000;
        const std::string source =
            steering ? RandomSteeringText(random, round % 200) : RandomProse(random, round % 1500);
        std::string body;
        BodyEncoder encoder([&](std::string_view piece) { body.append(piece); },
                            steering || round % 3 == 0 ? 1 + round % 5 : 1 << 16);
        for (std::size_t at = 0; at < source.size();) {
            const std::size_t wanted = steering ? smallPiece(random) : largePiece(random);
            const std::size_t size = std::min(wanted, source.size() - at);
            encoder.Feed(std::string_view(source).substr(at, size));
            at += size;
        }
        encoder.Finish();
        ASSERT_EQ(body, testing::ReferenceEncode(source)) << "source: " << source;
    }
}

INSTANTIATE_TEST_SUITE_P(, EncodePaths, ::testing::ValuesIn(SupportedEncodePaths()),
                         [](const auto& row) { return std::string(EncodePathName(row.param)); });

}  // namespace
}  // namespace scribolt

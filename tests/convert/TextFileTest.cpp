// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "convert/FileCalls.h"
#include "convert/FileError.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WholeTextFile.h"

#include "tests/support/Golden.h"

namespace scribolt {
namespace {

// Checks how a file's bytes, in UTF-8 or Windows-1252, become Windows-1252 text with CR LF line
// ends. Two tables of rows pin the decoding rules with expected text written by hand. The later
// tests mostly take DecodeTextFile's result for the whole bytes as the right answer and compare it
// with what arrives piece by piece from files and streams, so they depend on the tables having
// settled the rules first. Input files live in a TempFolder, and planned faults make chosen system
// calls fail while a stream is being read.
struct DecodeCase {
    const char* name;
    std::string fileBytes;
    // Expected Windows-1252 bytes, so an e-acute is the single byte E9. A character that has no
    // byte there stands as a decimal reference.
    std::string text;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a
    // dump of its members.
    friend void PrintTo(const DecodeCase& row, std::ostream* os) { *os << row.name; }
};

class DecodeTextFileCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextFileCases, GivesTheWindows1252Text) {
    EXPECT_EQ(DecodeTextFile(GetParam().fileBytes), GetParam().text);
}

// Without a byte-order mark, one malformed sequence makes the whole file Windows-1252, so a valid
// C3 A9 beside a stray E9 stays two bytes. After a mark the file stays UTF-8 and just the
// malformed bytes are kept as they are. The snowman, E2 98 83, is 0x2603, hence &#9731;. Literals
// are split after \xBF because a hex escape would swallow a following "a", "b" or "c" as further
// digits. The NUL row passes lengths, since a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    , DecodeTextFileCases,
    ::testing::Values(
        DecodeCase{"empty", "", ""}, DecodeCase{"ascii_crlf_unchanged", "a\r\nb\r\n", "a\r\nb\r\n"},
        DecodeCase{"utf8_with_bom",
                   "\xEF\xBB\xBF"
                   "caf\xC3\xA9\n",
                   "caf\xE9\r\n"},
        DecodeCase{"utf8_without_bom", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
        DecodeCase{"bom_and_ascii_only",
                   "\xEF\xBB\xBF"
                   "abc",
                   "abc"},
        DecodeCase{"windows_1252", "caf\xE9\r\n\x80", "caf\xE9\r\n\x80"},
        DecodeCase{"invalid_utf8_is_windows_1252", "\xC3\xA9 and \xE9", "\xC3\xA9 and \xE9"},
        DecodeCase{"overlong_form_is_not_utf8", "\xC0\xAF\xC3\xA9", "\xC0\xAF\xC3\xA9"},
        // An overlong "/" and an overlong euro sign, whose lead bytes begin real characters.
        DecodeCase{"overlong_three_byte_form_is_not_utf8", "\xE0\x80\xAF\xC3\xA9",
                   "\xE0\x80\xAF\xC3\xA9"},
        DecodeCase{"overlong_four_byte_form_is_not_utf8", "\xF0\x82\x82\xAC\xC3\xA9",
                   "\xF0\x82\x82\xAC\xC3\xA9"},
        DecodeCase{"overlong_forms_after_bom_are_kept_as_bytes",
                   "\xEF\xBB\xBF\xE0\x80\xAF \xF0\x82\x82\xAC", "\xE0\x80\xAF \xF0\x82\x82\xAC"},
        DecodeCase{"encoded_surrogate_is_not_utf8", "\xED\xA0\x80", "\xED\xA0\x80"},
        DecodeCase{"truncated_sequence_is_not_utf8", "ab\xC3", "ab\xC3"},
        DecodeCase{"invalid_byte_after_bom_is_kept", "\xEF\xBB\xBF\xE9t\xC3\xA9", "\xE9t\xE9"},
        DecodeCase{"character_outside_windows_1252", "snow \xE2\x98\x83", "snow &#9731;"},
        DecodeCase{"four_byte_character", "\xF0\x9F\x98\x80.", "&#128512;."},
        DecodeCase{"unassigned_byte_code_point", "\xC2\x81\xC3\xA9", "\x81\xE9"},
        DecodeCase{"lone_lf", "a\nb\n", "a\r\nb\r\n"},
        DecodeCase{"lone_cr", "a\rb\r", "a\r\nb\r\n"},
        DecodeCase{"mixed_line_ends", "a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        DecodeCase{"nul_byte_kept", std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)}),
    testing::RowName());

// Unlike the rows above, these name the encoding to use, and the bytes are often ones the
// automatic rule would read differently.
struct ChosenEncodingCase {
    const char* name;
    ReadEncoding encoding;
    std::string fileBytes;
    std::string text;

    friend void PrintTo(const ChosenEncodingCase& row, std::ostream* os) { *os << row.name; }
};

class ChosenEncodingCases : public ::testing::TestWithParam<ChosenEncodingCase> {};

// The same text whether decoded at once or read from a file in pieces.
TEST_P(ChosenEncodingCases, OverridesTheAutomaticRule) {
    const ChosenEncodingCase& row = GetParam();
    EXPECT_EQ(DecodeTextFile(row.fileBytes, row.encoding), row.text);
    testing::TempFolder folder;
    const std::string path = folder.Write("in.txt", row.fileBytes);
    EXPECT_EQ(testing::WholeTextFile(path, row.encoding), row.text);
}

// Choosing Windows-1252 turns off both UTF-8 detection and the dropping of the mark, while line
// ends are still made CR LF. Choosing UTF-8 holds even when a byte is malformed: in "caf\xE9
// \xE2\x82\xAC" the E9 is kept and the euro sign still becomes 80, where the automatic rule would
// keep all the bytes.
INSTANTIATE_TEST_SUITE_P(
    , ChosenEncodingCases,
    ::testing::Values(
        ChosenEncodingCase{"utf8_read_as_windows_1252", ReadEncoding::Windows1252, "caf\xC3\xA9\n",
                           "caf\xC3\xA9\r\n"},
        ChosenEncodingCase{"bom_kept_as_windows_1252", ReadEncoding::Windows1252, "\xEF\xBB\xBFx",
                           "\xEF\xBB\xBFx"},
        ChosenEncodingCase{"windows_1252_read_as_utf8_keeps_bytes", ReadEncoding::Utf8,
                           "caf\xE9 \xE2\x82\xAC", "caf\xE9 \x80"},
        ChosenEncodingCase{"ascii_utf8_without_bom", ReadEncoding::Utf8, "a\rb", "a\r\nb"},
        ChosenEncodingCase{"bom_dropped_as_utf8", ReadEncoding::Utf8,
                           "\xEF\xBB\xBFsnow \xE2\x98\x83", "snow &#9731;"},
        ChosenEncodingCase{"automatic_is_the_default_rule", ReadEncoding::Automatic, "caf\xC3\xA9",
                           "caf\xE9"}),
    testing::RowName());

TEST(ReadTextFile, ReadsARealFile) {
    testing::TempFolder folder;
    const std::string path = folder.Write("notes.txt", "Caf\xC3\xA9\nline two\n");
    EXPECT_EQ(testing::WholeTextFile(path), "Caf\xE9\r\nline two\r\n");
}

// Large files are read in pieces of a mebibyte: a character or a CR LF that straddles the edge
// of a piece must come out as when the bytes are decoded whole.
TEST(ReadTextFile, CharactersAndLineBreaksAcrossPieceEdgesAreKept) {
    // Must stay equal to the size of the reader's pieces, or the straddlers below no longer fall
    // on an edge.
    constexpr std::size_t kPiece = 1 << 20;
    testing::TempFolder folder;
    // Three- and four-byte characters, a CR LF pair, a lone CR, and a byte that makes the whole
    // file Windows-1252.
    for (const std::string straddler : {"\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\r\n", "\r", "\xE9"}) {
        // Six positions around the edge. The four-byte character ends exactly at the edge with
        // kPiece - 4 bytes before it, is split after three, two or one of its bytes by the next
        // three, then starts at the edge, and last starts one byte past it.
        for (std::size_t before = kPiece - 4; before <= kPiece + 1; ++before) {
            // The second straddler comes near the next edge and ends the file, so a final CR has
            // no following byte to show whether it is half of a CR LF.
            const std::string bytes =
                std::string(before, 'a') + straddler + "z\n" + std::string(kPiece, 'b') + straddler;
            const std::string path = folder.Write("big.txt", bytes);
            const std::string whole = DecodeTextFile(bytes);
            ASSERT_EQ(testing::WholeTextFile(path), whole)
                << "straddler of " << straddler.size() << " bytes after " << before;
        }
    }
}

// One reader for many files, as a batch worker keeps it: nothing of one file reaches the next,
// whatever their sizes, encodings and endings, and a file it cannot open leaves it usable.
TEST(TextFileReader, ReadsEachFileAsItIsReadAlone) {
    // The order matters: the large file ends in a CR, which would spoil the start of the small one
    // if it were carried over, and readable files follow the missing one.
    testing::TempFolder folder;
    const std::string files[] = {
        folder.Write("large.txt", std::string(3 << 20, 'a') + "\xC3\xA9 ends in CR\r"),
        folder.Write("small.txt", "Caf\xE9\n"),
        folder.Path("missing.txt"),
        folder.Write("bom.txt", "\xEF\xBB\xBFsnow \xE2\x98\x83\r\n"),
        folder.Write("empty.txt", ""),
        folder.Write("again.txt", "x\ry"),
    };
    TextFileReader reader;
    for (const std::string& path : files) {
        std::string read;
        try {
            reader.Read(path, [&](std::string_view piece) { read.append(piece); });
        } catch (const FileError& error) {
            // An error for any path but the missing one fails here.
            EXPECT_EQ(path, folder.Path("missing.txt")) << error.what();
            continue;
        }
        EXPECT_EQ(read, testing::WholeTextFile(path)) << path;
    }
}

// A stream is read once, and how to decode it is known only at its end; it is held meanwhile in
// an unnamed temporary file, or in memory where the temporary folder takes none or fills. Every
// way it is held, a stream reads as the same bytes in a file do.
TEST(ReadTextFile, AStreamReadsAsAFileWithTheSameBytes) {
    constexpr std::size_t kPiece = 1 << 20;
    // The fourth content is plain ASCII for more than a piece before the E9 rules out UTF-8, so
    // nothing can be decoded for good until the end is seen.
    const std::string contents[] = {
        "",
        "Caf\xC3\xA9\nline two",
        std::string(3 * kPiece, 'a') + "\xC3\xA9 ends in CR\r",
        std::string(kPiece + 7, 'a') + "\xE9 is no UTF-8\n",  // read as Windows-1252 after all
        "\xEF\xBB\xBF" + std::string(2 * kPiece, 'b') + "\xE2\x82\xAC\r\n",
    };
    struct Holding {
        const char* name;
        const char* temporaryFolder;
        // An error of 0 stands for a short write, and the third value is the number of the call
        // that is hit: {Write, 0, 2} cuts the second write short.
        std::vector<Fault> faults;
    };
    testing::TempFolder folder;
    const std::string temporaryFolder = folder.path();
    const Holding holdings[] = {
        {"temporary file", temporaryFolder.c_str(), {}},
        {"no temporary folder", "/nonexistent-folder", {}},
        {"temporary file fills", temporaryFolder.c_str(), {{FileCall::Write, ENOSPC, 2}}},
        {"temporary file takes half a piece, then fills",
         temporaryFolder.c_str(),
         {{FileCall::Write, 0, 2}, {FileCall::Write, ENOSPC, 3}}},
    };
    const char* const earlierFolder = std::getenv("TMPDIR");
    const std::string stream = folder.Path("stream");
    // A FIFO can't be rewound or read twice, unlike the regular files used above.
    ASSERT_EQ(::mkfifo(stream.c_str(), 0600), 0);
    for (const Holding& holding : holdings) {
        ::setenv("TMPDIR", holding.temporaryFolder, 1);
        for (const std::string& bytes : contents) {
            // Opening a FIFO blocks until its other end is opened too, so the writer needs its own
            // thread.
            std::thread writer([&] { std::ofstream(stream, std::ios::binary) << bytes; });
            std::string read;
            {
                // A new plan for each stream, confined to the block that reads it.
                const PlannedFaults faults(holding.faults);
                ReadTextFile(stream, [&](std::string_view piece) { read.append(piece); });
            }
            // The writer must be done before the next round opens the same FIFO, and a thread
            // still joinable when destroyed ends the program.
            writer.join();
            const std::string expected = DecodeTextFile(bytes);
            // Taking both ends lets the search stop at the shorter text. If the read text is cut
            // off, the reported position is its length.
            const auto differ =
                std::mismatch(read.begin(), read.end(), expected.begin(), expected.end());
            // Comparing inside EXPECT_TRUE keeps megabytes of text out of a failure message.
            EXPECT_TRUE(read == expected)
                << holding.name << ", " << bytes.size() << " bytes: read " << read.size()
                << ", expected " << expected.size() << ", first difference at "
                << differ.first - read.begin();
        }
    }
    earlierFolder ? ::setenv("TMPDIR", earlierFolder, 1) : ::unsetenv("TMPDIR");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    // The FIFO was made by the test itself, so any other name here would be a leftover of holding
    // a stream.
    EXPECT_EQ(left, std::vector<std::string>{"stream"}) << "no temporary file is left";
}

TEST(ReadTextFile, MissingFileOrFolderCannotBeOpened) {
    testing::TempFolder folder;
    // The second path is the folder itself, which must give the same error as a missing file.
    for (const std::string& path : {folder.Path("missing.txt"), folder.path()}) {
        try {
            testing::WholeTextFile(path);
            // Reached just when no exception came; without it, a read that succeeds would pass
            // unnoticed.
            ADD_FAILURE() << path << " loaded";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
        }
    }
}

}  // namespace
}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/FileKinds.h"
#include "app/window/Paths.h"

#include <gtest/gtest.h>

#include "app/window/Paths.h"

namespace scribolt {
namespace {

// One table row: name becomes the end of the test's name through the lambda below, so GoogleTest
// needs it unique and free of spaces and dashes. KindOf gets path, and kind is the answer
// expected.
struct KindCase {
    const char* name;
    const char* path;
    FileKind kind;
};

// Parameter rows print as their names in test listings.
void PrintTo(const KindCase& row, std::ostream* out) {
    *out << row.name;
}

class FileKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKinds, ByExtensionInAnyCase) {
    EXPECT_EQ(KindOf(GetParam().path), GetParam().kind);
}

// The last extension of the file name decides, whatever its case: "notes.txt.gz" goes by "gz" and
// is Other. A dot in a folder must not count, so "/home/u/site.txt/README" has no extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileKinds,
    ::testing::Values(
        KindCase{"txt", "/home/u/notes.txt", FileKind::Text},
        KindCase{"upperCaseTxt", "/home/u/NOTES.TXT", FileKind::Text},
        KindCase{"asc", "a.asc", FileKind::Text}, KindCase{"ini", "a.Ini", FileKind::Text},
        KindCase{"log", "a.log", FileKind::Text}, KindCase{"htm", "a.htm", FileKind::Page},
        KindCase{"mixedCaseHtml", "/srv/Page.HTML", FileKind::Page},
        KindCase{"shtml", "a.shtml", FileKind::Page},
        KindCase{"markdown", "/home/u/README.md", FileKind::Text},
        KindCase{"csv", "table.CSV", FileKind::Text}, KindCase{"cSource", "main.c", FileKind::Text},
        KindCase{"xhtml", "page.xhtml", FileKind::Other},
        KindCase{"svg", "picture.svg", FileKind::Other},
        KindCase{"pdf", "paper.pdf", FileKind::Other},
        KindCase{"doubleExtension", "notes.txt.gz", FileKind::Other},
        KindCase{"doc", "letter.doc", FileKind::Other},
        KindCase{"noExtension", "README", FileKind::Other},
        KindCase{"dotInFolderOnly", "/home/u/site.txt/README", FileKind::Other},
        KindCase{"empty", "", FileKind::Other}),
    [](const auto& row) { return row.param.name; });

// The slash stays with the folder, so folder and name joined give the path back. A bare name has
// an empty folder, not "/".
TEST(FileKindsPaths, FolderIsUpToTheLastSlash) {
    EXPECT_EQ(FolderOf("/home/u/notes.txt"), "/home/u/");
    EXPECT_EQ(FolderOf("/notes.txt"), "/");
    EXPECT_EQ(FolderOf("notes.txt"), "");
    EXPECT_EQ(NameOf("/home/u/notes.txt"), "notes.txt");
}

// An extension already there stays even if it differs from the default. The dot in "u.d" belongs
// to the folder, so that page still gets ".htm".
TEST(FileKindsPaths, DefaultExtensionOnlyWhenTheNameHasNone) {
    EXPECT_EQ(WithDefaultExtension("/home/u/page", "htm"), "/home/u/page.htm");
    EXPECT_EQ(WithDefaultExtension("/home/u.d/page", "htm"), "/home/u.d/page.htm");
    EXPECT_EQ(WithDefaultExtension("/home/u/page.html", "htm"), "/home/u/page.html");
    EXPECT_EQ(WithDefaultExtension("/home/u/page.TXT", "htm"), "/home/u/page.TXT");
}

// The leading dot of ".notes" starts a name, not an extension: ".htm" is added after it, where
// replacing would leave only ".htm".
TEST(FileKindsPaths, PageOfATextReplacesOnlyItsLastExtension) {
    EXPECT_EQ(PagePathFor("/home/u/notes.txt"), "/home/u/notes.htm");
    EXPECT_EQ(PagePathFor("/home/u/notes.tar.txt"), "/home/u/notes.tar.htm");
    EXPECT_EQ(PagePathFor("/home/u.d/README"), "/home/u.d/README.htm");
    EXPECT_EQ(PagePathFor("/home/u/.notes"), "/home/u/.notes.htm");
}

}  // namespace
}  // namespace scribolt

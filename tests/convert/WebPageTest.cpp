// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WebPage.h"

#include <gtest/gtest.h>

#include "tests/support/Golden.h"

namespace scribolt {
namespace {

// Compares generated pages byte for byte with expected ones, taking the text whole, in pieces, and
// written out in chunks. Each table row gives a source, the prepared source and the page it must
// become, and both parameterized tests run over the same rows, so a new row is tried whole and
// split. Page joins the fixed head, the row's own body and the fixed footer, which keeps the rows
// down to what differs between them.
const std::string kHead =
    "<html><head>\r\n"
    "<title>TITLE</title>\r\n"
    "<meta name=\"GENERATOR\" content=\"Quorvel Scribolt\">\r\n"
    "<meta name=\"AUTHOR\" content=\"Quorvel\">\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\"><font face=\"verdana,helvetica\" size=-1>\r\n"
    "<br><br>\r\n"
    "\r\n";
const std::string kFooter =
    "</FONT></BODY></HTML>\r\n"
    "<!--Web Format by Quorvel Scribolt: www.quorvel.example-->\r\n";

// The search is case-sensitive, so it finds the placeholder between the title tags and not the
// tags themselves; 5 is the placeholder's length. Nothing is converted here: the caller passes the
// title in capitals and the body already encoded.
std::string Page(const std::string& title, const std::string& bodyFromHeading) {
    std::string head = kHead;
    head.replace(head.find("TITLE"), 5, title);
    return head + bodyFromHeading + kFooter;
}

// Rows fill the fields by position, so their order here must match the table. preparedSource
// differs from source only in the rows whose first line is empty.
struct PageCase {
    const char* name;
    std::string source;
    std::string preparedSource;
    std::string page;

    friend void PrintTo(const PageCase& row, std::ostream* os) { *os << row.name; }
};

class WebPageCases : public ::testing::TestWithParam<PageCase> {};

TEST_P(WebPageCases, BuildsThePage) {
    const WebPage result = MakeWebPage(GetParam().source);
    EXPECT_EQ(result.source, GetParam().preparedSource);
    EXPECT_EQ(result.page, GetParam().page);
}

// The title keeps its bytes apart from a to z, while the heading is encoded: byte \xe9 stays raw
// in the title and becomes numeric reference 233 in the heading. A break inside an open tag ends
// the heading but adds no paragraph tag.
INSTANTIATE_TEST_SUITE_P(
    , WebPageCases,
    ::testing::Values(
        PageCase{
            "single_line_has_no_empty_line_before_footer", "Hello world.", "Hello world.",
            Page("HELLO WORLD.", "<h5><center>Hello world&#46;</center></h5><!--title-->\r\n")},
        PageCase{"two_lines", "My page\r\nSome text.", "My page\r\nSome text.",
                 Page("MY PAGE",
                      "<h5><center>My page</center></h5><!--title-->\r\n<P>\r\nSome "
                      "text&#46;\r\n")},
        PageCase{"final_line_break_leaves_an_empty_line", "Title\r\n", "Title\r\n",
                 Page("TITLE", "<h5><center>Title</center></h5><!--title-->\r\n<P>\r\n\r\n")},
        PageCase{"empty_source_visits_the_maker", "", "Visit www.quorvel.example",
                 Page("VISIT WWW.QUORVEL.EXAMPLE",
                      "<h5><center>Visit www&#46;quorvel&#46;example</center></h5><!--title-->"
                      "\r\n")},
        PageCase{"empty_first_line_visits_the_maker", "\r\nrest",
                 "Visit www.quorvel.example\r\nrest",
                 Page("VISIT WWW.QUORVEL.EXAMPLE",
                      "<h5><center>Visit www&#46;quorvel&#46;example</center></h5><!--title-->"
                      "\r\n<P>\r\nrest\r\n")},
        PageCase{"title_changes_only_a_to_z", "a&b <c> @x.\xe9z", "a&b <c> @x.\xe9z",
                 Page("A&B <C> @X.\xe9Z",
                      "<h5><center>a&b <c> &#64;x&#46;&#233;z</center></h5><!--title-->\r\n")},
        PageCase{"line_break_inside_a_tag_ends_the_heading", "<a\r\nhref=x>y", "<a\r\nhref=x>y",
                 Page("<A", "<h5><center><a</center></h5><!--title-->\r\nhref=x>y\r\n")}),
    testing::RowName());

// The command line writes the page while it reads the text: every split of the source into
// pieces must give the page that is built from the whole.
TEST_P(WebPageCases, SourceInPiecesGivesTheSamePage) {
    const std::string& source = GetParam().source;
    for (std::size_t pieceSize : {1u, 2u, 3u, 7u, 1000u}) {
        for (const bool endWithLastPiece : {false, true}) {
            std::string page;
            WebPageWriter writer([&](std::string_view bytes) { page.append(bytes); }, pieceSize);
            std::size_t at = 0;
            // The strict comparison keeps the last piece out of the loop, so it is empty only for
            // an empty source. The 12 bytes of "Hello world." in pieces of 3 are fed from 0, 3 and
            // 6, and the 3 bytes from 9 remain. Pieces of 1 also part each \r from its \n.
            for (; at + pieceSize < source.size(); at += pieceSize) {
                writer.Feed(std::string_view(source).substr(at, pieceSize));
            }
            const std::string_view last = std::string_view(source).substr(at);
            // Both ways of ending must give the same page, complete as soon as the call returns,
            // since it is compared while the writer still exists.
            if (endWithLastPiece) {
                writer.FeedLast(last);
            } else {
                writer.Feed(last);
                writer.Finish();
            }
            EXPECT_EQ(page, GetParam().page) << "pieces of " << pieceSize;
        }
    }
}

// The title is written in pieces of 64 KB.
TEST(WebPage, LongFirstLineIsTheWholeTitleAndHeading) {
    // At 150,000 bytes the title needs three pieces, two of 65,536 and one of 18,928, so a byte
    // lost or added at either seam breaks the match.
    const std::string first(150'000, 'w');
    const WebPage result = MakeWebPage(first + "\r\nnext");
    EXPECT_NE(result.page.find("<title>" + std::string(150'000, 'W') + "</title>\r\n<meta"),
              std::string::npos);
    EXPECT_NE(
        result.page.find("<h5><center>" + first + "</center></h5><!--title-->\r\n<P>\r\nnext"),
        std::string::npos);
}

TEST(WebPage, WrittenInSmallPiecesEqualsTheWholePage) {
    const std::string source = PrepareSource(std::string(100, 'x') + ".1 a@b\r\n<b>c</b>\r\nd\r\n");
    const std::string whole = MakeWebPage(source).page;
    // The dot stands at offset 100 and the digit at 101, so the sizes 99, 100 and 101 lie around a
    // digit whose form depends on both of its neighbours.
    for (std::size_t chunk : {1u, 5u, 99u, 100u, 101u, 4096u}) {
        std::string pieces;
        WriteWebPage(
            source, [&](std::string_view bytes) { pieces.append(bytes); }, chunk);
        EXPECT_EQ(pieces, whole) << "chunk " << chunk;
    }
}

}  // namespace
}  // namespace scribolt

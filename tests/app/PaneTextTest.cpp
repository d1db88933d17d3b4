// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneText.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "convert/FileError.h"
#include "tests/app/TakenText.h"

namespace scribolt {
namespace {

using testing::TakenText;
using testing::TakenWindows1252Text;

// Pane text goes out byte for byte as it came in: the result is saved from it.
TEST(PaneText, Windows1252TextSurvivesThePane) {
    const std::string cases[] = {
        "",
        "one line",
        "two\r\nlines\r\n",
        "\r\n\r\nleading blank lines",
        "no-break\xA0space, euro \x80, e acute \xE9, controls \x81\x9D",
        "tab\there\r\n  indented\r\n",
    };
    QPlainTextEdit pane;
    for (const std::string& text : cases) {
        pane.setPlainText(PaneTextOf(text));
        EXPECT_EQ(TakenWindows1252Text(pane), text);
    }
}

// A page built a piece at a time is the page built whole, wherever the pieces part: a CR LF
// parted between two pieces is still one line break.
TEST(PaneText, PiecesMakeTheTextTheWholeMakes) {
    const std::string text = "a\r\n\r\nb\rc\r\r\n\x80\xE9\r";
    for (std::size_t first = 0; first <= text.size(); ++first) {
        for (std::size_t second = first; second <= text.size(); ++second) {
            PaneTextBuilder builder(1);
            builder.Append(std::string_view(text).substr(0, first));
            builder.Append(std::string_view(text).substr(first, second - first));
            builder.Append(std::string_view(text).substr(second));
            EXPECT_EQ(builder.Finish(), PaneTextOf(text)) << first << " " << second;
        }
    }
    EXPECT_EQ(PaneTextOf(text), QString::fromUtf8("a\n\nb\nc\n\n\u20AC\u00E9\n"));
}

TEST(PaneText, TypedTextLeavesAsWindows1252Text) {
    QPlainTextEdit pane;
    QTextCursor cursor(pane.document());
    cursor.insertText("first");
    cursor.insertText(QString(QChar::LineSeparator));  // Shift+Enter
    cursor.insertText(QString::fromUtf8("second\n\u2014 \u0416"));
    EXPECT_EQ(TakenWindows1252Text(pane), "first\r\nsecond\r\n\x97 &#1046;");
    // Shift+Enter stays inside its line in the text taken; the encoder makes it a line break.
    EXPECT_EQ(TakenText(pane), QString::fromUtf8("first\u2028second\n\u2014 \u0416"));
}

TEST(PaneText, ReadingKeepsEveryLineBreakAndAMissingFileFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(ReadPaneFile(dir.filePath("missing.txt"), ReadFor::Text), FileError);

    QFile file(dir.filePath("lone breaks.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a\rb\nc");
    file.close();
    QPlainTextEdit pane;
    pane.setPlainText(ReadPaneFile(file.fileName(), ReadFor::Text)->text);
    EXPECT_EQ(TakenWindows1252Text(pane), "a\r\nb\r\nc");
}

}  // namespace
}  // namespace scribolt

#include "app/window/PaneText.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "convert/FileError.h"

namespace scribolt {
namespace {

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
        EXPECT_EQ(PaneWindows1252Text(pane), text);
    }
}

TEST(PaneText, TypedTextLeavesAsWindows1252Text) {
    QPlainTextEdit pane;
    QTextCursor cursor(pane.document());
    cursor.insertText("first");
    cursor.insertText(QString(QChar::LineSeparator));  // Shift+Enter
    cursor.insertText(QString::fromUtf8("second\n\u2014 \u0416"));
    EXPECT_EQ(PaneWindows1252Text(pane), "first\r\nsecond\r\n\x97 &#1046;");
    EXPECT_EQ(PaneText(pane), QString::fromUtf8("first\nsecond\n\u2014 \u0416"));
}

TEST(PaneText, ReadingKeepsEveryLineBreakAndAMissingFileFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_THROW(ReadPaneFile(dir.filePath("missing.txt")), FileError);

    QFile file(dir.filePath("lone breaks.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a\rb\nc");
    file.close();
    QPlainTextEdit pane;
    pane.setPlainText(ReadPaneFile(file.fileName())->text);
    EXPECT_EQ(PaneWindows1252Text(pane), "a\r\nb\r\nc");
}

}  // namespace
}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
// A page keeps the encoding and line ends it was read with; the panes hold the file's characters,
// which become references only where the conversion needs Windows-1252 bytes.

#include <sys/stat.h>
#include <sys/types.h>

#include <QKeyEvent>
#include <QTextCursor>

#include "app/window/Paths.h"
#include "convert/WebPage.h"
#include "tests/app/TakenText.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

class PageEncodingTest : public WindowTest {
protected:
    // Saves the result through the save dialog as `name` and gives the file's bytes.
    std::string SaveResult(MainWindow& form, const QString& name) {
        const QString path = Path(name);
        dialogs_.fileAnswers = {path};
        Button(form, "SaveB")->click();
        return ReadFile(path);
    }

    static void TypeAtEnd(MainWindow& form, const QString& text) {
        QPlainTextEdit* output = Pane(form, "output");
        output->setFocus();
        output->moveCursor(QTextCursor::End);
        // As an input method delivers a character that has no key of its own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(output, &press);
    }
};

struct PageCase {
    const char* name;
    std::string bytes;
    QString shown;  // the result pane's text
};

const QString kUtf8Shown = QString::fromUtf8("Caf\u00e9 \u2014 na\u00efve \u2603 \u20ac5\n<b>\n");

TEST_F(PageEncodingTest, OpenedPageIsShownAsItselfAndSavedByteForByte) {
    const PageCase cases[] = {
        {"utf8_lf",
         "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x98\x83 \xE2\x82\xAC"
         "5\n<b>\n",
         kUtf8Shown},
        {"utf8_crlf",
         "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x98\x83 \xE2\x82\xAC"
         "5\r\n<b>\r\n",
         kUtf8Shown},
        {"utf8_bom_lf",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x98\x83 \xE2\x82\xAC"
         "5\n<b>\n",
         kUtf8Shown},
        {"utf8_bom_crlf",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x98\x83 \xE2\x82\xAC"
         "5\r\n<b>\r\n",
         kUtf8Shown},
        {"windows_1252_crlf",
         "Caf\xE9 \x97 na\xEFve &#9731; \x80"
         "5\r\n<b>\r\n",
         QString::fromUtf8("Caf\u00e9 \u2014 na\u00efve &#9731; \u20ac5\n<b>\n")},
    };
    for (const PageCase& page : cases) {
        SCOPED_TRACE(page.name);
        const QString path = WriteFile(QString(page.name) + ".htm", page.bytes);
        auto form = Start({path});
        Show(*form);
        EXPECT_EQ(TakenText(*Pane(*form, "output")), page.shown);

        EXPECT_EQ(SaveResult(*form, QString(page.name) + "-saved.htm"), page.bytes);
        Button(*form, "Preview")->click();
        EXPECT_EQ(ReadFile(PreviewFile()), page.bytes);
        EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
    }
}

// A dropped page is read the same way as one named at start.
TEST_F(PageEncodingTest, DroppedUtf8PageIsSavedAsUtf8) {
    const std::string bytes = "\xEF\xBB\xBF<p>\xE2\x98\x83\n";
    const QString path = WriteFile("dropped.html", bytes);
    auto form = Start();
    Show(*form);
    DropFiles(Pane(*form, "output")->viewport(), {path});
    EXPECT_EQ(SaveResult(*form, "out.htm"), bytes);
}

TEST_F(PageEncodingTest, TypedCharacterOutsideWindows1252IsSavedInThePagesOwnEncoding) {
    const QString snowman = QString::fromUtf8("\u2603");

    const QString path = WriteFile("page.htm", "\xC3\xA9\n");
    auto opened = Start({path});
    Show(*opened);
    TypeAtEnd(*opened, snowman);
    EXPECT_EQ(SaveResult(*opened, "opened.htm"), "\xC3\xA9\n\xE2\x98\x83");

    auto generated = Start();
    Show(*generated);
    Pane(*generated, "input")->setPlainText("Title");
    Button(*generated, "Button1")->click();
    TypeAtEnd(*generated, snowman);
    EXPECT_EQ(SaveResult(*generated, "generated.htm"), MakeWebPage("Title").page + "&#9731;");
}

// Make Web Page after an opened UTF-8 page writes the new page as Windows-1252 text.
TEST_F(PageEncodingTest, ConversionAfterAnOpenedPageWritesASystemPage) {
    const QString path = WriteFile("page.htm", "\xE2\x98\x83\n");
    auto form = Start({path});
    Show(*form);
    Pane(*form, "input")->setPlainText(QString::fromUtf8("T\u00e9 \u2603"));
    Button(*form, "Button1")->click();
    EXPECT_EQ(SaveResult(*form, "new.htm"), MakeWebPage("T\xE9 &#9731;").page);
}

TEST_F(PageEncodingTest, SourcePaneHoldsTheCharactersAndTheConversionGetsReferences) {
    const QString path = WriteFile("notes.txt", "\nSnow \xE2\x98\x83 caf\xC3\xA9\n");
    auto form = Start({path});
    Show(*form);
    // The empty first line got the "Visit " text; the rest keeps its characters.
    EXPECT_EQ(TakenText(*Pane(*form, "input")),
              QString::fromUtf8("Visit www.quorvel.example\nSnow \u2603 caf\u00e9\n"));
    EXPECT_EQ(OutputText(*form), MakeWebPage("\r\nSnow &#9731; caf\xE9\r\n").page);
}

// A named pipe would block the window until some program writes to it, and a device may never
// end; neither is a text file to open.
TEST_F(PageEncodingTest, PipesAndDevicesAreRefusedWithoutBlocking) {
    const QString pipe = Path("pipe.txt");
    ASSERT_EQ(::mkfifo(LocalPath(pipe).c_str(), 0600), 0);
    const QString pagePipe = Path("pipe.htm");
    ASSERT_EQ(::mkfifo(LocalPath(pagePipe).c_str(), 0600), 0);

    auto started = Start({pipe});
    Show(*started);
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot open file " + pipe});
    EXPECT_EQ(OutputText(*started), "");
    dialogs_.shown.clear();

    auto form = Start();
    Show(*form);
    Pane(*form, "input")->setPlainText("mine");
    DropFiles(Pane(*form, "input")->viewport(), {pipe});
    DropFiles(Pane(*form, "output")->viewport(), {pagePipe});
    for (const QString& chosen : {pipe, QStringLiteral("/dev/zero")}) {
        dialogs_.fileAnswers = {chosen};
        Button(*form, "OpenF")->click();
    }
    EXPECT_EQ(dialogs_.Texts(Kind::Error),
              (QStringList{"Cannot open file " + pipe, "Cannot open file " + pagePipe,
                           "Cannot open file " + pipe, "Cannot open file /dev/zero"}));
    EXPECT_EQ(InputText(*form), "mine");
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
}

}  // namespace
}  // namespace scribolt::testing

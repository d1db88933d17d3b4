// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion button and the result buttons: Open File, Save Result, Copy Result, Preview.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>

#include "app/window/FileKinds.h"
#include "convert/WebPage.h"
#include "tests/app/TakenText.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Clicks the convert, open, save, copy and preview buttons of a real window and checks what
// reaches the panes, the disk, the clipboard, the dialogs and the shell. SetUp starts and shows
// one window per test, and Convert puts a page into its result pane. Answers go into dialogs_
// before the click, because the handlers take them from the queue while click() runs, and a
// question or file dialog without one fails the test. Tests that need another preview folder or a
// file argument start a second window or use the plain fixture.
class ResultButtonsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form_ = Start();
        Show(*form_);
    }

    // Replaces the whole source text, so a test can convert several times without anything left
    // over from the last round. The click runs its handlers before it returns.
    void Convert(const QString& source) {
        Pane(*form_, "input")->setPlainText(source);
        Button(*form_, "Button1")->click();
    }

    std::unique_ptr<MainWindow> form_;
};

// --- Make Web Page -----------------------------------------------------------------------------

TEST_F(ResultButtonsTest, ConversionFillsTheResultAndEnablesTheButtons) {
    Convert("Title line.\nBody at me@host.org");
    // The source is typed with "\n" but expected with "\r\n": text read back from a pane has DOS
    // line ends, and the page must be made from that form.
    EXPECT_EQ(OutputText(*form_), MakeWebPage("Title line.\r\nBody at me@host.org").page);
    EXPECT_EQ(InputText(*form_), "Title line.\r\nBody at me@host.org");
    EXPECT_TRUE(OutputModified(*form_));
    EXPECT_TRUE(ResultButtonsEnabled(*form_));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ResultButtonsTest, EmptyFirstLineGetsTheVisitLineInTheSourcePane) {
    // An empty source becomes the visit line alone, and "\nsecond" becomes the visit line, "\r\n"
    // and "second". The line has to be in the source pane as well as in the page, so both panes
    // are compared with the same text.
    for (const char* source : {"", "\nsecond"}) {
        SCOPED_TRACE(source);
        Convert(source);
        const std::string expected =
            "Visit www.quorvel.example" + std::string(*source ? "\r\nsecond" : "");
        EXPECT_EQ(InputText(*form_), expected);
        EXPECT_EQ(OutputText(*form_), MakeWebPage(expected).page);
    }
}

TEST_F(ResultButtonsTest, CharactersBeyondWindows1252BecomeReferences) {
    Convert(QString::fromUtf8("Caf\u00e9 \u0416"));
    // U+00E9 has the Windows-1252 byte E9 and stays one character, while U+0416 has none and
    // becomes its decimal number, 0x416 = 1046. The space after \xE9 also ends the hex escape.
    EXPECT_EQ(OutputText(*form_), MakeWebPage("Caf\xE9 &#1046;").page);
}

// The result pane changes once, under the busy cursor, however large the page.
TEST_F(ResultButtonsTest, ConversionFillsTheResultPaneInOneChangeUnderTheBusyCursor) {
    QPlainTextEdit* output = Pane(*form_, "output");
    std::vector<Qt::CursorShape> cursorsAtChange;
    // The slot runs directly inside the change, so it sees the cursor of that moment. With no
    // override cursor it records an arrow, which makes a change outside the busy time show up as a
    // wrong entry.
    QObject::connect(output, &QPlainTextEdit::textChanged, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorsAtChange.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    Convert("One.");
    // One entry means one change, so clearing the pane first or filling it in pieces would fail
    // here.
    EXPECT_EQ(cursorsAtChange, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    // Qt keeps override cursors on a stack. Null means that each one set during the conversion was
    // also restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- Open File ---------------------------------------------------------------------------------

TEST_F(ResultButtonsTest, OpenLoadsAnyExtensionIntoTheSourcePaneWithoutConverting) {
    // Both the lone "\n" and the lone "\r" at the end must come back as "\r\n" in the pane.
    const QString path = WriteFile("notes.md", "# Notes\nline\r");
    dialogs_.fileAnswers = {path};
    Button(*form_, "OpenF")->click();
    EXPECT_EQ(InputText(*form_), "# Notes\r\nline\r\n");
    EXPECT_EQ(OutputText(*form_), "");
    EXPECT_EQ(form_->windowTitle(), places_.programPath + " " + path);

    // The next dialog starts where the file was.
    dialogs_.fileAnswers = {std::nullopt};
    // This dialog is cancelled, as only the request it was opened with matters. It is the second
    // one recorded, hence index 1 below.
    Button(*form_, "OpenF")->click();
    const auto requests = dialogs_.Requests(Kind::Open);
    EXPECT_EQ(requests.at(1).folder, dir_.path() + "/");
    EXPECT_EQ(requests.at(1).filters, QStringList{"Text (DOS,ASCII) (*.txt)"});
}

TEST_F(ResultButtonsTest, CancelledOpenChangesNothing) {
    Pane(*form_, "input")->setPlainText("mine");
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form_, "OpenF")->click();
    EXPECT_EQ(InputText(*form_), "mine");
    EXPECT_EQ(form_->windowTitle(), "Quorvel Scribolt");
}

TEST_F(ResultButtonsTest, UnreadableOpenShowsTheErrorAndKeepsTheSource) {
    Pane(*form_, "input")->setPlainText("mine");
    // The first path does not exist. The second does, but is a folder, so a check for existence
    // alone would not be enough.
    for (const QString& path : {Path("missing.txt"), dir_.path()}) {
        dialogs_.fileAnswers = {path};
        Button(*form_, "OpenF")->click();
        // Errors pile up in dialogs_ over the rounds, so the last one belongs to this round.
        EXPECT_EQ(dialogs_.Texts(Kind::Error).last(), "Cannot open file " + path);
        EXPECT_EQ(InputText(*form_), "mine");
        EXPECT_EQ(form_->windowTitle(), "Quorvel Scribolt");
    }
}

// --- Save Result -------------------------------------------------------------------------------

TEST_F(ResultButtonsTest, SaveWritesThePaneBytesAddsTheDefaultExtensionAndClearsTheMark) {
    Convert("Saved.");
    // Both characters lie beyond ASCII but have a Windows-1252 byte, A0 and 80. They are added
    // after the conversion, so the save must write the pane as it now stands and not the page as
    // it was converted.
    Pane(*form_, "output")->appendPlainText(QString::fromUtf8("\u00a0\u20ac"));
    const std::string bytes = OutputText(*form_);
    dialogs_.fileAnswers = {Path("page")};
    Button(*form_, "SaveB")->click();

    // The name "page" has no extension and gets ".htm", although the first filter offers "*.html".
    const QString written = Path("page.htm");
    EXPECT_EQ(ReadFile(written), bytes);
    EXPECT_FALSE(OutputModified(*form_));
    EXPECT_EQ(form_->windowTitle(), places_.programPath + " " + written);
    const FileDialogRequest request = dialogs_.Requests(Kind::Save).at(0);
    EXPECT_EQ(request.folder, places_.homeFolder);
    EXPECT_EQ(request.filters, QStringList({"Web (HTML) (*.html)", "Text (TXT,DOS,ASC) (*.txt)"}));
}

TEST_F(ResultButtonsTest, CancelledSaveWritesNothingAndKeepsTheMark) {
    Convert("Unsaved.");
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form_, "SaveB")->click();
    EXPECT_TRUE(OutputModified(*form_));
    EXPECT_EQ(form_->windowTitle(), "Quorvel Scribolt");
}

TEST_F(ResultButtonsTest, ReplacingAFileNeedsAYes) {
    const std::string source = "my own words\r\n";
    const QString path = WriteFile("words.txt", source);
    // The drop goes to the viewport, since that is the widget of a text pane that receives drag
    // and drop events.
    DropFiles(Pane(*form_, "input")->viewport(), {path});
    Button(*form_, "Button1")->click();

    // No: the dialog comes back with the same name, and cancelling leaves the file alone.
    dialogs_.fileAnswers = {path, std::nullopt};
    dialogs_.questionAnswers = {false};
    Button(*form_, "SaveB")->click();
    EXPECT_EQ(dialogs_.Texts(Kind::Question),
              QStringList{path + " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(dialogs_.Requests(Kind::Save).at(1).proposedName, path);
    EXPECT_EQ(ReadFile(path), source);
    EXPECT_TRUE(OutputModified(*form_));

    // Yes: replaced.
    dialogs_.fileAnswers = {path};
    dialogs_.questionAnswers = {true};
    Button(*form_, "SaveB")->click();
    // The source already ends its line with "\r\n", so it can go to MakeWebPage unchanged.
    EXPECT_EQ(ReadFile(path), MakeWebPage(source).page);
    EXPECT_FALSE(OutputModified(*form_));
}

TEST_F(ResultButtonsTest, UnwritableTargetShowsTheErrorAndKeepsTheMark) {
    Convert("Kept.");
    // The folder part of this path is a regular file, so creating the page fails whatever rights
    // the user has.
    const QString target = WriteFile("a file", "") + "/page.html";
    dialogs_.fileAnswers = {target};
    Button(*form_, "SaveB")->click();
    // Stops the test here if no error came, because the next lines index the list.
    ASSERT_EQ(dialogs_.Texts(Kind::Error).size(), 1);
    EXPECT_TRUE(dialogs_.Texts(Kind::Error)[0].endsWith(target))
        << dialogs_.Texts(Kind::Error)[0].toStdString();
    EXPECT_TRUE(OutputModified(*form_));
    EXPECT_EQ(form_->windowTitle(), "Quorvel Scribolt");

    // The next save still starts in the old folder.
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form_, "SaveB")->click();
    EXPECT_EQ(dialogs_.Requests(Kind::Save).at(1).folder, places_.homeFolder);
}

// A named pipe without a reader would block the window in open(): it is refused at once.
TEST_F(ResultButtonsTest, SaveOntoANamedPipeIsRefusedWithoutWaiting) {
    Convert("Kept.");
    const QString pipe = Path("pipe.html");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    dialogs_.fileAnswers = {pipe};
    // The pipe's path exists already, so a Yes stands ready in case the window asks about
    // replacing it. The test does not check whether it asks.
    dialogs_.questionAnswers = {true};
    Button(*form_, "SaveB")->click();
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot create file " + pipe});
    EXPECT_TRUE(OutputModified(*form_));
    // Together these two show that the pipe's name is still there and that no regular file was put
    // in its place.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    EXPECT_TRUE(QFileInfo::exists(pipe));
}

// --- Copy Result -------------------------------------------------------------------------------

TEST_F(ResultButtonsTest, CopyPutsTheWholeResultOnTheClipboardAndSelectsIt) {
    Convert("Copied.\nTwo lines.");
    QPlainTextEdit* output = Pane(*form_, "output");
    // Moving the cursor drops any selection, so the one found after the click comes from the
    // button.
    output->moveCursor(QTextCursor::Start);
    Button(*form_, "bCopy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TakenText(*output));
    // characterCount() also counts the separator that ends the last paragraph, which cannot be
    // selected. Lines "ab" and "c" count 5, and selecting all of them gives 4.
    EXPECT_EQ(output->textCursor().selectedText().size(), output->document()->characterCount() - 1);
}

// --- Preview -----------------------------------------------------------------------------------

TEST_F(ResultButtonsTest, PreviewWritesThePreviewFileAndOpensIt) {
    Convert("First.");
    Button(*form_, "Preview")->click();
    ASSERT_EQ(shell_.opened.size(), 1u);
    const QString preview = PreviewFile();
    EXPECT_TRUE(preview.startsWith(places_.previewFolder + "preview-")) << preview.toStdString();
    EXPECT_TRUE(preview.endsWith("/temp.html")) << preview.toStdString();
    EXPECT_EQ(ReadFile(preview), OutputText(*form_));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(preview).constData(), &info), 0);
    // 077 covers the rights of group and others: mode 0600 leaves 0, whereas 0644 would leave 044
    // and fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << "the preview is the user's alone";

    Convert("Second.");
    Button(*form_, "Preview")->click();
    // A second preview writes over the same file, so the path stays and only the contents change.
    EXPECT_EQ(PreviewFile(), preview);
    EXPECT_EQ(ReadFile(preview), MakeWebPage("Second.").page);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ResultButtonsTest, PreviewIntoAMissingPrivateFolderCreatesIt) {
    // SetUp has already started form_ with the earlier folder. The new one is set before Start,
    // and the test works on this second window.
    places_.previewFolder = Path("runtime/scribolt/");
    auto form = Start();
    Pane(*form, "input")->setPlainText("Private.");
    Button(*form, "Button1")->click();
    Button(*form, "Preview")->click();
    EXPECT_TRUE(PreviewFile().startsWith(places_.previewFolder)) << PreviewFile().toStdString();
    EXPECT_EQ(ReadFile(PreviewFile()), MakeWebPage("Private.").page);
}

TEST_F(ResultButtonsTest, FailingShellShowsTheBrowserWarning) {
    Convert("No browser.");
    shell_.succeeds = false;
    Button(*form_, "Preview")->click();
    // FakeShell queues its failure report for the event loop. Without this call the warning would
    // not have been shown yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_.Texts(Kind::Warning),
              QStringList{"Browser not Found.\nPreview Impossible."});
}

TEST_F(ResultButtonsTest, UnwritablePreviewShowsTheErrorAndStartsNoBrowser) {
    // A plain file stands where the folder should be, so neither the folder nor the preview in it
    // can be created.
    places_.previewFolder = WriteFile("plain file", "") + "/";
    auto form = Start();
    Pane(*form, "input")->setPlainText("Nowhere.");
    Button(*form, "Button1")->click();
    Button(*form, "Preview")->click();
    EXPECT_EQ(dialogs_.Texts(Kind::Error).size(), 1);
    // The shell must not be asked to open a page that was never written.
    EXPECT_TRUE(shell_.opened.empty());
}

// Uses the plain fixture, because its window has to start with a file argument, which the SetUp of
// ResultButtonsTest does not pass.
class ActivationTest : public WindowTest {};

TEST_F(ActivationTest, BrowserWarningIsFollowedByTheActivationMessage) {
    const QString path = WriteFile("notes.txt", "Started.");
    auto form = Start({path});
    Show(*form);
    shell_.succeeds = false;
    Button(*form, "Preview")->click();
    QCoreApplication::processEvents();
    // The whole sequence is compared, so a missing, extra or early message fails as well. One
    // message comes before the warning and one after it.
    EXPECT_EQ(dialogs_.Kinds(),
              (std::vector<Kind>{Kind::Information, Kind::Warning, Kind::Information}));
    EXPECT_EQ(dialogs_.Texts(Kind::Information).last(), path + " Open as Web Page.");
}

}  // namespace
}  // namespace scribolt::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, settings, the command-line parameter, dropped files, the activation message and
// closing the window.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include "app/window/FileKinds.h"
#include "app/window/Paths.h"
#include "app/window/Settings.h"
#include "convert/WebPage.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Drives whole windows from start to close and checks what the user would see and what stays on
// disk. A test sets up files, settings and scripted dialog answers, creates the window with Start,
// shows it with Show, then works with buttons, drops or close. Start already loads and converts a
// file parameter, while the message about it waits for Show, so it matters whether a check stands
// before or after that call. The scripted dialogs record what they were asked, and an empty file
// answer stands for a cancelled dialog.
const std::string kText = "Notes.\r\nSecond line.1 here\r\n";

class StartTest : public WindowTest {};

TEST_F(StartTest, FirstRunOpensAtTheDesignedPlaceWithDialogsInTheHomeFolder) {
    auto form = Start();
    Show(*form);
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    // Lower bounds only: a window that takes more room than this still passes.
    EXPECT_GE(form->width(), 509);
    EXPECT_GE(form->height(), 165);
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
    EXPECT_FALSE(ResultButtonsEnabled(*form));
    EXPECT_TRUE(dialogs_.shown.empty()) << "no parameter, no message";

    // The dialog is answered as cancelled, since only the folder it was asked to start in matters
    // here.
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "OpenF")->click();
    ASSERT_EQ(dialogs_.Requests(Kind::Open).size(), 1u);
    EXPECT_EQ(dialogs_.Requests(Kind::Open)[0].folder, places_.homeFolder);
}

TEST_F(StartTest, SettingsGivePlaceSizeAndFolders) {
    QSettings ini(places_.settingsFile, QSettings::IniFormat);
    ini.setValue("window/left", 30);
    ini.setValue("window/top", 40);
    ini.setValue("window/width", 700);
    ini.setValue("window/height", 500);
    ini.setValue("dir/open", "/srv/in/");
    ini.setValue("dir/save", "/srv/out/");
    // QSettings may hold new values in memory; they must be in the file before Start reads it.
    ini.sync();

    auto form = Start();
    Show(*form);
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->size(), QSize(700, 500));

    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "OpenF")->click();
    ASSERT_EQ(dialogs_.Requests(Kind::Open).size(), 1u);
    EXPECT_EQ(dialogs_.Requests(Kind::Open)[0].folder, "/srv/in/");
}

// A damaged settings file neither grows the window beyond the screen nor hides it, and the
// window writes sane values back.
TEST_F(StartTest, WindowValuesBeyondTheScreenGiveTheDefaults) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // These are the smallest and largest values of a 32-bit signed integer, so arithmetic on them
    // while placing the window can easily overflow.
    WriteFile("scribolt.ini",
              "[window]\nleft=-2147483648\ntop=-2147483648\nwidth=2147483647\n"
              "height=2147483647\n");
    auto form = Start();
    Show(*form);
    // The position falls back to the first-run place, while the size is only required to fit the
    // screen.
    EXPECT_EQ(form->pos(), QPoint(100, 100));
    EXPECT_LE(form->width(), screen.width());
    EXPECT_LE(form->height(), screen.height());
    EXPECT_TRUE(form->close());
    // Closing has rewritten the file by now, so this reads the corrected values and not the
    // damaged ones.
    const Settings written = ReadSettings(places_.settingsFile, "");
    EXPECT_EQ(QPoint(written.left, written.top), QPoint(100, 100));
    EXPECT_LE(written.width, screen.width());
    EXPECT_LE(written.height, screen.height());
}

// Start does the conversion itself, so page, title and buttons are checked before Show, and the
// message only after it.
TEST_F(StartTest, TextFileParameterIsConvertedBeforeTheFirstShow) {
    const QString path = WriteFile("notes.txt", kText);
    auto form = Start({path});

    EXPECT_EQ(OutputText(*form), MakeWebPage(kText).page);
    // A converted page has not been written to disk yet, so it counts as unsaved; a page loaded
    // from a file does not.
    EXPECT_TRUE(OutputModified(*form));
    EXPECT_TRUE(ResultButtonsEnabled(*form));
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + path);
    EXPECT_TRUE(dialogs_.shown.empty()) << "the message waits for the window";

    Show(*form);
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{path + " Open as Web Page."});

    // The parameter's folder is where the page is saved.
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "SaveB")->click();
    EXPECT_EQ(dialogs_.Requests(Kind::Save).at(0).folder, FolderOf(path));
}

TEST_F(StartTest, PageFileParameterIsLoadedCleanWithItsNameProposed) {
    const std::string page = "<html>\r\n<b>kept as is.</b>\r\n";
    // The upper-case extension must still count as a page file, and the name proposed for saving
    // must keep its spelling.
    const QString path = WriteFile("Page.HTML", page);
    auto form = Start({path});
    Show(*form);

    EXPECT_EQ(OutputText(*form), page);
    EXPECT_EQ(InputText(*form), "");
    EXPECT_FALSE(OutputModified(*form));
    EXPECT_TRUE(ResultButtonsEnabled(*form));
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + path);
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{path + " Open as Web Page."});

    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "SaveB")->click();
    const FileDialogRequest request = dialogs_.Requests(Kind::Save).at(0);
    EXPECT_EQ(request.folder, dir_.path() + "/");
    EXPECT_EQ(request.proposedName, "Page.HTML");
}

TEST_F(StartTest, OtherKindLoadsNothingButStillShowsTheMessage) {
    // The extension is neither a text's nor a page's. The title keeps its default because it
    // changes only with a loaded file.
    const QString path = WriteFile("letter.doc", "Dear.");
    auto form = Start({path});
    Show(*form);
    EXPECT_EQ(InputText(*form), "");
    EXPECT_EQ(OutputText(*form), "");
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{path + " Open as Web Page."});
}

TEST_F(StartTest, RelativeParameterIsTakenFromTheWorkingFolder) {
    const QString path = WriteFile("NOTES.TXT", kText);
    // The working folder belongs to the whole process, so it is put back right after Start, before
    // the checks.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    auto form = Start({"NOTES.TXT"});
    QDir::setCurrent(previous);
    EXPECT_EQ(OutputText(*form), MakeWebPage(kText).page);
    // The title shows the full path although the folder has been changed back, so the name was
    // resolved during Start.
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + path);
}

TEST_F(StartTest, UnreadableParameterShowsTheErrorAndTheWindowOpens) {
    // Path only names a place in the test folder and creates nothing there, so opening the file
    // must fail.
    const QString path = Path("missing.txt");
    auto form = Start({path});
    // The error appears during Start, the message only with Show; the failed load does not hold
    // the window back.
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot open file " + path});
    Show(*form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OutputText(*form), "");
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
    EXPECT_FALSE(ResultButtonsEnabled(*form));
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{path + " Open as Web Page."});
}

TEST_F(StartTest, ControlsCarryTheirCaptionsHintsAndTabOrder) {
    auto form = Start();
    Show(*form);
    EXPECT_EQ(Button(*form, "Button1")->text(), "Make &Web Page");
    EXPECT_EQ(Button(*form, "OpenF")->toolTip(),
              "Open a Text File, But you can Also Drop a File or Paste Text. (Ctrl+O)");
    EXPECT_EQ(Pane(*form, "input")->toolTip(), "Write or Paste Text, or Drop Text File Here");

    // Every caption fits in the desktop's font, also at the designed width.
    for (const char* name : {"OpenF", "Button1", "bCopy", "SaveB", "Preview", "Label1"}) {
        QWidget* control = form->findChild<QWidget*>(name);
        // sizeHint depends on the font in use, so this compares with the room really needed
        // instead of a fixed number of pixels.
        EXPECT_GE(control->width(), control->sizeHint().width()) << name;
    }

    EXPECT_EQ(Pane(*form, "input")->height(), 89);
}

TEST_F(StartTest, TabRunsFromTheSourceThroughTheBarToTheResult) {
    auto form = Start();
    Show(*form);
    // A fresh window has these three disabled, and Tab skips disabled widgets, so they are enabled
    // by hand to take part.
    Button(*form, "bCopy")->setEnabled(true);
    Button(*form, "SaveB")->setEnabled(true);
    Button(*form, "Preview")->setEnabled(true);
    // Without an active window focusWidget could be null, and the lines below dereference it.
    form->activateWindow();
    Pane(*form, "input")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Six presses after the starting pane give the seven names compared below.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited,
              QStringList({"input", "Button1", "bCopy", "SaveB", "OpenF", "Preview", "output"}));
    EXPECT_EQ(InputText(*form), "") << "Tab moves on, it types nothing";
}

TEST_F(StartTest, AddressLabelOpensTheMakersSite) {
    auto form = Start();
    Show(*form);
    QTest::mouseClick(form->findChild<QWidget*>("Label1"), Qt::LeftButton);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(shell_.opened.size(), 1u);
    EXPECT_EQ(shell_.opened[0], QUrl("http://www.quorvel.example"));
}

// The address reads as a link in the desktop's own colours, light or dark: underlined in the
// link colour across its whole width, and nothing of it in the plain text colour.
TEST_F(StartTest, AddressLabelIsDrawnInThePalettesLinkColour) {
    const QPalette original = QApplication::palette();
    // The palette belongs to the application, so the destructor puts it back on leaving the test
    // and later tests get the original colours.
    const struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{original};
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    for (const QPalette& palette : {original, dark}) {
        // Set before the window is made, so that the label is built and drawn with this palette.
        QApplication::setPalette(palette);
        auto form = Start();
        Show(*form);
        auto* label = form->findChild<QLabel*>("Label1");
        const QImage image = label->grab().toImage();
        const QColor link = palette.color(QPalette::Link);
        const QColor text = palette.color(QPalette::WindowText);
        int longestLinkRun = 0;
        int textPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Length of the current unbroken run in this row. The pixels link, link, other,
                // link give 1, 2, 0, 1, and the longest run stays 2.
                run = pixel == link ? run + 1 : 0;
                longestLinkRun = std::max(longestLinkRun, run);
                // The comparison is exact, so blended pixels at the edges of smoothed letters do
                // not normally count as text colour.
                textPixels += pixel == text ? 1 : 0;
            }
        }
        const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
        // Gaps between letters break their runs, so it takes an underline to reach nine tenths of
        // the text: a text 100 pixels wide needs a run of 90.
        EXPECT_GE(longestLinkRun, textWidth * 9 / 10)
            << "no underline in " << link.name().toStdString();
        EXPECT_EQ(textPixels, 0) << "drawn in the text colour " << text.name().toStdString();
    }
}

// --- Dropped files -----------------------------------------------------------------------------

class DropTest : public WindowTest {
protected:
    // Where a user can drop: on either pane or on the window's bar.
    std::vector<std::pair<const char*, QWidget*>> Targets(MainWindow& form) {
        return {{"input", Pane(form, "input")->viewport()},
                {"output", Pane(form, "output")->viewport()},
                {"window", &form}};
    }
};

// The save dialog proposes the page beside the text, never the text itself: Enter and Yes there
// would replace the user's text by its page.
TEST_F(DropTest, TextFileIsLoadedNotConvertedAndItsPageProposed) {
    const QString path = WriteFile("dropped.txt", kText);
    auto form = Start();
    Show(*form);
    for (auto [name, target] : Targets(*form)) {
        SCOPED_TRACE(name);
        // The same window takes all three drops, so both panes are reset first; otherwise text
        // from an earlier drop could make a failed one pass.
        Pane(*form, "input")->clear();
        Pane(*form, "output")->setPlainText("earlier result");
        DropFiles(target, {path});
        EXPECT_EQ(InputText(*form), kText);
        // A dropped text does not touch the result, since the conversion waits for the button.
        EXPECT_EQ(OutputText(*form), "earlier result");
        EXPECT_EQ(form->windowTitle(), places_.programPath + " " + path);
    }
    // One answer is enough: the conversion asks for no file, only the save does.
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "Button1")->click();
    Button(*form, "SaveB")->click();
    EXPECT_EQ(dialogs_.Requests(Kind::Save).at(0).proposedName, FolderOf(path) + "dropped.htm");
}

TEST_F(DropTest, PageFileGoesToTheResultPaneAndEnablesTheButtons) {
    const std::string page = "<p>dropped page</p>\r\n";
    for (const char* target : {"input", "output", "window"}) {
        SCOPED_TRACE(target);
        const QString path = WriteFile("page.htm", page);
        // A new window for each target starts with empty panes and disabled buttons, so the checks
        // below owe nothing to the previous drop.
        auto form = Start();
        Show(*form);
        QWidget* where = std::string(target) == "window" ? static_cast<QWidget*>(form.get())
                                                         : Pane(*form, target)->viewport();
        DropFiles(where, {path});
        EXPECT_EQ(OutputText(*form), page);
        EXPECT_EQ(InputText(*form), "");
        EXPECT_FALSE(OutputModified(*form));
        EXPECT_TRUE(ResultButtonsEnabled(*form));
    }
}

TEST_F(DropTest, OnlyTheFirstOfSeveralFilesCounts) {
    // The two files are of different kinds and would land in different panes, so an empty result
    // pane proves that the second was left out.
    const QString first = WriteFile("first.txt", "first");
    const QString second = WriteFile("second.htm", "second");
    auto form = Start();
    Show(*form);
    DropFiles(Pane(*form, "output")->viewport(), {first, second});
    EXPECT_EQ(InputText(*form), "first");
    EXPECT_EQ(OutputText(*form), "");
}

TEST_F(DropTest, OtherKindChangesNothing) {
    const QString path = WriteFile("picture.png", "png");
    auto form = Start();
    Show(*form);
    DropFiles(Pane(*form, "input")->viewport(), {path});
    EXPECT_EQ(InputText(*form), "");
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
}

TEST_F(DropTest, LongPathIsTakenWhole) {
    QString folder = dir_.path();
    // Six folder names of 40 letters with their slashes add 246 characters and "/long name.txt"
    // adds 14, so the path passes 250 wherever the test folder is.
    for (int i = 0; i < 6; ++i) {
        folder += "/" + QString(40, QChar(u'a' + i));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    // WriteFile takes names relative to the test folder, so that prefix is taken off again. The
    // blank in the file name has to survive the drop too.
    const QString relative = QDir(dir_.path()).relativeFilePath(folder) + "/long name.txt";
    const QString path = WriteFile(relative, "deep");
    // Guards the premise: with a shorter path the test would pass without showing anything about
    // long ones.
    ASSERT_GT(path.size(), 250);
    auto form = Start();
    Show(*form);
    DropFiles(Pane(*form, "input")->viewport(), {path});
    EXPECT_EQ(InputText(*form), "deep");
    EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
}

TEST_F(DropTest, UnreadableFileShowsTheErrorAndKeepsThePanes) {
    auto form = Start();
    Show(*form);
    // Text from before shows that a failed load does not clear the pane first.
    Pane(*form, "input")->setPlainText("mine");
    const QString path = Path("gone.txt");
    DropFiles(Pane(*form, "input")->viewport(), {path});
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot open file " + path});
    EXPECT_EQ(InputText(*form), "mine");
    EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
}

// A name whose bytes are not UTF-8 reaches the window with U+FFFD in their place, which spells
// another file's name. Whether named at start, dropped or chosen, and whether that other file is
// small or large, the window opens nothing and names the file it could not open.
TEST_F(DropTest, NameThatIsNotUtf8NeverOpensAnotherFile) {
    enum class Way { Named, Dropped, Chosen };
    struct Case {
        const char* name;
        Way way;
        // Size in bytes of the file whose name the damaged one spells.
        std::size_t otherSize;
    };
    // The large file has 3u << 20, that is 3,145,728 bytes.
    const Case cases[] = {
        {"named at start", Way::Named, 20},
        {"named at start, large", Way::Named, 3u << 20},
        {"dropped", Way::Dropped, 20},
        {"chosen", Way::Chosen, 20},
    };
    // encodeName gives the folder as the bytes the file system uses, so that a raw byte can be
    // appended in the file name.
    const QByteArray folder = QFile::encodeName(dir_.path() + "/");
    // What Qt makes of the bytes, as the program's parameter or a chosen name.
    const QString given = QString::fromLocal8Bit(folder + "bad\xff.txt");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Errors left from the row before would end the wait below at once.
        dialogs_.shown.clear();
        // Creates the other file and asserts that its path equals the decoded one; without that
        // match, opening the wrong file could go unnoticed.
        ASSERT_EQ(given, WriteFile("bad\uFFFD.txt", std::string(each.otherSize, 'x')));
        std::unique_ptr<MainWindow> form =
            Start(each.way == Way::Named ? QStringList{given} : QStringList{});
        Show(*form);
        if (each.way == Way::Dropped) {
            // A file manager sends the name's bytes percent-encoded.
            DropUrls(Pane(*form, "input")->viewport(),
                     {QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(folder, "/") +
                                        "bad%FF.txt")});
        } else if (each.way == Way::Chosen) {
            dialogs_.fileAnswers = {given};
            Button(*form, "OpenF")->click();
        }
        // The error may come only after events have been processed, so the test waits for it
        // instead of reading the list at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Texts(Kind::Error).isEmpty(); }));
        EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList{"Cannot open file " + given});
        // The other file is full of x, so text in this pane would mean that it had been opened.
        EXPECT_EQ(InputText(*form), "");
        EXPECT_EQ(OutputText(*form), "");
    }
}

// --- Closing -----------------------------------------------------------------------------------

class CloseTest : public WindowTest {
protected:
    // Returns a shown window whose page was just made and not saved, so that closing it asks the
    // question. The tests compare its page with MakeWebPage("Text.").
    std::unique_ptr<MainWindow> StartWithPage() {
        auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText("Text.");
        Button(*form, "Button1")->click();
        return form;
    }
};

TEST_F(CloseTest, YesSavesThePageThenCloses) {
    auto form = StartWithPage();
    const QString target = Path("saved.html");
    // Yes leads on to the save dialog, so both answers are queued before close, which runs through
    // the two dialogs in one call.
    dialogs_.cancellableAnswers = {Answer::Yes};
    dialogs_.fileAnswers = {target};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogs_.Texts(Kind::Question), QStringList{"Save, then Exit?"});
    EXPECT_EQ(ReadFile(target), MakeWebPage("Text.").page);
    // The folder of this save reaches the settings in the same close, so the settings have to be
    // written after the save.
    EXPECT_EQ(ReadSettings(places_.settingsFile, "").saveFolder, dir_.path() + "/");
}

// Every way of not saving: only No leaves; the others keep the window with its page as it was,
// and nothing of the closing happens.
TEST_F(CloseTest, OnlyNoClosesWithoutSaving) {
    struct Case {
        const char* name;
        Answer answer;
        bool closes;
    };
    const Case cases[] = {
        {"No", Answer::No, true},
        {"Cancel", Answer::Cancel, false},
        {"Yes, then cancel the save dialog", Answer::Yes, false},
    };
    // Puts the preview below the test folder. The search for written pages further down does not
    // enter subfolders, so the preview does not disturb it.
    places_.previewFolder = Path("run/");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The row for No writes this file; it must be gone before the next row can prove that
        // staying open writes nothing.
        QFile::remove(places_.settingsFile);
        auto form = StartWithPage();
        Button(*form, "Preview")->click();
        const QString preview = PreviewFile();
        const std::string page = OutputText(*form);
        dialogs_.cancellableAnswers = {each.answer};
        // Only Yes reaches the save dialog; in the other rows a queued answer would stay behind
        // and fail the check for an empty queue.
        if (each.answer == Answer::Yes) {
            dialogs_.fileAnswers = {std::nullopt};
        }
        EXPECT_EQ(form->close(), each.closes);
        // In the Yes row the empty queue proves that the save dialog was shown and took its
        // cancelled answer.
        EXPECT_TRUE(dialogs_.fileAnswers.empty());
        EXPECT_EQ(QDir(dir_.path()).entryList({"*.htm*"}, QDir::Files), QStringList());
        EXPECT_EQ(form->isVisible(), !each.closes);
        EXPECT_EQ(OutputText(*form), page);
        EXPECT_TRUE(OutputModified(*form));
        // Settings and preview go with the window: No writes the one and removes the other,
        // staying open does neither.
        EXPECT_EQ(QFileInfo::exists(places_.settingsFile), each.closes);
        EXPECT_EQ(QFileInfo::exists(preview), !each.closes);
    }
}

TEST_F(CloseTest, StayingOpenThenSavingLetsTheWindowClose) {
    auto form = StartWithPage();
    dialogs_.cancellableAnswers = {Answer::Cancel};
    EXPECT_FALSE(form->close());
    dialogs_.fileAnswers = {Path("later.html")};
    Button(*form, "SaveB")->click();
    EXPECT_TRUE(form->close());
    // One question over both attempts: the save cleared the modified state, so the second close
    // asked nothing.
    EXPECT_EQ(dialogs_.Texts(Kind::Question), QStringList{"Save, then Exit?"});
    EXPECT_EQ(ReadFile(Path("later.html")), MakeWebPage("Text.").page);
}

TEST_F(CloseTest, CleanResultClosesWithoutAQuestion) {
    auto form = Start();
    Show(*form);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(CloseTest, ACancelledSaveStillAsksAtClose) {
    auto form = StartWithPage();
    dialogs_.fileAnswers = {std::nullopt};
    Button(*form, "SaveB")->click();
    // A cancelled save must not mark the page as saved, or the close below would drop it without
    // asking.
    EXPECT_TRUE(OutputModified(*form));
    dialogs_.cancellableAnswers = {Answer::No};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogs_.Texts(Kind::Question), QStringList{"Save, then Exit?"});
}

TEST_F(CloseTest, FailedSaveAtExitKeepsTheWindowOpen) {
    auto form = StartWithPage();
    // The folder does not exist, so the write fails after the user has said Yes; closing must then
    // give up, or the page would be lost.
    const QString unwritable = Path("no such folder/page.html");
    dialogs_.cancellableAnswers = {Answer::Yes};
    dialogs_.fileAnswers = {unwritable};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs_.Texts(Kind::Error).size(), 1);
    EXPECT_TRUE(OutputModified(*form));
}

TEST_F(CloseTest, ExitPromptIsFollowedByTheActivationMessage) {
    const QString path = WriteFile("notes.txt", kText);
    auto form = Start({path});
    Show(*form);
    dialogs_.cancellableAnswers = {Answer::No};
    EXPECT_TRUE(form->close());
    // The text parameter makes an unsaved page, which brings the question. The message from Show
    // comes again after the answer, which gives three entries.
    EXPECT_EQ(dialogs_.Kinds(),
              (std::vector<Kind>{Kind::Information, Kind::Question, Kind::Information}));
}

TEST_F(CloseTest, NormalCloseWritesPlaceSizeAndFolders) {
    auto form = Start();
    Show(*form);
    form->move(20, 30);
    form->resize(640, 400);
    // Opening a text changes the remembered open folder but not the result, so the close below
    // needs no scripted answer.
    const QString opened = WriteFile("opened.txt", "x");
    dialogs_.fileAnswers = {opened};
    Button(*form, "OpenF")->click();
    EXPECT_TRUE(form->close());

    const Settings settings = ReadSettings(places_.settingsFile, "unused");
    EXPECT_EQ(QRect(settings.left, settings.top, settings.width, settings.height),
              QRect(20, 30, 640, 400));
    EXPECT_EQ(settings.openFolder, dir_.path() + "/");
    // No save took place, so the save folder keeps its first-run value. That "unused" turns up in
    // neither folder shows that the file held both.
    EXPECT_EQ(settings.saveFolder, places_.homeFolder);
}

TEST_F(CloseTest, MaximisedOrMinimisedCloseLeavesTheSettingsUntouched) {
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        auto form = Start();
        form->setWindowState(state);
        Show(*form);
        EXPECT_TRUE(form->close());
        // Both rounds share one settings path, so a file written in the first would show up in the
        // second as well.
        EXPECT_FALSE(QFileInfo::exists(places_.settingsFile)) << state;
    }
}

TEST_F(CloseTest, UnwritableSettingsAreReportedAndTheWindowClosesAllTheSame) {
    // A settings path below a regular file cannot be created, not even by root.
    places_.settingsFile = WriteFile("not a folder", "") + "/scribolt.ini";
    auto form = Start();
    Show(*form);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogs_.Texts(Kind::Error),
              QStringList{"Unable to write to " + places_.settingsFile});
}

TEST_F(CloseTest, ClosingRemovesThePreviewAndItsFolder) {
    auto form = StartWithPage();
    Button(*form, "Preview")->click();
    // The path is fetched while the preview exists, because it is still needed after the close has
    // removed the file.
    const QString preview = PreviewFile();
    ASSERT_TRUE(QFileInfo::exists(preview));
    dialogs_.cancellableAnswers = {Answer::No};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFileInfo::exists(preview));
    EXPECT_FALSE(QFileInfo::exists(FolderOf(preview)));
}

// Each window previews into a file of its own: another window's preview neither overwrites it
// nor, at its close, removes it while a browser may still show it.
TEST_F(CloseTest, TwoWindowsKeepTheirOwnPreviews) {
    auto first = StartWithPage();
    Button(*first, "Preview")->click();
    // Fetched before the second window makes its preview, because the same call later gives the
    // second path.
    const QString firstPreview = PreviewFile();
    auto second = Start();
    Show(*second);
    Pane(*second, "input")->setPlainText("Other.");
    Button(*second, "Button1")->click();
    Button(*second, "Preview")->click();
    const QString secondPreview = PreviewFile();
    // It is the folder, not the file name, that keeps the two previews apart.
    EXPECT_NE(FolderOf(firstPreview), FolderOf(secondPreview));
    EXPECT_EQ(NameOf(secondPreview), "temp.html");
    EXPECT_EQ(ReadFile(firstPreview), MakeWebPage("Text.").page);
    EXPECT_EQ(ReadFile(secondPreview), MakeWebPage("Other.").page);

    dialogs_.cancellableAnswers = {Answer::No};
    // Only the first window is closed; the second stays open, so its file must remain readable.
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(QFileInfo::exists(firstPreview));
    EXPECT_EQ(ReadFile(secondPreview), MakeWebPage("Other.").page);
}

}  // namespace
}  // namespace scribolt::testing

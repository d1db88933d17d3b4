// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery copies: an unsaved page survives a crash, a kill or a signal, and the next start
// offers it back.

#include <sys/stat.h>
#include <time.h>

#include "app/window/PreviewFile.h"
#include "convert/WebPage.h"
#include "tests/app/RecoveryFixture.h"

namespace scribolt::testing {
namespace {

TEST_F(RecoveryTest, CopyIsKeptPrivateWhileThePageIsUnsavedAndGoesWhenSaved) {
    auto form = StartWithPage("Typed.");
    ASSERT_TRUE(WaitForCopies(1));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(places_.recoveryFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(places_.recoveryFolder + Copies()[0]).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(RecoverySlot::FindLeft(places_.recoveryFolder).empty())
        << "a living window's copy is not offered";

    dialogs_.fileAnswers = {Path("typed.htm")};
    Button(*form, "SaveB")->click();
    EXPECT_TRUE(WaitForCopies(0));
}

TEST_F(RecoveryTest, ClosingWithoutSavingDiscardsTheCopy) {
    auto form = StartWithPage("Dropped.");
    ASSERT_TRUE(WaitForCopies(1));
    dialogs_.cancellableAnswers = {Answer::No};
    EXPECT_TRUE(form->close());
    form.reset();
    EXPECT_EQ(Copies(), QStringList());
    EXPECT_EQ(QDir(places_.recoveryFolder).entryList(QDir::Files), QStringList());
}

// A signal keeps the page at once, without waiting for the next copy, and removes the preview.
TEST_F(RecoveryTest, EndingBySignalKeepsTheLatestPageAndRemovesThePreview) {
    auto form = StartWithPage("First.");
    Button(*form, "Preview")->click();
    const QString preview = PreviewFile();
    QTextCursor cursor = Pane(*form, "output")->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Characters of every UTF-8 width, and a line break by Shift+Enter, which stays one.
    const QString typed = QString::fromUtf8("Typed\u2028at the end \u00e9\u20ac\U0001F600.");
    cursor.insertText(typed);
    EndBySignal(std::move(form));
    EXPECT_FALSE(QFileInfo::exists(preview));
    const auto left = RecoverySlot::FindLeft(places_.recoveryFolder);
    ASSERT_EQ(left.size(), 1u);
    const RecoveredPage page = left[0]->Read();
    EXPECT_EQ(page.source, "First.");
    EXPECT_EQ(page.page, PaneTextOf(MakeWebPage("First.").page) + typed);
}

// Three windows ended by a signal; the next start offers their pages one after another.
TEST_F(RecoveryTest, NextStartOffersEachPageInTurn) {
    EndBySignal(StartWithPage("One."));
    QTest::qWait(1100);  // the copies' times tell their order
    EndBySignal(StartWithPage("Two."));
    QTest::qWait(1100);
    EndBySignal(StartWithPage("Three."));
    dialogs_.shown.clear();

    WindowSet windows(dialogs_, shell_, places_);
    windows.Open({});
    dialogs_.cancellableAnswers = {Answer::Yes, Answer::No, Answer::Yes};
    windows.OfferRecovery(true);
    ASSERT_EQ(windows.windows().size(), 2u);
    const QStringList questions = dialogs_.Texts(Kind::Question);
    ASSERT_EQ(questions.size(), 3);
    EXPECT_TRUE(questions[0].contains("without saving a new page.\nRecover it?"))
        << questions[0].toStdString();
    const MainWindow& first = *windows.windows()[0];
    const MainWindow& second = *windows.windows()[1];
    ASSERT_TRUE(QTest::qWaitFor([&] { return OutputModified(first) && OutputModified(second); }));
    EXPECT_EQ(InputText(first), "One.");
    EXPECT_EQ(InputText(second), "Three.");
    EXPECT_EQ(OutputText(first), MakeWebPage("One.").page);
    EXPECT_EQ(OutputText(second), MakeWebPage("Three.").page);
    EXPECT_TRUE(OutputModified(first));
    EXPECT_TRUE(OutputModified(second));
    EXPECT_TRUE(ResultButtonsEnabled(first));
    // The recovered windows keep the two copies; the discarded one is gone.
    EXPECT_EQ(Copies().size(), 2);
    EXPECT_TRUE(RecoverySlot::FindLeft(places_.recoveryFolder).empty());
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList());
}

TEST_F(RecoveryTest, CancelKeepsTheCopyForTheNextStart) {
    EndBySignal(StartWithPage("Later."));
    {
        WindowSet windows(dialogs_, shell_, places_);
        windows.Open({});
        dialogs_.cancellableAnswers = {Answer::Cancel};
        windows.OfferRecovery(true);
        EXPECT_EQ(InputText(*windows.windows()[0]), "");
    }
    EXPECT_EQ(RecoverySlot::FindLeft(places_.recoveryFolder).size(), 1u);
}

// Make Web Page replaced a page edited by hand, which one Undo brings back: a signal keeps both,
// and the recovered window shows the newer page with the edited one an Undo away.
TEST_F(RecoveryTest, ThePageKeptForUndoComesBackAnUndoAway) {
    auto form = StartWithPage("First.");
    QPlainTextEdit* page = Pane(*form, "output");
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, "edited by hand");
    const QString edited = page->toPlainText();
    Pane(*form, "input")->setPlainText("Second.");
    Button(*form, "Button1")->click();
    ASSERT_NE(page->toPlainText(), edited);
    EndBySignal(std::move(form));

    WindowSet windows(dialogs_, shell_, places_);
    ASSERT_TRUE(RecoverWithYes(windows));
    const MainWindow& recovered = *windows.windows()[0];
    QPlainTextEdit* recoveredPage = Pane(recovered, "output");
    EXPECT_EQ(OutputText(recovered), MakeWebPage("Second.").page);
    QTest::keyClick(recoveredPage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recoveredPage->toPlainText() == edited; }))
        << recoveredPage->toPlainText().toStdString();
    EXPECT_TRUE(OutputModified(recovered));
    // Redo returns to the newer page: neither is lost.
    QTest::keyClick(recoveredPage, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return OutputText(recovered) == MakeWebPage("Second.").page; }));
    EXPECT_EQ(dialogs_.Texts(Kind::Error), QStringList());
}

// A dropped page file replaced a page edited by hand. The pane now holds an unmodified page, but
// the edited one is an Undo away and still unsaved: a signal keeps both.
TEST_F(RecoveryTest, AnEditedPageBehindAnOpenedPageIsKept) {
    auto form = StartWithPage("First.");
    QPlainTextEdit* page = Pane(*form, "output");
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, "edited by hand");
    const QString edited = page->toPlainText();
    const QString file = WriteFile("other.htm", "<p>other\n");
    DropFiles(page, {file});
    ASSERT_TRUE(QTest::qWaitFor([&] { return OutputText(*form) == "<p>other\r\n"; }));
    ASSERT_FALSE(OutputModified(*form));
    EndBySignal(std::move(form));

    WindowSet windows(dialogs_, shell_, places_);
    ASSERT_TRUE(RecoverWithYes(windows));
    const MainWindow& recovered = *windows.windows()[0];
    QPlainTextEdit* recoveredPage = Pane(recovered, "output");
    EXPECT_EQ(OutputText(recovered), "<p>other\r\n");
    QTest::keyClick(recoveredPage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recoveredPage->toPlainText() == edited; }))
        << recoveredPage->toPlainText().toStdString();
}

// A page opened from a file comes back naming that file, and is saved there in its format.
TEST_F(RecoveryTest, RecoveredPageKeepsItsFileAndFormat) {
    const std::string bytes = "\xEF\xBB\xBF<p>caf\xC3\xA9\n";
    const QString file = WriteFile("page.htm", bytes);
    auto form = Start({file});
    Show(*form);
    Pane(*form, "output")->appendPlainText("more");
    EndBySignal(std::move(form));

    WindowSet windows(dialogs_, shell_, places_);
    ASSERT_TRUE(RecoverWithYes(windows));
    MainWindow& recovered = *windows.windows()[0];
    EXPECT_TRUE(dialogs_.Texts(Kind::Question).last().contains("the page of " + file));
    EXPECT_TRUE(recovered.windowTitle().endsWith(file));
    dialogs_.fileAnswers = {file};
    dialogs_.questionAnswers = {true};
    Button(recovered, "SaveB")->click();
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF<p>caf\xC3\xA9\n\nmore");
}

// The desktop's logout asks every window for its copy at once: the latest page is in it, though
// the second a copy waits after a change has not passed; a window with nothing unsaved writes
// none.
TEST_F(RecoveryTest, LogoutKeepsEveryUnsavedPageAtOnce) {
    WindowSet windows(dialogs_, shell_, places_);
    MainWindow& edited = windows.Open({});
    windows.Open({});
    Pane(edited, "input")->setPlainText("Logout soon.");
    Button(edited, "Button1")->click();
    QPlainTextEdit* page = Pane(edited, "output");
    page->moveCursor(QTextCursor::End);
    QTest::keyClicks(page, "typed last");

    windows.KeepPagesNow();

    ASSERT_EQ(Copies().size(), 1);
    QFile copy(places_.recoveryFolder + Copies()[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    EXPECT_TRUE(bytes.contains("typed last")) << bytes.right(200).toStdString();
}

// What windows ended by a kill leave besides their copies, their preview folders and lock files
// without a copy, goes at the next start; what living windows hold stays.
TEST_F(RecoveryTest, NextStartSweepsWhatKilledWindowsLeft) {
    const QString previews = places_.previewFolder;
    for (const char* folder : {"preview-Killed", "preview-Theirs"}) {
        ASSERT_TRUE(QDir().mkpath(previews + folder));
    }
    WriteFile("preview-Killed/temp.html", "page");
    WriteFile("preview-Killed/.temp.html.a1b2c3", "half a page");
    WriteFile("preview-Theirs/notes.txt", "kept");
    WindowPreview living(previews);
    const QString livingFile = living.Write("living");
    ASSERT_TRUE(MakeRecoveryFolder(places_.recoveryFolder));
    WriteFile("state/scribolt/window-Killed.lock", "");
    const auto livingSlot = RecoverySlot::Make(places_.recoveryFolder);
    ASSERT_TRUE(livingSlot);

    WindowSet windows(dialogs_, shell_, places_);
    windows.OfferRecovery(false);

    EXPECT_FALSE(QFileInfo::exists(previews + "preview-Killed"));
    EXPECT_TRUE(QFileInfo::exists(previews + "preview-Theirs/notes.txt"));
    EXPECT_TRUE(QFileInfo::exists(livingFile));
    EXPECT_EQ(QDir(places_.recoveryFolder).entryList(QDir::Files),
              QStringList{QFileInfo(QString::fromStdString(livingSlot->copyPath())).baseName() +
                          ".lock"});
    EXPECT_EQ(dialogs_.shown.size(), 0u);
}

TEST_F(RecoveryTest, KilledProgramsPageIsOfferedAtTheNextStart) {
    struct Case {
        const char* name;
        int signal;
        int exitStatus;  // -1: killed, no exit of its own
    };
    const Case cases[] = {
        {"SIGKILL after the copy", SIGKILL, -1},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
    };
    const QString text = WriteFile("notes.txt", "Notes kept.\r\n");
    // Dated ahead of the clock, the file cannot be trusted to give the page again: its page is
    // copied as soon as it is made, as an edited one is.
    const struct timespec ahead[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Local(text).c_str(), ahead, 0), 0);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString home = Path(each.name);
        places_.recoveryFolder = home + "/state/scribolt/";
        const pid_t pid = StartProgram({home, text});
        ASSERT_GT(pid, 0);
        // The converted page is unsaved: its copy appears a second after.
        EXPECT_TRUE(WaitForCopies(1));
        ::kill(pid, each.signal);
        EXPECT_EQ(ExitStatus(pid), each.exitStatus);

        dialogs_.shown.clear();
        WindowSet windows(dialogs_, shell_, places_);
        EXPECT_TRUE(RecoverWithYes(windows));
        const MainWindow& recovered = *windows.windows()[0];
        EXPECT_EQ(InputText(recovered), "Notes kept.\r\n");
        EXPECT_EQ(OutputText(recovered), MakeWebPage("Notes kept.\r\n").page);
        EXPECT_EQ(dialogs_.Texts(Kind::Question).size(), 1);
    }
}

}  // namespace
}  // namespace scribolt::testing

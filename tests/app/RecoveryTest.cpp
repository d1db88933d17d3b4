// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery copies: an unsaved page survives a crash, a kill or a signal, and the next start
// offers it back.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "app/window/PreviewFile.h"
#include "app/window/RecoveryFile.h"
#include "app/window/WindowSet.h"
#include "convert/WebPage.h"
#include "tests/app/WindowFixture.h"

extern char** environ;

namespace scribolt::testing {
namespace {

class RecoveryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        places_.recoveryFolder = Path("state/scribolt/");
    }

    QStringList Copies() const {
        return QDir(places_.recoveryFolder).entryList({"*.recovery"}, QDir::Files);
    }
    // Waits until there are `count` copies, each written whole.
    bool WaitForCopies(int count) const {
        return QTest::qWaitFor(
            [&] {
                const QStringList copies = Copies();
                return copies.size() == count &&
                       std::all_of(copies.begin(), copies.end(), [&](const QString& name) {
                           return QFileInfo(places_.recoveryFolder + name).size() > 0;
                       });
            },
            15000);
    }

    // A window whose page is made of `text`, unsaved.
    std::unique_ptr<MainWindow> StartWithPage(const QString& text) {
        auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText(text);
        Button(*form, "Button1")->click();
        return form;
    }

    // Ends a window as a signal does and lets it go, leaving its copy.
    void EndBySignal(std::unique_ptr<MainWindow> form) {
        form->EndWithoutAsking();
        form.reset();
    }
};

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

// A page opened from a file comes back naming that file, and is saved there in its format.
TEST_F(RecoveryTest, RecoveredPageKeepsItsFileAndFormat) {
    const std::string bytes = "\xEF\xBB\xBF<p>caf\xC3\xA9\n";
    const QString file = WriteFile("page.htm", bytes);
    auto form = Start({file});
    Show(*form);
    Pane(*form, "output")->appendPlainText("more");
    EndBySignal(std::move(form));

    WindowSet windows(dialogs_, shell_, places_);
    windows.Open({});
    dialogs_.cancellableAnswers = {Answer::Yes};
    windows.OfferRecovery(true);
    MainWindow& recovered = *windows.windows()[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return OutputModified(recovered); }));
    EXPECT_TRUE(dialogs_.Texts(Kind::Question).last().contains("the page of " + file));
    EXPECT_TRUE(recovered.windowTitle().endsWith(file));
    dialogs_.fileAnswers = {file};
    dialogs_.questionAnswers = {true};
    Button(recovered, "SaveB")->click();
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF<p>caf\xC3\xA9\n\nmore");
}

// --- The real program, killed ------------------------------------------------------------------

// Starts the program on a text file, offscreen, with its state, config and runtime folders in
// `home`.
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

pid_t StartProgram(const QString& home, const QString& textFile) {
    std::vector<std::string> environment;
    for (char** each = environ; *each; ++each) {
        const std::string entry = *each;
        if (!entry.starts_with("XDG_") && !entry.starts_with("QT_QPA_PLATFORM=")) {
            environment.push_back(entry);
        }
    }
    const std::string root = QFile::encodeName(home).toStdString();
    for (const char* name : {"state", "config", "runtime"}) {
        QDir().mkpath(home + "/" + name);
        ::chmod((root + "/" + name).c_str(), 0700);
    }
    environment.push_back("XDG_STATE_HOME=" + root + "/state");
    environment.push_back("XDG_CONFIG_HOME=" + root + "/config");
    environment.push_back("XDG_RUNTIME_DIR=" + root + "/runtime");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = SCRIBOLT_BINARY;
    std::string file = QFile::encodeName(textFile).toStdString();
    char* argv[] = {program.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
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
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString home = Path(each.name);
        places_.recoveryFolder = home + "/state/scribolt/";
        const pid_t pid = StartProgram(home, text);
        ASSERT_GT(pid, 0);
        // The converted page is unsaved: its copy appears a second after.
        EXPECT_TRUE(WaitForCopies(1));
        ::kill(pid, each.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, each.exitStatus);

        dialogs_.shown.clear();
        WindowSet windows(dialogs_, shell_, places_);
        windows.Open({});
        dialogs_.cancellableAnswers = {Answer::Yes};
        windows.OfferRecovery(true);
        const MainWindow& recovered = *windows.windows()[0];
        EXPECT_TRUE(QTest::qWaitFor([&] { return OutputModified(recovered); }));
        EXPECT_EQ(InputText(recovered), "Notes kept.\r\n");
        EXPECT_EQ(OutputText(recovered), MakeWebPage("Notes kept.\r\n").page);
        EXPECT_EQ(dialogs_.Texts(Kind::Question).size(), 1);
    }
}

}  // namespace
}  // namespace scribolt::testing

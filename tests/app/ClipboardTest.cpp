// SPDX-License-Identifier: GPL-3.0-or-later
// What closing the window does to the desktop's clipboard.

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Copies a page from the window, closes the window and checks who owns the clipboard afterwards
// and what it holds. The other program is this test executable started again with its text in an
// environment variable; it prints a ready line, and killing it ends its hold on the clipboard. The
// answer to the closing question has to be queued before close is called.
class ClipboardTest : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X display, runs under xvfb-run";
        }
        WindowTest::SetUp();
    }

    void TearDown() override {
        if (owner_.state() != QProcess::NotRunning) {
            owner_.kill();
            owner_.waitForFinished();
        }
    }

    // Another program puts `text` on the clipboard and keeps serving it.
    void OtherProgramCopies(const QString& text) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SCRIBOLT_TEST_CLIPBOARD_OWNER", text);
        owner_.setProcessEnvironment(environment);
        owner_.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(owner_.waitForReadyRead(10000)) << "the other program did not start";
        ASSERT_EQ(owner_.readLine().trimmed(), "ready");
        // This process learns that it has lost the clipboard from an X event, so the event loop
        // has to run before the ownership can be trusted.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    }

    QProcess owner_;
};

TEST_F(ClipboardTest, AnotherProgramsTextOutlivesTheWindow) {
    auto form = Start();
    Show(*form);
    Pane(*form, "input")->setPlainText("Page.");
    Button(*form, "Button1")->click();
    Button(*form, "bCopy")->click();
    OtherProgramCopies("copied in a terminal");
    dialogs_.cancellableAnswers = {Answer::No};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied in a terminal");
}

// Our page is taken away, also when the settings cannot be written.
TEST_F(ClipboardTest, OurOwnPageIsTakenAway) {
    for (bool settingsWritable : {true, false}) {
        SCOPED_TRACE(settingsWritable ? "settings written" : "settings unwritable");
        if (!settingsWritable) {
            // The path leads through a plain file as if it were a folder, so no settings file can
            // be created there.
            places_.settingsFile = WriteFile("not a folder", "") + "/scribolt.ini";
        }
        // Another owner comes first, so the ownership asserted below can only stem from this
        // round's copy.
        OtherProgramCopies("earlier");
        auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText("Page.");
        Button(*form, "Button1")->click();
        Button(*form, "bCopy")->click();
        ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
        dialogs_.cancellableAnswers = {Answer::No};
        EXPECT_TRUE(form->close());
        EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
        // Ends the other program by hand, since a QProcess that is still running cannot be started
        // again in the next round.
        TearDown();
    }
}

}  // namespace
}  // namespace scribolt::testing

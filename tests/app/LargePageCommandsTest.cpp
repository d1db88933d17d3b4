// SPDX-License-Identifier: GPL-3.0-or-later
// Save Result and Preview of a large page run as long work: the page is taken between events
// and written in the worker, closing waits for a save's answer, and a failure says why as it
// does for a small page.

#include <QTest>
#include <QTextCursor>

#include "tests/app/LargeTextFixture.h"

namespace scribolt::testing {
namespace {

class LargePageCommandsTest : public LargeTextTest {
protected:
    // A window showing the large page of `text_`, loaded from its file and then edited: "<p>"
    // typed at its start.
    std::unique_ptr<MainWindow> StartWithEditedPage() {
        auto form = Start({WriteFile("big.htm", text_)});
        Show(*form);
        WaitForJob(*form);
        QTextCursor start(Pane(*form, "output")->document());
        start.insertText("<p>");
        EXPECT_TRUE(OutputModified(*form));
        return form;
    }

    const std::string edited_ = "<p>" + text_;
};

TEST_F(LargePageCommandsTest, SaveWritesThePageInTheWorkerWhileTheWindowAnswers) {
    const auto form = StartWithEditedPage();
    const QString saved = Path("saved.htm");
    dialogs_.fileAnswers = {saved};
    Button(*form, "SaveB")->click();
    EXPECT_TRUE(Busy(*form)) << "the page is taken between events";
    EXPECT_TRUE(OutputModified(*form)) << "not saved before it is in the file";
    EXPECT_GT(WaitForJob(*form), 1) << "the event loop kept turning";
    EXPECT_TRUE(Same(ReadFile(saved), edited_));
    EXPECT_FALSE(OutputModified(*form));
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + saved);
    EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
}

// Whether the save began at the exit question or before the close, the window stays until the
// page is in its file, then closes without asking again.
TEST_F(LargePageCommandsTest, ClosingWaitsForTheSaveThenCloses) {
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "Save Result, then close" : "Yes at the exit question");
        dialogs_.shown.clear();
        const auto form = StartWithEditedPage();
        const QString saved = Path(saveFirst ? "first.htm" : "at-exit.htm");
        dialogs_.fileAnswers = {saved};
        if (saveFirst) {
            Button(*form, "SaveB")->click();
        } else {
            dialogs_.cancellableAnswers = {Answer::Yes};
        }
        EXPECT_FALSE(form->close()) << "the window waits for the save";
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Busy(*form));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 120000))
            << "the window did not close after the save";
        EXPECT_TRUE(Same(ReadFile(saved), edited_));
        EXPECT_EQ(dialogs_.Texts(Kind::Question),
                  saveFirst ? QStringList{} : QStringList{"Save, then Exit?"});
        EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
    }
}

// A save that fails says why in the same words for a large page as for a small one, and the
// page stays unsaved; a close that waited for it leaves the window open.
TEST_F(LargePageCommandsTest, FailedSaveSaysWhyAsASmallOneDoes) {
    const QString target = Path("missing/page.htm");
    QStringList messages;
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        dialogs_.shown.clear();
        std::unique_ptr<MainWindow> form;
        if (large) {
            form = StartWithEditedPage();
        } else {
            form = Start();
            Show(*form);
            Pane(*form, "input")->setPlainText("Small.");
            Button(*form, "Button1")->click();
        }
        dialogs_.fileAnswers = {target, target};
        Button(*form, "SaveB")->click();
        WaitForJob(*form);
        dialogs_.cancellableAnswers = {Answer::Yes};
        EXPECT_FALSE(form->close());
        WaitForJob(*form);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible()) << "a failed save keeps the window";
        EXPECT_TRUE(OutputModified(*form));
        const QStringList errors = dialogs_.Texts(Kind::Error);
        ASSERT_EQ(errors.size(), 2);
        EXPECT_EQ(errors[0], errors[1]);
        messages << errors[0];
    }
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_TRUE(messages[0].contains(target)) << messages[0].toStdString();
}

TEST_F(LargePageCommandsTest, PreviewWritesThePageInTheWorker) {
    const auto form = StartWithEditedPage();
    Button(*form, "Preview")->click();
    EXPECT_TRUE(Busy(*form));
    EXPECT_TRUE(shell_.opened.empty()) << "the browser starts once the file is written";
    WaitForJob(*form);
    EXPECT_TRUE(Same(ReadFile(PreviewFile()), edited_));
    EXPECT_TRUE(OutputModified(*form)) << "a preview saves nothing";
}

}  // namespace
}  // namespace scribolt::testing

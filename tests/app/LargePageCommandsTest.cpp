// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All, Save Result and Preview of a large page run as long work: the page is taken
// between events and the work done in the worker. Replace All gives what it gives in place, as
// one Undo step, and Cancel leaves page and undo history as they were; closing waits for a
// save's answer, and a failure says why as it does for a small page.

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextCursor>

#include "ColMemo/SoftBreaks.h"
#include "app/window/PaneEdit.h"
#include "app/window/PaneJob.h"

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

    // Opens the window's find dialog with these texts and presses Replace All.
    static void ReplaceAll(const MainWindow& form, const QString& find, const QString& replace) {
        auto* dialog = form.findChild<QWidget*>("Repl1");
        dialog->findChild<QLineEdit*>("FindText")->setText(find);
        dialog->findChild<QLineEdit*>("ReplaceText")->setText(replace);
        dialog->findChild<QPushButton*>("ReplaceAll")->click();
    }

    const std::string edited_ = "<p>" + text_;
};

// The page's text, the caret's place in it and whether it is modified.
struct PageState {
    QString text;
    int caret = 0;
    bool modified = false;
    bool operator==(const PageState&) const = default;
};

PageState StateOf(const QPlainTextEdit& pane) {
    return {TakenText(pane), colmemo::TextOffsetOf(*pane.document(), pane.textCursor().position()),
            pane.document()->isModified()};
}

// Replace All over a large page, as long work, ends where it ends in place: the same text, the
// caret after the last replacement, one Undo step.
TEST_F(LargePageCommandsTest, ReplaceAllOverALargePageEndsAsInPlace) {
    struct Case {
        const char* name;
        std::string page;
        double caretAt;  // a share of the page
        QString find, replace;
    };
    const std::string line = [] {
        std::string text;
        while (text.size() < (3u << 20)) {
            text += "the ferry <b>runs</b> again, caf\xC3\xA9 \xF0\x9F\x98\x80 ";
        }
        return text;
    }();
    const Case cases[] = {
        {"one long line, from the caret on", line, 0.5, "ferry", "old boat"},
        {"a replacement holding the find text", text_, 0, "o", "oo"},
        {"a shorter one, across lines", text_, 0.1, "<b>", ""},
        {"a surrogate pair", line, 0, "\U0001F600", "x"},
        {"after the last occurrence", text_, 1, "A Title", "Z"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto form = Start({WriteFile("page.htm", each.page)});
        Show(*form);
        WaitForJob(*form);
        QPlainTextEdit& pane = *Pane(*form, "output");
        QTextCursor caret = pane.textCursor();
        caret.setPosition(int((pane.document()->characterCount() - 1) * each.caretAt));
        pane.setTextCursor(caret);
        const PageState before = StateOf(pane);

        QPlainTextEdit inPlace;
        inPlace.setPlainText(before.text);
        QTextCursor inPlaceCaret(inPlace.document());
        inPlaceCaret.setPosition(before.caret);
        inPlace.setTextCursor(inPlaceCaret);
        ReplaceAllAfterSelection(inPlace, each.find, each.replace);

        ReplaceAll(*form, each.find, each.replace);
        WaitForJob(*form);
        const PageState after = StateOf(pane);
        EXPECT_TRUE(Same(after.text.toStdString(), TakenText(inPlace).toStdString()));
        EXPECT_EQ(after.caret, inPlace.textCursor().position());
        EXPECT_FALSE(pane.textCursor().hasSelection());
        EXPECT_EQ(after.modified, inPlace.document()->isModified());
        EXPECT_GT(pane.blockCount(), 100) << "long lines are held in blocks";

        if (after.modified) {
            pane.undo();
            EXPECT_TRUE(StateOf(pane).text == before.text) << "one Undo takes it all back";
            EXPECT_FALSE(pane.document()->isModified());
        }
    }
}

// Cancel, while the page is taken or while the new text goes in, leaves the page, its caret
// and its undo history as they were: the edit before Replace All is still the one Undo takes.
TEST_F(LargePageCommandsTest, CancelledReplaceAllLeavesPageAndUndoAsTheyWere) {
    for (const bool goingIn : {false, true}) {
        SCOPED_TRACE(goingIn ? "while the new text goes in" : "while the page is taken");
        const auto form = StartWithEditedPage();
        QPlainTextEdit& pane = *Pane(*form, "output");
        QTextCursor caret = pane.textCursor();
        caret.setPosition(1000);
        caret.setPosition(1010, QTextCursor::KeepAnchor);
        pane.setTextCursor(caret);
        const PageState before = StateOf(pane);

        ReplaceAll(*form, "o", "0");
        ASSERT_TRUE(Busy(*form));
        if (goingIn) {
            const auto* progress = form->findChild<QProgressBar*>("progress");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return progress->value() > PaneJob::kWorkerShare + 50; }, 60000));
            ASSERT_TRUE(Busy(*form)) << "the new text must be part-way in";
        }
        Button(*form, "cancel")->click();
        EXPECT_FALSE(Busy(*form));
        QCoreApplication::processEvents();
        EXPECT_TRUE(StateOf(pane) == before);
        EXPECT_EQ(pane.textCursor().anchor(), 1000);
        EXPECT_FALSE(pane.document()->isRedoAvailable()) << "nothing to redo of it";

        pane.undo();
        EXPECT_TRUE(Same(TakenText(pane).toStdString(), text_)) << "the edit before it undone";
    }
}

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

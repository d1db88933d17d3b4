// SPDX-License-Identifier: GPL-3.0-or-later
// Large texts load and convert in a worker while the window answers: the outcome is that of a
// small text, Cancel and closing leave everything as it was, and nothing interleaves.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/window/PaneJob.h"
#include "app/window/PaneText.h"
#include "convert/TextFile.h"
#include "convert/WebPage.h"
#include "tests/app/LargeTextFixture.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {
namespace {

TEST_F(LargeTextTest, StartShowsTheWindowFirstThenBuildsThePageWhileTheLoopTurns) {
    const QString path = WriteFile("big.txt", text_);
    auto form = Start({path});
    EXPECT_EQ(OutputText(*form), "") << "nothing is read before the window shows";
    Show(*form);
    EXPECT_TRUE(Busy(*form));
    EXPECT_FALSE(Button(*form, "Button1")->isEnabled());
    EXPECT_TRUE(Pane(*form, "input")->isReadOnly());
    EXPECT_TRUE(dialogs_.shown.empty()) << "the message waits for the page";

    EXPECT_GT(WaitForJob(*form), 3) << "the event loop kept turning";
    EXPECT_TRUE(Same(InputText(*form), windows1252Text_));
    EXPECT_TRUE(Same(OutputText(*form), MakeWebPage(windows1252Text_).page));
    EXPECT_TRUE(OutputModified(*form));
    EXPECT_TRUE(ResultButtonsEnabled(*form));
    EXPECT_TRUE(Button(*form, "Button1")->isEnabled());
    EXPECT_FALSE(Pane(*form, "output")->isReadOnly());
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + path);
    EXPECT_EQ(dialogs_.Texts(Kind::Information), QStringList{path + " Open as Web Page."});
    EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
}

// Copy Result of a large page takes its text between events and joins it in the worker; the
// clipboard gets the whole page, with a Shift+Enter line break as a line break, and the page is
// selected.
TEST_F(LargeTextTest, CopyResultOfALargePageRunsAsLongWork) {
    auto form = Start({WriteFile("big.txt", text_)});
    Show(*form);
    WaitForJob(*form);
    QPlainTextEdit* output = Pane(*form, "output");
    QTextCursor cursor = output->textCursor();
    cursor.insertText(QString("typed") + QChar::LineSeparator + "line");
    const QString page = TakenText(*output).replace(QChar::LineSeparator, u'\n');

    Button(*form, "bCopy")->click();
    EXPECT_TRUE(Busy(*form));
    WaitForJob(*form);
    EXPECT_TRUE(QGuiApplication::clipboard()->text() == page);
    EXPECT_EQ(output->textCursor().selectionEnd() - output->textCursor().selectionStart(),
              output->document()->characterCount() - 1);
}

// Any bytes, NUL and lone CR among them, come through the worker as the decoder reads them.
TEST_F(LargeTextTest, BinaryFileNamedAsTextLoadsAndConverts) {
    std::string bytes(3u << 20, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = char(state >> 24);
    }
    const QString path = WriteFile("binary.txt", bytes);
    auto form = Start({path});
    Show(*form);
    WaitForJob(*form);
    const std::string source = DecodeTextFile(bytes);
    EXPECT_TRUE(Same(InputText(*form), source));
    EXPECT_TRUE(Same(OutputText(*form), MakeWebPage(source).page));
    EXPECT_TRUE(dialogs_.Texts(Kind::Error).isEmpty());
}

TEST_F(LargeTextTest, LargePageIsLoadedCleanAndSavedInItsOwnEncoding) {
    const QString path = WriteFile("big.htm", text_);
    auto form = Start({path});
    Show(*form);
    WaitForJob(*form);
    EXPECT_FALSE(OutputModified(*form));
    EXPECT_TRUE(ResultButtonsEnabled(*form));
    const QString saved = Path("saved.htm");
    dialogs_.fileAnswers = {saved};
    Button(*form, "SaveB")->click();
    WaitForJob(*form);
    EXPECT_TRUE(Same(ReadFile(saved), text_));
}

// The worker fills its share of the bar and no more, though the page it makes outgrows its
// source; the panes' filling takes the bar on from there, and it never goes back.
TEST_F(LargeTextTest, ProgressNeverPassesTheWorkersShareNorGoesBack) {
    auto form = Start();
    Show(*form);
    const QPlainTextEdit* output = Pane(*form, "output");
    const QTextDocument* earlier = output->document();
    Pane(*form, "input")->setPlainText(QString::fromUtf8(text_.c_str()));
    const auto* progress = form->findChild<QProgressBar*>("progress");
    std::vector<int> whileWorking;
    std::vector<int> all;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0) {
            return;  // the bar starts and ends empty
        }
        all.push_back(value);
        if (output->document() == earlier) {  // the page pane's fill has not begun
            whileWorking.push_back(value);
        }
    });
    Button(*form, "Button1")->click();
    WaitForJob(*form);
    ASSERT_FALSE(whileWorking.empty());
    EXPECT_LE(*std::max_element(whileWorking.begin(), whileWorking.end()), PaneJob::kWorkerShare);
    EXPECT_GT(all.back(), PaneJob::kWorkerShare) << "the fill showed no progress";
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// One line of prose and tags, `bytes` long, with characters outside Windows-1252 and none of
// the line breaks the panes take apart.
std::string OneLine(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += "<b>river</b> ran high, caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80 mill&amp;stream ";
    }
    return text;
}

// A line of megabytes is held as blocks joined by soft breaks, in both panes; every byte that
// leaves them is what the line itself gives: the page made at start and again from the source
// pane, the page saved, and that page opened and saved again. Both ways in are taken: a text
// put in at once, and one filled a slice at a time.
TEST_F(LargeTextTest, LongLineLeavesThePanesExactlyAsItCameIn) {
    for (const std::size_t bytes : {std::size_t(300) << 10, std::size_t(3) << 20}) {
        SCOPED_TRACE(bytes);
        const std::string line = OneLine(bytes);
        const QString name = QString::number(bytes);
        const std::string source = DecodeTextFile(line);
        const std::string page = MakeWebPage(source).page;
        auto form = Start({WriteFile(name + ".txt", line)});
        Show(*form);
        WaitForJob(*form);
        EXPECT_GT(Pane(*form, "input")->blockCount(), 10) << "the line is held in blocks";
        EXPECT_TRUE(Same(InputText(*form), source));
        EXPECT_TRUE(Same(OutputText(*form), page));

        Button(*form, "Button1")->click();
        WaitForJob(*form);
        EXPECT_TRUE(Same(OutputText(*form), page)) << "made again from the source pane";

        const QString saved = Path(name + ".htm");
        dialogs_.fileAnswers = {saved};
        Button(*form, "SaveB")->click();
        WaitForJob(*form);
        const std::string savedBytes = ReadFile(saved);
        EXPECT_EQ(savedBytes, page);

        auto reopened = Start({saved});
        Show(*reopened);
        WaitForJob(*reopened);
        EXPECT_GT(Pane(*reopened, "output")->blockCount(), 10);
        const QString again = Path(name + "-again.htm");
        dialogs_.fileAnswers = {again};
        Button(*reopened, "SaveB")->click();
        WaitForJob(*reopened);
        EXPECT_TRUE(Same(ReadFile(again), savedBytes));
    }
}

// Cancel, by its button or by Escape, leaves panes, caption, buttons and mark as they were.
TEST_F(LargeTextTest, CancelLeavesEverythingAsItWas) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the Cancel button");
        auto form = Start();
        Show(*form);
        QPlainTextEdit* output = Pane(*form, "output");
        output->setPlainText("<p>earlier page</p>");
        output->document()->setModified(false);
        Pane(*form, "input")->setPlainText(QString::fromUtf8(text_.c_str()));
        const std::string input = InputText(*form);

        Button(*form, "Button1")->click();
        ASSERT_TRUE(Busy(*form));
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(Pane(*form, "input"), &press);
            QCoreApplication::sendEvent(Pane(*form, "input"), &release);
        } else {
            Button(*form, "cancel")->click();
        }
        EXPECT_FALSE(Busy(*form));
        for (int turn = 0; turn < 50; ++turn) {  // the worker ends meanwhile
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(OutputText(*form), "<p>earlier page</p>");
        EXPECT_FALSE(OutputModified(*form));
        EXPECT_TRUE(Same(InputText(*form), input));
        EXPECT_FALSE(ResultButtonsEnabled(*form));
        EXPECT_TRUE(Button(*form, "Button1")->isEnabled());
        EXPECT_FALSE(Pane(*form, "input")->isReadOnly());
        EXPECT_EQ(form->windowTitle(), "Quorvel Scribolt");
    }
}

// Once the worker is done, the texts go into the panes a slice at a time; Cancel then gives the
// panes back the documents they had, with their caret, undo history and modified mark.
TEST_F(LargeTextTest, CancelWhileThePanesFillGivesTheirDocumentsBack) {
    auto form = Start();
    Show(*form);
    QPlainTextEdit* input = Pane(*form, "input");
    QPlainTextEdit* output = Pane(*form, "output");
    output->setPlainText("<p>earlier page</p>");
    output->document()->setModified(false);
    // The empty first line gets the "Visit " text, so both panes are filled.
    input->setPlainText(QString::fromUtf8(("\n" + text_).c_str()));
    QTextCursor caret = input->textCursor();
    caret.setPosition(100);
    caret.insertText("typed");
    caret.setPosition(90, QTextCursor::KeepAnchor);
    input->setTextCursor(caret);
    const QString before = input->toPlainText();

    Button(*form, "Button1")->click();
    const auto* progress = form->findChild<QProgressBar*>("progress");
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->value() > PaneJob::kWorkerShare; }, 60000));
    ASSERT_TRUE(Busy(*form)) << "the panes must be part-way filled";
    Button(*form, "cancel")->click();

    EXPECT_EQ(input->toPlainText(), before);
    EXPECT_TRUE(input->document()->isUndoAvailable());
    EXPECT_EQ(input->textCursor().anchor(), 105);
    EXPECT_EQ(input->textCursor().position(), 90);
    EXPECT_EQ(OutputText(*form), "<p>earlier page</p>");
    EXPECT_FALSE(OutputModified(*form));
    EXPECT_FALSE(ResultButtonsEnabled(*form));
    EXPECT_TRUE(Button(*form, "Button1")->isEnabled());
    EXPECT_FALSE(input->isReadOnly());
}

// Clicks, the wheel and page keys reach neither pane while work runs: the outcome is that of the
// uninterrupted command, caret and view included.
TEST_F(LargeTextTest, InputToThePanesIsHeldOffWhileBusy) {
    auto form = Start();
    Show(*form);
    QPlainTextEdit* input = Pane(*form, "input");
    QPlainTextEdit* output = Pane(*form, "output");
    input->setPlainText(QString::fromUtf8(text_.c_str()));
    input->setFocus();
    Button(*form, "Button1")->click();
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_FALSE(input->hasFocus()) << "Tab still leaves the pane, towards Cancel";
    while (Busy(*form)) {
        QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, QPoint(40, 60));
        QTest::keyClick(input, Qt::Key_PageDown);
        QWheelEvent wheel(QPointF(20, 20), output->mapToGlobal(QPointF(20, 20)), {}, {0, -240},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(output->viewport(), &wheel);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(Same(OutputText(*form), MakeWebPage(windows1252Text_).page));
    for (QPlainTextEdit* pane : {input, output}) {
        EXPECT_EQ(pane->textCursor().position(), 0) << pane->objectName().toStdString();
        EXPECT_EQ(pane->verticalScrollBar()->value(), 0) << pane->objectName().toStdString();
    }
}

// A close request stops the job, then asks about an unsaved page as usual.
TEST_F(LargeTextTest, ClosingDuringTheJobTakesTheNormalClosePath) {
    for (const bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "unsaved page" : "no page");
        dialogs_.shown.clear();
        auto form = Start();
        Show(*form);
        if (unsaved) {
            Pane(*form, "input")->setPlainText("Small.");
            Button(*form, "Button1")->click();
            dialogs_.cancellableAnswers = {Answer::No};
        }
        Pane(*form, "input")->setPlainText(QString::fromUtf8(text_.c_str()));
        Button(*form, "Button1")->click();
        ASSERT_TRUE(Busy(*form));
        EXPECT_TRUE(form->close());
        EXPECT_EQ(dialogs_.Texts(Kind::Question),
                  unsaved ? QStringList{"Save, then Exit?"} : QStringList{});
        EXPECT_EQ(OutputText(*form), unsaved ? MakeWebPage("Small.").page : "");
    }
}

// A window closed, or destroyed as the program ends, while its panes fill leaves nothing behind
// that still refers to them.
TEST_F(LargeTextTest, WindowEndsCleanlyWhileThePanesFill) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        auto form = Start();
        Show(*form);
        Pane(*form, "input")->setPlainText(QString::fromUtf8(("\n" + text_).c_str()));
        Button(*form, "Button1")->click();
        const auto* progress = form->findChild<QProgressBar*>("progress");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return progress->value() > PaneJob::kWorkerShare; }, 60000));
        ASSERT_TRUE(Busy(*form)) << "the panes must be part-way filled";
        if (closed) {
            EXPECT_TRUE(form->close());
        }
        form.reset();
        QCoreApplication::processEvents();
    }
}

// Ctrl+Q while work runs does what the close button does: the work stops, then the page is
// asked about; Cancel at the prompt keeps the window and the page it had.
TEST_F(LargeTextTest, CtrlQDuringTheJobStopsItThenAsks) {
    auto form = Start();
    Show(*form);
    QApplication::setActiveWindow(form.get());
    Pane(*form, "input")->setPlainText("Small.");
    Button(*form, "Button1")->click();
    Pane(*form, "input")->setPlainText(QString::fromUtf8(text_.c_str()));
    Button(*form, "Button1")->click();
    ASSERT_TRUE(Busy(*form));
    dialogs_.cancellableAnswers = {Answer::Cancel};
    QTest::keyClick(Pane(*form, "input"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Busy(*form)) << "the work was not stopped";
    EXPECT_EQ(dialogs_.Texts(Kind::Question), QStringList{"Save, then Exit?"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(OutputText(*form), MakeWebPage("Small.").page);
}

TEST_F(LargeTextTest, DropWhileBusyIsRefused) {
    const QString big = WriteFile("big.txt", text_);
    const QString small = WriteFile("small.txt", "dropped");
    auto form = Start();
    Show(*form);
    DropFiles(Pane(*form, "input")->viewport(), {big});
    ASSERT_TRUE(Busy(*form));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(small)});
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Pane(*form, "input")->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());

    WaitForJob(*form);
    EXPECT_TRUE(Same(InputText(*form), windows1252Text_));
    EXPECT_EQ(form->windowTitle(), places_.programPath + " " + big);
    EXPECT_EQ(OutputText(*form), "") << "a dropped text is loaded, not converted";
}

}  // namespace
}  // namespace scribolt::testing

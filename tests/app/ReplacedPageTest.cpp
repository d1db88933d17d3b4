// SPDX-License-Identifier: GPL-3.0-or-later
// A page edited by hand and then replaced, by Make Web Page or by a page dropped on the window,
// comes back whole with one Undo; closing asks about text typed into the source pane.

#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include "ColMemo/SoftBreaks.h"
#include "app/window/PaneEdit.h"
#include "app/window/ReplacedPage.h"
#include "tests/app/EditingFixture.h"

namespace scribolt::testing {
namespace {

// Over the size that makes loading and converting long work.
std::string LargeSource() {
    std::string text = "A Large Title\n";
    while (text.size() < (2u << 20)) {
        text += "Prose typed long ago, at me@host.org. 1 <b>bold</b>.\n";
    }
    return text;
}

class ReplacedPageTest : public EditingTest {
protected:
    bool Busy() const { return !Button(*form_, "cancel")->isHidden(); }
    void WaitForWork() const {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Busy(); }, 120000)) << "the work went on";
        QCoreApplication::processEvents();
    }
    void MakePage(const QString& source) {
        Pane(*form_, "input")->setPlainText(source);
        Button(*form_, "Button1")->click();
        WaitForWork();
    }
    // A large page comes back as long work.
    void PressUndo() {
        QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier);
        WaitForWork();
    }

    // The page as the user left it before it was replaced.
    struct Before {
        QString text;
        bool modified;
        int caret;
        QString title;
    };
    Before Now() const {
        return {output_->toPlainText(), OutputModified(*form_), Caret(), form_->windowTitle()};
    }
    void ExpectBack(const Before& before) const {
        EXPECT_TRUE(output_->toPlainText() == before.text) << "the page did not come back whole";
        EXPECT_EQ(OutputModified(*form_), before.modified);
        EXPECT_EQ(Caret(), before.caret);
        EXPECT_EQ(form_->windowTitle(), before.title);
    }
};

TEST_F(ReplacedPageTest, OneUndoBringsBackAnEditedPageThatANewOneReplaced) {
    struct Way {
        const char* name;
        std::function<void()> edit;
    };
    const Way edits[] = {
        {"typed", [this] { QTest::keyClicks(output_, "by hand"); }},
        {"menu insertion", [this] { Choose("br"); }},
        {"Replace All",
         [this] {
             SelectInPage(0, 0);
             ReplaceAllAfterSelection(*output_, "<", "[");
         }},
    };
    struct Replacement {
        const char* name;
        std::function<void(const std::string& source)> replace;
    };
    const Replacement replacements[] = {
        {"Make Web Page",
         [this](const std::string& source) {
             MakePage(QString::fromStdString(source + "Fixed a typo.\n"));
         }},
        {"a dropped page",
         [this](const std::string& source) {
             const QString page = WriteFile("dropped.htm", "<p>" + source + "</p>\n");
             DropFiles(output_->viewport(), {page});
             WaitForWork();
         }},
    };
    // Every edit on a small page; a large page, long work each way in, is typed into only, which
    // keeps the test short under the sanitizers.
    const std::string small = "Small page\nof two lines\n";
    for (const std::string& source : {small, LargeSource()}) {
        for (const Way& edit : edits) {
            if (source != small && std::string_view(edit.name) != "typed") {
                continue;
            }
            for (const Replacement& replacement : replacements) {
                SCOPED_TRACE(std::string(replacement.name) + " after " + edit.name + ", " +
                             std::to_string(source.size()) + " bytes");
                MakePage(QString::fromStdString(source));
                edit.edit();
                const Before before = Now();
                replacement.replace(source);
                ASSERT_FALSE(output_->toPlainText() == before.text) << "nothing was replaced";
                PressUndo();
                ExpectBack(before);
            }
        }
    }
}

// The two pages make one history. Undo walks back through the newer page's steps, then to the
// older page and through its steps; Redo walks forward again and returns to the newer page and
// its steps. Nothing lies beyond either end. A large page is kept as its text, so it comes back
// without steps of its own.
TEST_F(ReplacedPageTest, TheTwoPagesMakeOneHistory) {
    for (const std::string& source : {std::string("Old\n"), LargeSource()}) {
        SCOPED_TRACE(source.size());
        const bool large = source.size() > 1000;
        MakePage(QString::fromStdString(source));
        const QString made = output_->toPlainText();
        QTest::keyClicks(output_, "typed");
        const QString typed = output_->toPlainText();
        Choose("br");
        const QString older = output_->toPlainText();
        MakePage(QString::fromStdString(source) + "New\n");
        const QString newer = output_->toPlainText();
        QTest::keyClicks(output_, "more");
        const QString newerEdited = output_->toPlainText();

        struct Step {
            const char* key;
            QString page;
        };
        std::vector<Step> steps = {{"undo", newer}, {"undo", older}};
        if (large) {
            steps.push_back({"undo", older});
        } else {
            steps.insert(steps.end(), {{"undo", typed},
                                       {"undo", made},
                                       {"undo", made},
                                       {"redo", typed},
                                       {"redo", older}});
        }
        if (large) {
            steps.insert(steps.end(), {{"redo", newer}, {"redo", newer}, {"menu undo", older}});
        } else {
            steps.insert(steps.end(), {{"redo", newer},
                                       {"redo", newerEdited},
                                       {"redo", newerEdited},
                                       {"undo", newer},
                                       {"menu undo", older}});
        }
        const auto name = [&](const QString& page) {
            for (const auto& [known, text] : {std::pair{"made", made},
                                              {"typed", typed},
                                              {"older", older},
                                              {"newer", newer},
                                              {"newer edited", newerEdited}}) {
                if (page == text) {
                    return std::string(known);
                }
            }
            return page.left(80).toStdString();
        };
        for (const Step& step : steps) {
            if (std::string_view(step.key) == "menu undo") {
                Choose("pUndo");
            } else if (std::string_view(step.key) == "undo") {
                QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier);
            } else {
                QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
            WaitForWork();
            ASSERT_TRUE(output_->toPlainText() == step.page)
                << "step " << &step - steps.data() << ", " << step.key << ": "
                << name(output_->toPlainText()) << " instead of " << name(step.page);
        }
    }
}

// A large page kept for Undo is kept as its text; its long lines are cut again where the fill
// cuts them, which need not be where typing had left the cuts. Caret and selection come back at
// the same places in the text.
TEST_F(ReplacedPageTest, ALargePageComesBackWithItsSelectionInTheText) {
    std::string page;
    for (int line = 0; line < 3; ++line) {
        for (int word = 0; word < 4000; ++word) {
            page += "w" + std::to_string(word) + " ";
        }
        page += "\n";
    }
    while (page.size() < (2u << 20)) {
        page += "<p>a short line of the page</p>\n";
    }
    DropFiles(output_->viewport(), {WriteFile("long.htm", page)});
    WaitForWork();
    // 3,000 characters typed into the first block of the second line move every later cut of
    // that line once the page is filled again.
    QTextCursor typing(output_->document());
    typing.setPosition(
        colmemo::PositionOfTextOffset(*output_->document(), int(page.find('\n')) + 10));
    typing.insertText(QString(3000, u'x'));
    const int anchor = int(page.find('\n')) + 3000 + 20'000;
    const int position = anchor + 9000;
    QTextCursor selection(output_->document());
    selection.setPosition(colmemo::PositionOfTextOffset(*output_->document(), anchor));
    selection.setPosition(colmemo::PositionOfTextOffset(*output_->document(), position),
                          QTextCursor::KeepAnchor);
    output_->setTextCursor(selection);
    const QString selected = colmemo::SelectedTextOf(selection);

    MakePage("Small now.\n");
    PressUndo();
    const QTextCursor back = output_->textCursor();
    EXPECT_EQ(colmemo::TextOffsetOf(*output_->document(), back.anchor()), anchor);
    EXPECT_EQ(colmemo::TextOffsetOf(*output_->document(), back.position()), position);
    EXPECT_TRUE(colmemo::SelectedTextOf(back) == selected);
}

// A large page comes back as long work; Cancel leaves the newer page, and the edited one is still
// kept for the next Undo.
TEST_F(ReplacedPageTest, CancelledUndoOfALargePageKeepsIt) {
    MakePage(QString::fromStdString(LargeSource()));
    QTest::keyClicks(output_, "by hand");
    const Before before = Now();
    MakePage("Small now.\n");
    const QString newer = output_->toPlainText();

    QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Busy());
    Button(*form_, "cancel")->click();
    EXPECT_EQ(output_->toPlainText(), newer);

    PressUndo();
    ExpectBack(before);
}

TEST_F(ReplacedPageTest, AnUntouchedPageNeedsNoUndoStep) {
    MakePage("First\n");
    MakePage("Second\n");
    const QString second = output_->toPlainText();
    PressUndo();
    EXPECT_EQ(output_->toPlainText(), second);
    OpenMenu();
    EXPECT_FALSE(Item("pUndo")->isVisible());
    menu_->close();
}

// Over the limit the edited page cannot be kept: replacing it needs a Yes, No by default.
TEST_F(ReplacedPageTest, AnEditedPageTooLargeToKeepIsReplacedOnlyAfterAYes) {
    form_->findChild<ReplacedPage*>("replacedPage")->SetKeepLimit(10);
    MakePage("Some text\n");
    QTest::keyClicks(output_, "edits");
    const QString edited = output_->toPlainText();
    dialogs_.questionAnswers = {false};
    Button(*form_, "Button1")->click();
    EXPECT_EQ(output_->toPlainText(), edited);
    ASSERT_EQ(dialogs_.Texts(Kind::Question).size(), 1);
    EXPECT_TRUE(dialogs_.Texts(Kind::Question)[0].contains("too large to keep"));

    dialogs_.questionAnswers = {true};
    Button(*form_, "Button1")->click();
    EXPECT_NE(output_->toPlainText(), edited);
}

TEST_F(ReplacedPageTest, ClosingAsksAboutTypedTextThatNeverReachedAPage) {
    QPlainTextEdit* input = Pane(*form_, "input");
    struct Case {
        const char* name;
        std::function<void()> before;
        bool asks;
    };
    const Case cases[] = {
        {"typed", [&] { QTest::keyClicks(input, "my words"); }, true},
        {"typed, then converted",
         [&] {
             QTest::keyClicks(input, "my words");
             Button(*form_, "Button1")->click();
             output_->document()->setModified(false);
         },
         false},
        {"loaded from a file",
         [&] { DropFiles(input->viewport(), {WriteFile("loaded.txt", "loaded words\n")}); }, false},
        {"typed, then cleared",
         [&] {
             QTest::keyClicks(input, "x");
             input->clear();
         },
         false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        input->setPlainText("");
        input->document()->setModified(false);
        each.before();
        dialogs_.questionAnswers = {false};
        const qsizetype asked = dialogs_.Texts(Kind::Question).size();
        EXPECT_EQ(form_->close(), !each.asks);
        EXPECT_EQ(dialogs_.Texts(Kind::Question).size() - asked, each.asks ? 1 : 0);
        if (!form_->isVisible()) {
            Show(*form_);
        }
    }
}

}  // namespace
}  // namespace scribolt::testing

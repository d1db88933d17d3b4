// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keys: each does what its button or menu item does, and the panes keep their own.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "app/window/PaneEdit.h"
#include "tests/app/EditingFixture.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {
namespace {

// Sends key presses to a live window and checks that they reach the same commands as the buttons
// and menu items. The fixture activates the window before a test, because focus and shortcuts
// depend on an active window. The largest test runs a table with a fresh window per row: the row
// prepares panes and scripted dialog answers, one key goes to the source pane, and the dialogs
// that appeared are compared. The other tests cover repeated searching, leaving the window, the
// panes' own editing keys and the hints on the buttons.
class ShortcutsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        QApplication::setActiveWindow(form_.get());
        input_ = Pane(*form_, "input");
    }
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
    }

    QPlainTextEdit* input_ = nullptr;
};

TEST_F(ShortcutsTest, EachKeyDoesWhatItsCommandDoes) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> prepare;
        // Kinds of scripted dialog the key must bring up, in order. The find dialog is a child of
        // the form and is not recorded here, so its row looks for it in check.
        std::vector<Kind> dialogsShown;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"Ctrl+O opens a text file",
         Qt::Key_O,
         Qt::ControlModifier,
         [this] { dialogs_.fileAnswers = {std::nullopt}; },
         {Kind::Open},
         [] {}},
        {"Ctrl+Return makes the page",
         Qt::Key_Return,
         Qt::ControlModifier,
         [this] { input_->setPlainText("Title\nBody"); },
         {},
         [this] {
             EXPECT_TRUE(ResultButtonsEnabled(*form_));
             EXPECT_NE(OutputText(*form_).find("<h5><center>Title</center></h5>"),
                       std::string::npos);
             EXPECT_EQ(TakenText(*input_), "Title\nBody") << "the key typed no line break";
         }},
        {"Ctrl+S does nothing while Save Result is disabled",
         Qt::Key_S,
         Qt::ControlModifier,
         [] {},
         {},
         [] {}},
        {"Ctrl+S saves once there is a page",
         Qt::Key_S,
         Qt::ControlModifier,
         [this] {
             // This click fills the result and thereby enables saving; the row before leaves it
             // out and expects no dialog.
             Button(*form_, "Button1")->click();
             dialogs_.fileAnswers = {std::nullopt};
         },
         {Kind::Save},
         [] {}},
        {"Ctrl+P prints the page",
         Qt::Key_P,
         Qt::ControlModifier,
         [this] { dialogs_.printAnswers = {std::nullopt}; },
         {Kind::Print},
         [] {}},
        {"Ctrl+F finds the selection",
         Qt::Key_F,
         Qt::ControlModifier,
         [this] { SetPage("one two", 4, 3); },
         {},
         [this] {
             auto* dialog = form_->findChild<QWidget*>("Repl1");
             ASSERT_TRUE(dialog->isVisible());
             EXPECT_EQ(dialog->findChild<QLineEdit*>("FindText")->text(), "two");
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        form_ = Start();
        Show(*form_);
        QApplication::setActiveWindow(form_.get());
        // Both panes are looked up again: assigning form_ destroys the previous window with its
        // children, so the old pointers would dangle.
        input_ = Pane(*form_, "input");
        output_ = Pane(*form_, "output");
        dialogs_.shown.clear();
        each.prepare();
        // Taken after prepare, so that only dialogs from the key press enter the comparison.
        const size_t before = dialogs_.shown.size();
        // The key goes to the source pane even where the command works on the page, so the
        // shortcut must hold for the whole window.
        input_->setFocus();
        Press(input_, each.key, each.modifiers);
        std::vector<Kind> shown;
        for (size_t i = before; i < dialogs_.shown.size(); ++i) {
            shown.push_back(dialogs_.shown[i].kind);
        }
        EXPECT_EQ(shown, each.dialogsShown);
        each.check();
    }
}

TEST_F(ShortcutsTest, F3FindsTheNextHitWithTheDialogsTexts) {
    // The hits start at 0, 3 and 6. With the first one selected, two presses reach 3 and 6; the
    // third finds nothing further and beeps.
    SetPage("ab ab ab", 0, 2);
    Choose("pFind");
    // The find dialog may hold the activation now, so the window takes it back before the key is
    // sent.
    form_->activateWindow();
    QApplication::setActiveWindow(form_.get());
    output_->setFocus();
    Press(output_, Qt::Key_F3);
    EXPECT_EQ(output_->textCursor().selectionStart(), 3);
    Press(output_, Qt::Key_F3);
    EXPECT_EQ(output_->textCursor().selectionStart(), 6);
    Press(output_, Qt::Key_F3);
    EXPECT_EQ(dialogs_.beeps, 1) << "no wrap to the top";
}

TEST_F(ShortcutsTest, CtrlQTakesTheCloseButtonsPath) {
    output_->setPlainText("edited page");
    // setPlainText leaves the document unmodified, and a clean result would close without the
    // question.
    output_->document()->setModified(true);
    dialogs_.cancellableAnswers = {Answer::No};
    Press(output_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(dialogs_.Texts(Kind::Question), QStringList{"Save, then Exit?"});
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(ShortcutsTest, PanesKeepTheirOwnEditingKeys) {
    SetPage("copy me", 0, 4);
    output_->setFocus();
    Press(output_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copy");

    input_->setPlainText("all of it");
    input_->setFocus();
    Press(input_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedText(*input_), "all of it");
}

TEST_F(ShortcutsTest, ButtonsShowTheirKeys) {
    // Only the ending is compared, so the wording before the key is free to change.
    EXPECT_TRUE(Button(*form_, "Button1")->toolTip().endsWith("(Ctrl+Return)"));
    EXPECT_TRUE(Button(*form_, "SaveB")->toolTip().endsWith("(Ctrl+S)"));
    EXPECT_TRUE(Button(*form_, "OpenF")->toolTip().endsWith("(Ctrl+O)"));
}

}  // namespace
}  // namespace scribolt::testing

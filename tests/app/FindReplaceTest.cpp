// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace: the Find item opens the modeless dialog Repl1, whose buttons search and
// replace in the result pane.

#include <QApplication>
#include <QLineEdit>

#include "app/window/PaneEdit.h"

#include "tests/app/EditingFixture.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {
namespace {

// Drives the dialog through its real fields and buttons, then reads the result from the pane. The
// widgets are looked up by object name at each call, so these names must match the ones the window
// gives them.
class FindReplaceTest : public EditingTest {
protected:
    QWidget* Dialog() const {
        auto* dialog = form_->findChild<QWidget*>("Repl1");
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    QLineEdit* Field(const char* name) const {
        auto* field = Dialog()->findChild<QLineEdit*>(name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    QString FindText() const { return Field("FindText")->text(); }
    QString ReplaceText() const { return Field("ReplaceText")->text(); }

    // Opens the dialog from the menu and types its texts, as a user does.
    void OpenDialog(const QString& find, const QString& replace) {
        // The menu item comes first because it fills the find text from the selection and would
        // overwrite anything typed before. The replacement is typed last, so a preset the find
        // text has put there is cleared.
        Choose("pFind");
        Type(Field("FindText"), find);
        Type(Field("ReplaceText"), replace);
    }
    static void Type(QLineEdit* field, const QString& text) {
        field->clear();
        // Key clicks go through the field's input limits as a user's typing does, which the
        // 255-character test needs. With an empty text only the clearing is left.
        QTest::keyClicks(field, text);
    }
    void Press(const char* button) const {
        auto* pushButton = Dialog()->findChild<QPushButton*>(button);
        // A missing button ends only this helper with a failure; the test that called it goes on.
        ASSERT_NE(pushButton, nullptr) << button;
        pushButton->click();
    }

    // Gives the bounds in ascending order whichever way the selection was made. Two equal numbers
    // mean a bare caret.
    std::pair<int, int> Selection() const {
        const QTextCursor cursor = output_->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
};

TEST_F(FindReplaceTest, FindOpensTheDialogBesideTheWindowWithTheSelectionAsFindText) {
    SetPage("one two", 4, 3);
    Choose("pFind");
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog must not block";
    EXPECT_EQ(FindText(), "two");
    EXPECT_EQ(ReplaceText(), "");
    EXPECT_EQ(Selection(), std::make_pair(4, 7));
    EXPECT_EQ(TakenText(*output_), "one two");

    // While it is open the user goes on editing; Find again only updates the texts.
    SelectInPage(0, 3);
    Choose("pFind");
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(FindText(), "one");
    // A single field shows that the second Find used the same dialog again and did not build
    // another.
    EXPECT_EQ(form_->findChildren<QLineEdit*>("FindText").size(), 1);
}

// Each preset row, and the replacement text kept for any other find text.
TEST_F(FindReplaceTest, FindTextSetsTheReplacementPresets) {
    struct Case {
        const char* name;
        QString selected;
        QString replacement;
    };
    // The order of the rows matters, since each starts with the replacement the one before it
    // left. "-" sets "&#8212;", which "abc" keeps; "?" then sets "-" and "_" sets "'", which the
    // last two rows keep.
    const Case cases[] = {
        {"dash", "-", "&#8212;"},
        {"other text keeps the last replacement", "abc", "&#8212;"},
        {"question mark", "?", "-"},
        {"underscore", "_", "'"},
        {"nothing selected keeps it too", "", "'"},
        {"a dash inside a longer text is no preset", "a-b", "'"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The tail stays outside the selection, so the row with nothing selected still has a page
        // with text in it.
        SetPage(each.selected + " tail", 0, int(each.selected.size()));
        Choose("pFind");
        EXPECT_EQ(FindText(), each.selected);
        EXPECT_EQ(ReplaceText(), each.replacement);
    }
}

TEST_F(FindReplaceTest, TextsAreCutAt255AndKeptWhenTheDialogCloses) {
    const QString longText(300, u'x');
    SetPage(longText, 0, 300);
    OpenDialog(longText, longText);
    EXPECT_EQ(FindText(), QString(255, u'x'));
    EXPECT_EQ(ReplaceText(), QString(255, u'x'));

    Type(Field("ReplaceText"), "kept");
    Press("Cancel");
    EXPECT_FALSE(Dialog()->isVisible());
    Choose("pFind");
    EXPECT_EQ(ReplaceText(), "kept");
    // The pane's selection is still 300 characters long here, so the limit holds for a find text
    // taken from the selection as well as for a typed one.
    EXPECT_EQ(FindText(), QString(255, u'x'));
}

TEST_F(FindReplaceTest, FindNextSearchesForwardCaseSensitivelyWithoutWrapping) {
    // The caret stands inside "AB", so the "ab" at 0 lies behind it. "AB" differs in case, and the
    // hit at 7 to 9 shows that the end of "xab" counts: whole words are not required.
    SetPage("ab AB xab ab", 4);
    OpenDialog("ab", "");
    const std::pair<int, int> hits[] = {{7, 9}, {10, 12}};
    for (const auto& hit : hits) {
        Press("FindNext");
        EXPECT_EQ(Selection(), hit);
    }
    EXPECT_EQ(dialogs_.beeps, 0);

    Press("FindNext");
    EXPECT_EQ(dialogs_.beeps, 1) << "no wrap to the top";
    EXPECT_EQ(Selection(), std::make_pair(10, 12)) << "the last hit stays selected";
    EXPECT_EQ(TakenText(*output_), "ab AB xab ab");
    EXPECT_FALSE(OutputModified(*form_));
}

TEST_F(FindReplaceTest, FindNextWithNoFindTextOnlyBeeps) {
    SetPage("abc", 1);
    Choose("pFind");
    ASSERT_EQ(FindText(), "");
    Press("FindNext");
    Press("FindNext");
    EXPECT_EQ(dialogs_.beeps, 2);
    // The caret has not moved, so the search for "c" below starts from 1 and finds it at 2 to 3.
    EXPECT_EQ(Selection(), std::make_pair(1, 1));

    Type(Field("FindText"), "c");
    Press("FindNext");
    EXPECT_EQ(Selection(), std::make_pair(2, 3));
}

TEST_F(FindReplaceTest, ReplaceChangesTheSelectedHitThenTheNextOccurrence) {
    // The dashes are at 1 and 3. The first replacement puts the caret at 3, after both new dashes,
    // so the search goes on to the old dash, now at 4, and never takes up its own output. The
    // second ends at 6 with only "c" left, hence the beep.
    SetPage("a-b-c");
    OpenDialog("-", "--");
    Press("FindNext");
    ASSERT_EQ(Selection(), std::make_pair(1, 2));
    Press("ReplaceOne");
    EXPECT_EQ(TakenText(*output_), "a--b-c") << "only the selected hit";
    EXPECT_EQ(Selection(), std::make_pair(3, 3)) << "caret after it, the next not selected";
    EXPECT_TRUE(OutputModified(*form_));

    Press("ReplaceOne");
    EXPECT_EQ(TakenText(*output_), "a--b--c") << "with nothing selected: the next at once";
    EXPECT_EQ(Selection(), std::make_pair(6, 6));

    Press("ReplaceOne");
    EXPECT_EQ(dialogs_.beeps, 1);
    EXPECT_EQ(TakenText(*output_), "a--b--c");
    EXPECT_EQ(Selection(), std::make_pair(6, 6));
}

// An empty find text makes Replace an insertion, while Find Next with the same empty text only
// beeps.
TEST_F(FindReplaceTest, ReplaceWithEmptyFindTextInsertsAtTheCaret) {
    SetPage("ab", 1);
    OpenDialog("", "X");
    Press("ReplaceOne");
    EXPECT_EQ(TakenText(*output_), "aXb");
    EXPECT_EQ(Selection(), std::make_pair(2, 2));
    EXPECT_EQ(dialogs_.beeps, 0);
}

TEST_F(FindReplaceTest, ReplaceAll) {
    struct Case {
        const char* name;
        QString page;
        int start, length;
        QString find, replace;
        QString expected;
        int caret;  // where the caret stands afterwards, nothing selected
    };
    // The caret ends after the last replacement, counted in the new text: in the first row "a-b"
    // is 3 characters, each "&#8212;" 7 and "c" 1, so 3 + 7 + 1 + 7 = 18. The "aaa" row ends at 6
    // because inserted text is not searched again.
    const Case cases[] = {
        {"from the caret on only", "a-b-c-d", 3, 0, "-", "&#8212;", "a-b&#8212;c&#8212;d", 18},
        {"not the selected hit", "x-y-z", 1, 1, "-", "+", "x-y+z", 4},
        {"a replacement holding the find text", "aaa", 0, 0, "a", "aa", "aaaaaa", 6},
        {"case-sensitive", "e E e", 0, 0, "e", "x", "x E x", 5},
        {"across lines", "e\ne\n", 0, 0, "e", "E", "E\nE\n", 3},
        {"shorter replacement", "<b>a</b><b>b</b>", 0, 0, "<b>", "", "a</b>b</b>", 5},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage(each.page, each.start, each.length);
        OpenDialog(each.find, each.replace);
        Press("ReplaceAll");
        EXPECT_EQ(TakenText(*output_), each.expected);
        EXPECT_EQ(Selection(), std::make_pair(each.caret, each.caret));
        EXPECT_TRUE(OutputModified(*form_));
        // One Undo takes the whole Replace All back, modified mark included.
        Choose("pUndo");
        EXPECT_EQ(TakenText(*output_), each.page);
        EXPECT_FALSE(OutputModified(*form_));
    }
    EXPECT_EQ(dialogs_.beeps, 0);
}

// A selection made right to left has its caret at its start; Replace All still starts at its end.
TEST_F(FindReplaceTest, ReplaceAllStartsAtTheSelectionsEndWhateverItsDirection) {
    SetPage("e e e e", 0, 0);
    QTextCursor backwards = output_->textCursor();
    // The anchor is at 3 and the caret at 1, so the selection holds the "e" at 2. Starting from
    // the caret would change that one too and give "e X X X".
    backwards.setPosition(3);
    backwards.setPosition(1, QTextCursor::KeepAnchor);
    output_->setTextCursor(backwards);
    OpenDialog("e", "X");
    Press("ReplaceAll");
    EXPECT_EQ(TakenText(*output_), "e e X X");
}

TEST_F(FindReplaceTest, ReplaceAllThatFindsNothingChangesNothingQuietly) {
    struct Case {
        const char* name;
        QString find;
    };
    // The selection covers "b", so the search starts at 2. The "a" at 0 lies before it and is not
    // reached by wrapping round.
    const Case cases[] = {{"empty find text", ""}, {"absent", "zz"}, {"only before", "a"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage("abc", 1, 1);
        OpenDialog(each.find, "X");
        Press("ReplaceAll");
        EXPECT_EQ(TakenText(*output_), "abc");
        EXPECT_EQ(Selection(), std::make_pair(1, 2));
        EXPECT_FALSE(OutputModified(*form_));
    }
    // Unlike Find Next and Replace, a Replace All without a hit gives no beep.
    EXPECT_EQ(dialogs_.beeps, 0);
}

// The pane changes once however many occurrences there are, so it redraws once.
TEST_F(FindReplaceTest, ReplaceAllIsOneChangeOfThePane) {
    SetPage(QString("e.").repeated(1000));
    OpenDialog("e", "E");
    // Counting starts only now, so that setting the page does not add to the number.
    int changes = 0;
    QObject::connect(output_, &QPlainTextEdit::textChanged, [&changes] { ++changes; });
    Press("ReplaceAll");
    EXPECT_EQ(TakenText(*output_), QString("E.").repeated(1000));
    EXPECT_EQ(changes, 1);
}

// From the empty line after the last line break no forward search could find anything; the
// caret goes to the top, and the page stays as it was.
TEST_F(FindReplaceTest, FindFromPastTheLastLineStartsAtTheTop) {
    struct Case {
        const char* name;
        QString page;
        int caret;
        int caretAfterFind;
    };
    // Only an empty last line sends the caret to the top. At 5 in "ab\ncd" nothing follows either,
    // but that line has text and the caret stays.
    const Case cases[] = {
        {"empty line after the last break", "ab\ncd\n", 6, 0},
        {"empty pane", "", 0, 0},
        {"end of a last line with text", "ab\ncd", 5, 5},
        {"inside the text", "ab\ncd\n", 2, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage(each.page, each.caret);
        Choose("pFind");
        EXPECT_EQ(Selection(), std::make_pair(each.caretAfterFind, each.caretAfterFind));
        EXPECT_EQ(TakenText(*output_), each.page);
        EXPECT_FALSE(OutputModified(*form_));
    }

    // Replace All works from the caret on, so the "b" at 1 is changed only because Find has moved
    // the caret from 6 to 0.
    SetPage("ab\ncd\n", 6);
    OpenDialog("b", "B");
    Press("ReplaceAll");
    EXPECT_EQ(TakenText(*output_), "aB\ncd\n");
}

// Typing after Find replaces the seeded text instead of adding to it.
TEST_F(FindReplaceTest, SeededFindTextIsSelected) {
    SetPage("one two", 4, 3);
    Choose("pFind");
    EXPECT_EQ(Field("FindText")->selectedText(), "two");
    // The keys are sent directly, because Type clears the field first and would pass even if the
    // text were not selected.
    QTest::keyClicks(Field("FindText"), "one");
    EXPECT_EQ(FindText(), "one");
}

// A hit that would lie under the dialog moves the dialog aside, so the user sees what was found.
TEST_F(FindReplaceTest, DialogMovesOffAFoundHit) {
    QString page;
    for (int line = 0; line < 12; ++line) {
        page += QString("line %1\n").arg(line);
    }
    SetPage(page + "needle", 0, 0);
    OpenDialog("needle", "");
    // Put the dialog right over the row where the hit is.
    QTextCursor end = output_->textCursor();
    // Moves a copy of the cursor, so the pane's own caret stays at the top and the search still
    // has the hit ahead of it.
    end.movePosition(QTextCursor::End);
    const QPoint row = output_->viewport()->mapToGlobal(output_->cursorRect(end).topLeft());
    // The offset puts the row's point 10 pixels inside the dialog's frame. The check below makes
    // sure that the dialog really covers it, or the test would prove nothing.
    Dialog()->move(row - QPoint(10, 10));
    ASSERT_TRUE(Dialog()->frameGeometry().contains(row));

    Press("FindNext");
    ASSERT_EQ(SelectedText(*output_), "needle");
    QTextCursor start = output_->textCursor();
    // Only the copy goes back to the start of the hit; the pane's caret is still at its end. The
    // two caret rectangles, turned into screen coordinates like the dialog's frame, span the whole
    // hit.
    start.setPosition(start.selectionStart());
    const QRect hit(output_->viewport()->mapToGlobal(output_->cursorRect(start).topLeft()),
                    output_->viewport()->mapToGlobal(output_->cursorRect().bottomRight()));
    EXPECT_FALSE(Dialog()->frameGeometry().intersects(hit));
}

}  // namespace
}  // namespace scribolt::testing

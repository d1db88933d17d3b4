// SPDX-License-Identifier: GPL-3.0-or-later
// The result pane's context menu: which items it offers, and what each inserts.

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <functional>

#include "tests/app/EditingFixture.h"
#include "tests/app/TakenText.h"

namespace scribolt::testing {
namespace {

// Exercises the result pane's context menu: which items it shows in a given state, and what
// choosing one does to the page. A test sets a page with a selection or a caret, then opens the
// menu and reads its items, or chooses an item and reads the page, the caret and the undo history.
// What the menu offers depends on selection, clipboard and undo history, so tests hide it before
// they change these and open it again. Table rows share one window, so what a row leaves behind
// matters to the next.
const QString kLink = "<a href=\"http://www.quorvel.example\" target=\"_new\">";
// The bar alone, without the rule and paragraph tags that the command puts before it; the expected
// pages add those.
const QString kBar =
    "<center><b><a href=\".html\">Back</a> || <a href=\".html\">Next</a></b></center>";

class TagMenuTest : public EditingTest {};

TEST_F(TagMenuTest, CaptionsInMenuOrder) {
    QStringList captions;
    for (const QAction* action : menu_->actions()) {
        captions << (action->isSeparator() ? "-" : action->text());
        // Print and Find have the window's keys, which the menu does not show.
        EXPECT_TRUE(action->shortcut().isEmpty() || !action->isShortcutVisibleInContextMenu())
            << action->objectName().toStdString();
    }
    EXPECT_EQ(captions, QStringList({"Headline 5 <h5>",
                                     "Linebreak <br>",
                                     "Paragraph <p>",
                                     "Center",
                                     "Italics <i>",
                                     "Bold <b>",
                                     "Underline <u>",
                                     "pre Footnote",
                                     "Superscript",
                                     "em-dash",
                                     "Unordered List <ul>",
                                     "Ordered List <ol>",
                                     "List Item <li>",
                                     "Horiz. Line <hr>",
                                     "URL Link",
                                     "Picture Link",
                                     "Back - Next",
                                     "-",
                                     "Undo",
                                     "Cut",
                                     "&Copy",
                                     "&Paste",
                                     "Print",
                                     "Find"}));
}

// With an empty clipboard and nothing to undo.
TEST_F(TagMenuTest, ItemsOfferedBySelection) {
    // Items that wrap text, such as Bold, are absent at a caret, while br, pHR and others that
    // only insert are offered.
    const QStringList atCaret = {"br",   "pPara", "preFootnote1", "pem",    "pHR",  "Purl",
                                 "PPic", "pBN",   "N4",           "pPrint", "pFind"};
    // pPara, pem, Purl and pBN stand in both lists, since they work with and without a selection;
    // br and pHR drop out here.
    const QStringList onSelection = {"h5",   "pPara", "pcent", "Italics", "Bold",   "PUnder",
                                     "pSub", "pem",   "ulist", "Pol",     "PList",  "Purl",
                                     "pBN",  "N4",    "PCut",  "PCopy",   "pPrint", "pFind"};
    struct Case {
        const char* name;
        QString page;
        // A length of 0 puts a bare caret at start.
        int start, length;
        QStringList shown;
    };
    const Case cases[] = {
        {"nothing selected", "one two", 3, 0, atCaret},
        {"empty pane", "", 0, 0, atCaret},
        {"a word selected", "one two", 4, 3, onSelection},
        {"a single space selected", "one two", 3, 1, onSelection},
        {"a line break selected", "one\ntwo", 3, 1, onSelection},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage(each.page, each.start, each.length);
        OpenMenu();
        EXPECT_EQ(ShownItems(), each.shown);
        menu_->hide();
    }
}

TEST_F(TagMenuTest, PasteOfferedOnlyForTextOnTheClipboard) {
    struct Case {
        const char* name;
        std::function<void()> fillClipboard;
        bool offered;
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The picture row separates text from merely non-empty: the clipboard has content there, yet
    // nothing to paste as text.
    const Case cases[] = {
        {"text", [clipboard] { clipboard->setText("abc"); }, true},
        {"a picture", [clipboard] { clipboard->setImage(QImage(4, 4, QImage::Format_RGB32)); },
         false},
        {"nothing", [clipboard] { clipboard->clear(); }, false},
    };
    SetPage("page");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.fillClipboard();
        OpenMenu();
        EXPECT_EQ(Item("PPaste")->isVisible(), each.offered);
        menu_->hide();
    }
}

// The menu's Undo takes back one step, as Ctrl+Z does, shows while a step is left, and what it
// undid comes back with Redo.
TEST_F(TagMenuTest, UndoTakesBackOneStepAndRedoBringsItBack) {
    SetPage("page ", 5);
    OpenMenu();
    EXPECT_FALSE(Item("pUndo")->isVisible()) << "nothing typed yet";
    menu_->hide();

    QTest::keyClicks(output_, "one");
    // Moving the caret splits the typing into two undo steps; typing without a break would merge
    // into one.
    QTest::keyClick(output_, Qt::Key_Home);
    QTest::keyClicks(output_, "two");
    ASSERT_EQ(OutputText(*form_), "twopage one");
    Choose("pUndo");
    EXPECT_EQ(OutputText(*form_), "page one");

    OpenMenu();
    EXPECT_TRUE(Item("pUndo")->isVisible()) << "the first typing can still be undone";
    menu_->hide();
    // Redo works after the menu's Undo only if both use the pane's own history: "page one" becomes
    // "twopage one" again.
    QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(OutputText(*form_), "twopage one") << "Redo brings back what the menu undid";
    Choose("pUndo");
    Choose("pUndo");
    EXPECT_EQ(OutputText(*form_), "page ");
    // With both steps undone the page is back in the state SetPage left, so it no longer counts as
    // changed.
    EXPECT_FALSE(OutputModified(*form_));
}

// An inserted tag is one undo step of its own: the typing before it stays in the history, and
// text it replaced comes back.
TEST_F(TagMenuTest, InsertingATagIsOneUndoStep) {
    SetPage("page ", 5);
    QTest::keyClicks(output_, "typed");
    Choose("br");
    EXPECT_EQ(OutputText(*form_), "page typed<br>");
    // Had the tag merged with the typing, this first undo would also take away the typed word.
    QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(OutputText(*form_), "page typed");
    QTest::keyClick(output_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(OutputText(*form_), "page ");

    // Start 2 and length 4 select "word", so the command both removes and inserts text, and one
    // Undo has to reverse the two together.
    SetPage("x word y", 2, 4);
    Choose("pem");
    ASSERT_EQ(OutputText(*form_), "x &#8212; y");
    Choose("pUndo");
    EXPECT_EQ(OutputText(*form_), "x word y") << "the word an em-dash replaced comes back";
    Choose("pBN");
    Choose("pUndo");
    EXPECT_EQ(OutputText(*form_), "x word y") << "Back - Next is one step too";
}

TEST_F(TagMenuTest, EachCommandReplacesTheSelection) {
    struct Case {
        const char* name;
        const char* item;
        QString page;
        int start, length;
        QString expected;  // the page afterwards, "\n" line breaks
    };
    // Some items depend on the selection: pPara puts a lone opening tag at a caret but a pair
    // around selected text, and Purl supplies a fixed link text when nothing is selected. Others,
    // such as pem and pBN, replace what is selected.
    const Case cases[] = {
        {"Headline 5 wraps", "h5", "x abc y", 2, 3, "x <h5>abc</h5> y"},
        {"Linebreak inserts at the caret", "br", "ab", 1, 0, "a<br>b"},
        {"Paragraph alone at the caret", "pPara", "ab", 2, 0, "ab<p>"},
        {"Paragraph wraps", "pPara", "abc", 0, 3, "<p>abc</p>"},
        {"Center wraps", "pcent", "abc", 0, 3, "<center>abc</center>"},
        {"Italics wraps", "Italics", "abc", 0, 3, "<i>abc</i>"},
        {"Bold wraps", "Bold", "x abc y", 2, 3, "x <b>abc</b> y"},
        {"Bold wraps a space", "Bold", "x y", 1, 1, "x<b> </b>y"},
        {"Bold wraps across a line break", "Bold", "ab\ncd", 1, 3, "a<b>b\nc</b>d"},
        {"Underline wraps", "PUnder", "abc", 0, 3, "<u>abc</u>"},
        {"pre Footnote at the caret", "preFootnote1", "ab", 1, 0, "a<p><hr><p>b"},
        {"Superscript wraps", "pSub", "x1", 1, 1, "x<sup>1</sup>"},
        {"em-dash at the caret", "pem", "ab", 1, 0, "a&#8212;b"},
        {"em-dash replaces the selection", "pem", "a-b", 1, 1, "a&#8212;b"},
        {"Unordered List wraps", "ulist", "abc", 0, 3, "<ul>abc</ul>"},
        {"Ordered List wraps", "Pol", "abc", 0, 3, "<ol>abc</ol>"},
        {"List Item wraps", "PList", "abc", 0, 3, "<li>abc</li>"},
        {"Horiz. Line at the caret", "pHR", "ab", 2, 0, "ab<hr>"},
        {"URL Link with nothing selected", "Purl", "ab", 1, 0, "a" + kLink + "Quorvel</a>b"},
        {"URL Link with the selection as text", "Purl", "x abc", 2, 3, "x " + kLink + "abc</a>"},
        {"Picture Link at the caret", "PPic", "", 0, 0,
         "<img src=\"IMAGEFILE\" alt=\"TEXT\" width= height= border=0>"},
        {"Back - Next at the caret", "pBN", "ab", 1, 0, "a<p><hr><p>" + kBar + "b"},
        {"Back - Next replaces the selection", "pBN", "x abc y", 2, 3,
         "x <p><hr><p>" + kBar + " y"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetPage(each.page, each.start, each.length);
        Choose(each.item);
        EXPECT_EQ(TakenText(*output_), each.expected);
        // Text after the selection stays, so the caret belongs at the new length minus that tail.
        // In the Headline 5 row the tail is 7 - 2 - 3 = 2, the expected page has 16 characters,
        // and the caret stands at 14.
        const int insertedEnd =
            int(each.expected.size() - (each.page.size() - each.start - each.length));
        EXPECT_EQ(Caret(), insertedEnd) << "the caret stands after the inserted text";
        EXPECT_FALSE(HasSelection());
        EXPECT_TRUE(OutputModified(*form_));
        // A single undo, so a command that makes several edits, for instance a tag on either side
        // of the text, must group them into one step.
        output_->undo();
        EXPECT_EQ(TakenText(*output_), each.page) << "one Undo takes the insertion back";
    }
}

TEST_F(TagMenuTest, ClipboardCommands) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    SetPage("x abc y", 2, 3);
    Choose("PCopy");
    EXPECT_EQ(clipboard->text(), "abc");
    EXPECT_EQ(TakenText(*output_), "x abc y");

    // Copy leaves the selection in place, so Cut acts on the same three characters; the blanks on
    // both sides remain.
    Choose("PCut");
    EXPECT_EQ(clipboard->text(), "abc");
    EXPECT_EQ(TakenText(*output_), "x  y");

    // Selects the x, so the paste replaces it instead of inserting beside it.
    SelectInPage(0, 1);
    Choose("PPaste");
    EXPECT_EQ(TakenText(*output_), "abc  y");
    EXPECT_TRUE(OutputModified(*form_));
    OpenMenu();
    EXPECT_TRUE(Item("pUndo")->isVisible()) << "a paste can be undone";
    menu_->hide();
}

TEST_F(TagMenuTest, MenuKeyOpensTheMenuToo) {
    SetPage("abc", 0, 3);
    output_->setFocus();
    // The event is sent directly with the keyboard as its reason, so the test does not depend on
    // how the platform maps the menu key.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, output_->cursorRect().center(),
                          output_->mapToGlobal(output_->cursorRect().center()));
    QCoreApplication::sendEvent(output_, &key);
    EXPECT_TRUE(menu_->isVisible());
    EXPECT_TRUE(Item("Bold")->isVisible());
    menu_->hide();
}

// The keyboard's two ways to the menu open it at the caret, wherever the caret is.
TEST_F(TagMenuTest, MenuKeyAndShiftF10OpenTheMenuAtTheCaret) {
    const auto menuKey = [this] {
        // The event carries the point 5, 5, away from the caret, so the test passes only if the
        // menu opens at the caret and not at the event's position.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              output_->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(output_, &key);
    };
    const auto shiftF10 = [this] { QTest::keyClick(output_, Qt::Key_F10, Qt::ShiftModifier); };
    for (const auto& [name, open] :
         {std::pair<const char*, std::function<void()>>{"menu key", menuKey},
          {"Shift+F10", shiftF10}}) {
        SCOPED_TRACE(name);
        // Position 16 lies on the second line: the first takes 10 characters and a line break,
        // which leaves column 5.
        SetPage("first line\nsecond line\nthird line", 16, 0);
        QApplication::setActiveWindow(form_.get());
        output_->setFocus();
        open();
        ASSERT_TRUE(menu_->isVisible());
        // cursorRect is in viewport coordinates, so the viewport does the mapping; mapping through
        // the pane could be off by its frame.
        const QPoint caret = output_->viewport()->mapToGlobal(output_->cursorRect().bottomLeft());
        EXPECT_EQ(menu_->pos(), caret);
        menu_->hide();
    }
}

TEST_F(TagMenuTest, SeparatorHasNoText) {
    // The separator has an object name like the items, which is why it also turns up in the lists
    // of shown items.
    EXPECT_TRUE(Item("N4")->isSeparator());
    EXPECT_EQ(Item("N4")->text(), "");
}

}  // namespace
}  // namespace scribolt::testing

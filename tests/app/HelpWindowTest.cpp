// SPDX-License-Identifier: GPL-3.0-or-later
// The help window F1 opens: one per main window, its text, its keys, and its lifetime.

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QWhatsThis>

#include "app/window/HelpWindow.h"
#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

class HelpWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form_ = Start();
        Show(*form_);
    }

    // Opens the help as F1 does and makes it the active window.
    HelpWindow* OpenHelp() {
        ShowHelp(*form_);
        auto* help = form_->findChild<HelpWindow*>("help");
        EXPECT_NE(help, nullptr);
        if (help != nullptr) {
            QApplication::setActiveWindow(help);
            QCoreApplication::processEvents();
        }
        return help;
    }

    static QTextBrowser* BrowserOf(HelpWindow& help) {
        auto* text = help.findChild<QTextBrowser*>("helpText");
        EXPECT_NE(text, nullptr);
        return text;
    }

    std::unique_ptr<MainWindow> form_;
};

TEST_F(HelpWindowTest, OpensOnceAsANonModalWindowOfItsOwnWithItsTextFocused) {
    HelpWindow* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(OpenHelp(), help) << "opening again raises the open window";
    EXPECT_EQ(form_->findChildren<HelpWindow*>().size(), 1);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->windowTitle(), "Scribolt Help");

    QTextBrowser* text = BrowserOf(*help);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->accessibleName(), "Help");
    EXPECT_FALSE(text->accessibleDescription().isEmpty());
    QTest::keyClick(text, Qt::Key_PageDown);
    EXPECT_GT(text->verticalScrollBar()->value(), 0) << "the keyboard scrolls the text";
}

TEST_F(HelpWindowTest, EscapeAndCloseCloseItAndF1BringsTheSameWindowBackFocused) {
    HelpWindow* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());

    EXPECT_EQ(OpenHelp(), help);
    EXPECT_TRUE(help->isVisible());
    auto* close = help->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    close->setFocus();
    close->click();
    EXPECT_FALSE(help->isVisible());

    EXPECT_EQ(OpenHelp(), help);
    EXPECT_EQ(QApplication::focusWidget(), BrowserOf(*help)) << "not the button last focused";
}

TEST_F(HelpWindowTest, ItIsDestroyedWithItsWindow) {
    const QPointer<HelpWindow> help = OpenHelp();
    ASSERT_FALSE(help.isNull());
    form_.reset();
    EXPECT_TRUE(help.isNull());
}

// The window and its page pane both answer F1, and the title bar's help button (where the
// desktop shows one) opens the help instead of pointing at a control.
TEST_F(HelpWindowTest, F1InEitherPaneAndTheTitleBarsHelpButtonOpenIt) {
    const auto helpShown = [this] {
        const auto* help = form_->findChild<HelpWindow*>("help");
        return help != nullptr && help->isVisible();
    };
    for (const char* pane : {"input", "output"}) {
        SCOPED_TRACE(pane);
        form_ = Start();
        Show(*form_);
        QApplication::setActiveWindow(form_.get());
        Pane(*form_, pane)->setFocus();
        QTest::keyClick(Pane(*form_, pane), Qt::Key_F1);
        EXPECT_TRUE(helpShown());
    }

    form_ = Start();
    Show(*form_);
    EXPECT_TRUE(form_->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QApplication::setActiveWindow(form_.get());
    QWhatsThis::enterWhatsThisMode();  // what the button's message from the desktop does
    QCoreApplication::processEvents();
    EXPECT_TRUE(helpShown());
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

// The help shows the page's references as text, not as the characters they stand for, and
// every placeholder is filled.
TEST_F(HelpWindowTest, TellsTheConversionTheCommandLineAndTheFiles) {
    HelpWindow* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    const QString text = BrowserOf(*help)->toPlainText();
    for (const char* fact : {"&#64;",
                             "&#46;",
                             "<sup>1</sup>",
                             "&#233;",
                             "scribolt --convert",
                             "-o OUTPUT",
                             "-d FOLDER",
                             "-j N",
                             "--encoding",
                             "man scribolt",
                             "scribolt --help",
                             "scribolt.ini",
                             "temp.html",
                             "~/.local/state/scribolt/",
                             "Make Web Page",
                             "Copy Result",
                             "Save Result",
                             "Preview",
                             "Cancel",
                             "Undo"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(fact))) << fact;
    }
    EXPECT_FALSE(text.contains(QRegularExpression("%\\d"))) << text.toStdString();
}

// A key bound to one of the window's commands that the help does not name would be a key the
// user cannot learn of; so would a key the help names wrongly.
TEST_F(HelpWindowTest, NamesEveryKeyOfTheWindowsCommands) {
    HelpWindow* help = OpenHelp();
    ASSERT_NE(help, nullptr);
    const QString text = BrowserOf(*help)->toPlainText();
    QStringList keys;
    for (const QAction* action : form_->actions()) {
        if (!action->shortcut().isEmpty()) {  // the first key, which the tooltip names too
            keys << action->shortcut().toString(QKeySequence::NativeText);
        }
    }
    EXPECT_GE(keys.size(), 7) << keys.join(", ").toStdString();
    for (const QString& key : keys + QStringList{"Shift+F10", "Menu"}) {
        EXPECT_TRUE(text.contains(key)) << key.toStdString();
    }
    EXPECT_TRUE(text.contains(QRegularExpression("\\bF1\\b"))) << "F1 opens the help";
}

}  // namespace
}  // namespace scribolt::testing

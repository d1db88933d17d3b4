// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextCursor>

#include "tests/app/WindowFixture.h"

namespace scribolt::testing {

// A shown window whose result pane the test edits through its context menu, as a user does.
class EditingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form_ = Start();
        Show(*form_);
        output_ = Pane(*form_, "output");
        menu_ = form_->findChild<QMenu*>("PopupMenu1");
        ASSERT_NE(menu_, nullptr);
    }

    // Puts `text` ("\n" line breaks) in the pane, unmodified and with nothing to undo, and
    // selects `length` characters from `start`.
    void SetPage(const QString& text, int start = 0, int length = 0) {
        output_->setPlainText(text);
        output_->document()->setModified(false);
        SelectInPage(start, length);
    }
    void SelectInPage(int start, int length) {
        QTextCursor cursor = output_->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        output_->setTextCursor(cursor);
    }

    // Right-clicks the pane; the menu is open afterwards.
    void OpenMenu() {
        QWidget* viewport = output_->viewport();
        const QPoint where = viewport->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, where, viewport->mapToGlobal(where));
        QCoreApplication::sendEvent(viewport, &click);
        ASSERT_TRUE(menu_->isVisible()) << "the context menu did not open";
    }

    // The names of the items the open menu shows, in menu order.
    QStringList ShownItems() const {
        QStringList names;
        for (const QAction* action : menu_->actions()) {
            if (action->isVisible()) {
                names << action->objectName();
            }
        }
        return names;
    }

    QAction* Item(const char* name) const {
        for (QAction* item : menu_->actions()) {
            if (item->objectName() == name) {
                return item;
            }
        }
        ADD_FAILURE() << "the menu has no item " << name;
        return nullptr;
    }

    // Opens the menu and clicks the item `name`; fails when the menu does not show it.
    void Choose(const char* name) {
        OpenMenu();
        QAction* item = Item(name);
        ASSERT_TRUE(item->isVisible()) << name << " is not offered";
        QTest::mouseClick(menu_, Qt::LeftButton, {}, menu_->actionGeometry(item).center());
        EXPECT_FALSE(menu_->isVisible()) << "choosing " << name << " left the menu open";
    }

    int Caret() const { return output_->textCursor().position(); }
    bool HasSelection() const { return output_->textCursor().hasSelection(); }
    bool CanUndo() const { return output_->document()->isUndoAvailable(); }

    std::unique_ptr<MainWindow> form_;
    QPlainTextEdit* output_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace scribolt::testing

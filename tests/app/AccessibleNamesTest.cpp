// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader announces of the window, read through Qt's accessibility interfaces.

#include <QAccessible>
#include <QSet>

#include "tests/app/WindowFixture.h"

namespace scribolt::testing {
namespace {

// Asks Qt for the accessible interface of widgets in a shown window and checks the names and
// descriptions it gives out. One test walks all widgets that can take the focus and compares their
// names with each other; the other goes through a fixed list of object names and also checks
// descriptions.
QAccessibleInterface* AccessibleOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(accessible, nullptr) << widget->objectName().toStdString();
    return accessible;
}

TEST_F(WindowTest, EveryFocusableControlHasANameOfItsOwn) {
    auto form = Start();
    Show(*form);
    QStringList names;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        // The search goes down through all levels, so it also meets widgets of dialogs owned by
        // the form; these belong to another window.
        if (widget->focusPolicy() == Qt::NoFocus || widget->window() != form.get()) {
            continue;
        }
        const QString name = AccessibleOf(widget)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        names << name;
    }
    // Keeps the test from passing when the loop has found next to nothing to check.
    EXPECT_GE(names.size(), 8) << names.join(", ").toStdString();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << "two controls announced alike: " << names.join(", ").toStdString();
}

TEST_F(WindowTest, PanesButtonsAndAddressSayWhatTheyAreFor) {
    auto form = Start();
    Show(*form);
    for (const char* name :
         {"input", "output", "OpenF", "Button1", "bCopy", "SaveB", "Preview", "cancel", "Label1"}) {
        auto* widget = form->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        QAccessibleInterface* accessible = AccessibleOf(widget);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_FALSE(widget->accessibleDescription().isEmpty()) << name;
        // Qt can fall back on a tool tip when no description is set, so the text is compared with
        // the widget's own.
        EXPECT_EQ(accessible->text(QAccessible::Description), widget->accessibleDescription())
            << name;
    }
    EXPECT_NE(AccessibleOf(Pane(*form, "input"))->text(QAccessible::Name),
              AccessibleOf(Pane(*form, "output"))->text(QAccessible::Name));
}

}  // namespace
}  // namespace scribolt::testing

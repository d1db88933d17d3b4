// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "app/window/Command.h"

class QAction;
class QMenu;
namespace colmemo {
class LongLineEdit;
}
class QWidget;

namespace scribolt {

// When a menu opening shows an item.
enum class ShownWhen {
    Always,
    WithSelection,      // acts on the selected text
    WithoutSelection,   // inserts at the caret
    WithClipboardText,  // a picture alone on the clipboard does not count
    WhenUndoable,
};

// What choosing an item does to the result pane.
enum class TagEdit {
    Wrap,        // puts `before` and `after` around the selection (or at the caret)
    Replace,     // replaces the selection by `before`
    RunCommand,  // runs the window's `command`: the item shows that command's action
    Separator,   // a line between groups, no action
};

// One row of the result pane's context menu. `name` is a tag item's name in the window's design
// and its action's object name; a command's item takes name and caption from its action.
struct TagMenuItem {
    const char* name;
    const char* caption;
    TagEdit edit;
    const char* before;
    const char* after;
    ShownWhen shown;
    Command command;
};

// A tag item's caption in the user's language.
QString TagCaption(const TagMenuItem& item);

// Builds the result pane's menu, PopupMenu1, with the action `actionOf` gives for each row; a
// separator row gets a separator named after it.
QMenu* MakePageMenu(QWidget* parent, const std::function<QAction*(const TagMenuItem&)>& actionOf);

// What decides which items a menu opening offers.
struct MenuState {
    bool textSelected = false;      // a selection of any characters, a single space included
    bool clipboardHasText = false;  // a picture alone does not count
    bool canUndo = false;
};

// Shows or hides every item of a menu made by MakePageMenu by its row's ShownWhen.
void ShowItemsFor(const QMenu& menu, const MenuState& state);

// The edit of a Wrap or Replace row, made through the pane's one editing primitive.
void ApplyTagEdit(colmemo::LongLineEdit& pane, const TagMenuItem& item);

// The maker's web address, a host name.
QString MakerAddress();

// The link to the maker's site, with `linkText` as its text ("Quorvel" when empty).
QString MakerLink(const QString& linkText);

}  // namespace scribolt

#pragma once

#include <QString>
#include <span>

class QAction;
class QMenu;
class QPlainTextEdit;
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
    Wrap,       // puts `before` and `after` around the selection (or at the caret)
    Replace,    // replaces the selection by `before`
    Own,        // the window's own handler, for items with logic of their own
    Separator,  // a line between groups, no action
};

// One row of the result pane's context menu. `name` is the item's name in the window's design
// and its action's object name.
struct TagMenuItem {
    const char* name;
    const char* caption;
    TagEdit edit;
    const char* before;
    const char* after;
    ShownWhen shown;
};

// The context menu of the result pane, PopupMenu1, in menu order: 24 rows (N4 is the separator).
// No item has a shortcut; "&Copy" and "&Paste" carry access letters.
std::span<const TagMenuItem> TagMenuItems();

// Builds PopupMenu1 from the table; each action carries its row's name as its object name.
QMenu* MakePopupMenu1(QWidget* parent);

// The item named `name`; the name must be one of the menu's.
QAction* MenuItem(const QMenu& menu, const QString& name);

// What decides which items a menu opening offers.
struct MenuState {
    bool textSelected = false;      // a selection of any characters, a single space included
    bool clipboardHasText = false;  // a picture alone does not count
    bool canUndo = false;
};

// Shows or hides every item by its row's ShownWhen.
void ShowItemsFor(const QMenu& menu, const MenuState& state);

// The edit of a Wrap or Replace row, made through the pane's one editing primitive.
void ApplyTagEdit(QPlainTextEdit& pane, const TagMenuItem& item);

// The maker's web address, a host name.
QString MakerAddress();

// The link to the maker's site, with `linkText` as its text ("Quorvel" when empty).
QString MakerLink(const QString& linkText);

}  // namespace scribolt

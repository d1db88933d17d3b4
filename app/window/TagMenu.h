#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace scribolt {

// The result pane's context menu, PopupMenu1: 24 items in menu order, each action named as the
// item in the window's design (h5, br, pPara, ..., pFind; N4 is the separator). No item has a
// shortcut; "&Copy" and "&Paste" carry access letters.
QMenu* MakePopupMenu1(QWidget* parent);

// The item named `name`; the name must be one of the menu's.
QAction* MenuItem(const QMenu& menu, const QString& name);

// What decides which items a menu opening offers.
struct MenuState {
    bool textSelected = false;      // a selection of any characters, a single space included
    bool clipboardHasText = false;  // a picture alone does not count
    bool canUndo = false;
};

// Shows the items that act on a selection only when there is one, the insertions at the caret
// only when there is none, Paste with text on the clipboard and Undo when the pane can undo.
// The others stay as they are: always shown.
void ShowItemsFor(const QMenu& menu, const MenuState& state);

// The link to the maker's site, with `linkText` as its text ("Quorvel" when empty).
QString MakerLink(const QString& linkText);

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace scribolt {

class Dialogs;
class ReplaceDialog;

// Find and replace in the result pane: the modeless dialog Repl1, the replacement presets and the
// search steps. Searches run forward from the selection, case-sensitively, without wrapping; a
// search that finds nothing beeps. The window wires the menu item, the keys and the dialog's
// buttons to it.
class FindReplace {
public:
    // The dialog is made at once, as a child of `window`.
    FindReplace(QPlainTextEdit& pane, Dialogs& dialogs, QWidget* window);

    ReplaceDialog& Dialog() const { return *dialog_; }

    // The menu's Find: the selection becomes the find text (a preset may set the replacement
    // text), and the dialog shows or comes to the front.
    void Open();
    // Find Next: selects the next occurrence after the selection.
    void FindNext();
    // Replace, or Replace All after the selection.
    void Replace(bool replaceAll);

private:
    bool SelectNextOccurrence();
    void MoveDialogOffSelection();

    QPlainTextEdit& pane_;
    Dialogs& dialogs_;
    ReplaceDialog* dialog_;
};

}  // namespace scribolt

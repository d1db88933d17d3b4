// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace colmemo {
class LongLineEdit;
}
class QWidget;

namespace scribolt {

class Dialogs;
class JobSource;
class ReplaceDialog;

// Find and replace in the result pane: the modeless dialog Repl1, the replacement presets and the
// search steps. Searches run forward from the selection, case-sensitively, without wrapping; a
// search that finds nothing beeps. The window wires the menu item, the keys and the dialog's
// buttons to it. Replace All over a large page is long work: its page is taken between events,
// the new text worked out in the worker and put in a slice at a time (PaneSplice).
class FindReplace {
public:
    // Runs a job as the window runs long work (MainWindow::Take).
    using RunJob = std::function<void(JobSource source)>;

    // The dialog is made at once, as a child of `window`.
    FindReplace(colmemo::LongLineEdit& pane, Dialogs& dialogs, QWidget* window, RunJob runJob);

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
    void ReplaceAllAsLongWork(const QString& what, const QString& with);

    colmemo::LongLineEdit& pane_;
    Dialogs& dialogs_;
    ReplaceDialog* dialog_;
    RunJob runJob_;
};

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A change of megabytes put into a pane at once stalls the window while the document takes it
// and its long lines are cut. A PaneSplice puts a TextSplice worked out in the worker into the
// pane's own document a slice at a time between events, as one step of its undo history, so
// that one Undo takes it back whole and the steps before it stay.

#include <QPoint>
#include <QPointer>
#include <QTextCursor>
#include <chrono>

#include "app/window/PaneEdit.h"

class QPlainTextEdit;
class QWidget;

namespace scribolt {

class PaneSplice {
public:
    PaneSplice(QPlainTextEdit& pane, TextSplice splice);
    PaneSplice(const PaneSplice&) = delete;
    PaneSplice& operator=(const PaneSplice&) = delete;
    ~PaneSplice();

    // Puts in slices for about `budget`; true once the whole splice is in. Until Keep or GoBack,
    // a cover over the pane shows it as it was.
    bool Step(std::chrono::milliseconds budget);
    qsizetype Done() const { return newDone_; }
    qsizetype Size() const { return splice_.text.size(); }

    // What is not in yet goes in now; the caret stands after the new text, nothing selected, as
    // after ReplaceAllAfterSelection.
    void Keep();
    // Takes back what went in, by Undo, and leaves the caret and view as they were. Steps of
    // Redo the pane had are gone, as after any edit.
    void GoBack();

private:
    void Begin();
    void Reveal();

    QPlainTextEdit& pane_;
    TextSplice splice_;
    std::size_t nextCut_ = 0;
    qsizetype oldDone_ = 0;  // of the old stretch, replaced so far
    qsizetype newDone_ = 0;  // of the new text, in so far
    bool begun_ = false;
    QTextCursor at_;  // where the old stretch goes on: after the new text so far
    int anchor_ = 0;  // the caret and view before
    int position_ = 0;
    QPoint scroll_;
    QPointer<QWidget> cover_;
};

}  // namespace scribolt

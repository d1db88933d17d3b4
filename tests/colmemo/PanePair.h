// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A pane set up as the window sets up its page pane (its long lines held as blocks joined by
// soft breaks, kept bounded after every edit) and a plain QPlainTextEdit holding the same page,
// each line one block: the same steps go to both, and after each the two must hold the same
// text, caret, selection, modified mark, Undo and Redo, and put the same text on the clipboard.

#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <vector>

#include "ColMemo/LongLineEdit.h"
#include "tests/colmemo/EditScript.h"

namespace colmemo::memotest {

class PanePair {
public:
    explicit PanePair(const QString& page);

    // Takes the step in both panes; what differs after it, or an empty text.
    std::string Apply(const Step& step);

    int TextLength() const;
    // The text offsets where the page pane holds a soft break.
    std::vector<int> SoftBreakOffsets() const;

private:
    void Perform(QPlainTextEdit& pane, const Step& step);
    void TakeRowMove(const Step& step);
    std::string Differences() const;

    LongLineEdit memo_;
    QPlainTextEdit plain_;
    QString clipboard_;  // what is on the clipboard between steps; null when nothing
};

// The outcome of a script: the index of the first step after which the panes differ (or -1),
// and what differed.
struct ScriptRun {
    int divergedAt = -1;
    std::string what;
};

ScriptRun RunSteps(const QString& page, const std::vector<Step>& steps);

// The shortest script found by leaving steps out of `steps` that still diverges.
std::vector<Step> Reduced(const QString& page, std::vector<Step> steps);

}  // namespace colmemo::memotest

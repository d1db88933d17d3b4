// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/FindReplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "ColMemo/LongLineEdit.h"
#include "app/window/Dialogs.h"
#include "app/window/DocumentTextCopy.h"
#include "app/window/KeptText.h"
#include "app/window/LongWork.h"
#include "app/window/PaneEdit.h"
#include "app/window/ReplaceDialog.h"

namespace scribolt {

namespace {

// Kept: find texts that set the replacement text when Find opens the dialog, as the design has
// them: the characters a plain text often holds where a page wants another.
struct ReplacementPreset {
    const char* find;
    const char* replacement;
};
constexpr ReplacementPreset kReplacementPresets[] = {
    {"-", "&#8212;"},
    {"?", "-"},
    {"_", "'"},
};

// True when the selection starts on the empty line after a final line break, or the pane is
// empty: a search forward from there can find nothing.
bool SelectionStartsPastLastLine(const colmemo::LongLineEdit& pane) {
    const QTextBlock last = pane.document()->lastBlock();
    return last.length() == 1 && pane.textCursor().selectionStart() == last.position();
}

// The selection's rows on screen, in global coordinates.
QRect SelectionOnScreen(const QPlainTextEdit& pane) {
    QTextCursor start = pane.textCursor();
    start.setPosition(start.selectionStart());
    const QRect rows = pane.cursorRect(start).united(pane.cursorRect());
    return QRect(pane.viewport()->mapToGlobal(rows.topLeft()), rows.size());
}

}  // namespace

FindReplace::FindReplace(colmemo::LongLineEdit& pane, Dialogs& dialogs, QWidget* window,
                         RunJob runJob)
    : pane_(pane),
      dialogs_(dialogs),
      dialog_(new ReplaceDialog(window)),
      runJob_(std::move(runJob)) {}

void FindReplace::Open() {
    dialog_->SetFindText(SelectedText(pane_));
    const QString findText = dialog_->FindText();
    for (const ReplacementPreset& preset : kReplacementPresets) {
        if (findText == QLatin1String(preset.find)) {
            dialog_->SetReplaceText(preset.replacement);
            break;
        }
    }
    dialog_->ShowModeless();
    // Searches run forward only; from past the last line they could find nothing, so the next
    // one starts at the top. The page itself is left as it is.
    if (SelectionStartsPastLastLine(pane_)) {
        Select(pane_, 0, 0);
    }
}

void FindReplace::FindNext() {
    SelectNextOccurrence();
}

void FindReplace::Replace(bool replaceAll) {
    if (replaceAll) {
        // Quiet also when it replaced nothing.
        if (IsLongWork(pane_.document()->characterCount())) {
            ReplaceAllAsLongWork(dialog_->FindText(), dialog_->ReplaceText());
        } else {
            ReplaceAllAfterSelection(pane_, dialog_->FindText(), dialog_->ReplaceText());
        }
    } else if (SelectedText(pane_) == dialog_->FindText() || SelectNextOccurrence()) {
        // The selection is usually the hit Find Next selected; otherwise the next occurrence is
        // replaced at once.
        ReplaceSelection(pane_, dialog_->ReplaceText());
    }
}

// As ReplaceAllAfterSelection, on the text the pane shows: the kept codes of the copy as the
// characters shown for them, its lines parted as the document's raw text parts them.
void FindReplace::ReplaceAllAsLongWork(const QString& what, const QString& with) {
    if (what.isEmpty()) {
        return;
    }
    const qsizetype from = pane_.TextOffsetOf(pane_.textCursor().selectionEnd());
    runJob_(JobSource::OfPane(pane_, [from, what, with](QByteArrayList pieces) -> PaneJob::Task {
        return [from, what, with, pieces = std::move(pieces)](PaneJob& job) mutable {
            QString text = DocumentTextCopy::JoinPieces(std::exchange(pieces, {}));
            ShowKeptCodes(text);
            text.replace(u'\n', QChar::ParagraphSeparator);
            PaneJob::Outcome outcome;
            if (job.Advance(PaneJob::kWorkerShare / 2, PaneJob::kWholeBar)) {
                outcome.outputSplice = SpliceOfReplaceAll(text, from, what, with);
            }
            return outcome;
        };
    }));
}

// Selects the next occurrence of the find text after the selection; without wrapping to the
// top. Beeps and changes nothing when there is none.
bool FindReplace::SelectNextOccurrence() {
    const QString findText = dialog_->FindText();
    const std::optional<int> hit = FindForward(pane_, findText, pane_.textCursor().selectionEnd());
    if (!hit) {
        dialogs_.Beep();
        return false;
    }
    Select(pane_, *hit, int(findText.size()));
    MoveDialogOffSelection();
    return true;
}

// A hit under the dialog would be found but not seen: the dialog moves below the hit, or above
// it when the screen has no room below.
void FindReplace::MoveDialogOffSelection() {
    if (!dialog_->isVisible()) {
        return;
    }
    const QRect hit = SelectionOnScreen(pane_);
    const QRect frame = dialog_->frameGeometry();
    if (!frame.intersects(hit)) {
        return;
    }
    const QScreen* screen =
        dialog_->screen() ? dialog_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    constexpr int kGap = 8;
    int top = hit.bottom() + kGap;
    if (top + frame.height() > room.bottom()) {
        top = hit.top() - kGap - frame.height();
    }
    dialog_->move(frame.left(), top);
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTextBlock>

#include "ColMemo/EditRuns.h"

namespace colmemo {

// A plain text pane whose long lines are held as blocks joined by soft breaks (SoftBreaks.h):
// its blocks stay bounded after every edit, in whichever document it shows, the keys act at a
// soft break as they act inside a line, and what it copies, cuts or drags holds no soft break.
// Its text, selection and offsets are read through the readers here, which leave soft breaks
// out; QPlainTextEdit's own (toPlainText, find) would see each as a line break, and are closed
// to the rest of the program (scripts/check-pane-readers.sh finds the others).
class LongLineEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LongLineEdit(QWidget* parent = nullptr);

    // The whole text, a line break as U+2029 (QTextDocument::toRawText), without soft breaks.
    QString Text() const;
    // The selected text, as Text gives it; empty when nothing is selected.
    QString SelectedText() const;
    // Where a position of the pane falls in its text, and back.
    int TextOffsetOf(int position) const;
    int PositionOfTextOffset(int offset) const;

    // The characters a copy of `text` (a line break as U+2029) puts on the clipboard, as a plain
    // QPlainTextEdit's copy gives them (QTextDocumentFragment::toPlainText): every line break a
    // "\n", a no-break space a space. Safe on any thread.
    static QString ClipboardText(QString text);

    // The layout geometry a view of the pane reads to paint, which QPlainTextEdit keeps
    // protected. The first block on screen, even if only partly.
    QTextBlock TopBlock() const { return firstVisibleBlock(); }
    // Where TopBlock's layout starts, in viewport coordinates.
    QPointF TopBlockOrigin() const { return contentOffset(); }
    // A laid-out block's height on screen, its pitch.
    qreal BlockPitch(const QTextBlock& block) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The raw readers, which see a soft break as a line break: a search searches Text instead.
    using QPlainTextEdit::find;
    using QPlainTextEdit::toPlainText;

    void WatchShownDocument();
    bool ActAtSoftBreak(QKeyEvent* e);
    bool BreakOverSelection(QKeyEvent* e);
    void DropEmptySelection();

    QPointer<QTextDocument> watched_;  // the document whose blocks the pane keeps bounded
    EraseRun eraseRun_;                // the run Delete or Backspace erases, one undo step
    TypeRun typeRun_;                  // the run of typed characters, one undo step
};

}  // namespace colmemo

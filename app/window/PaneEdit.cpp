// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneEdit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "ColMemo/SoftBreaks.h"

namespace scribolt {

namespace {

// The whole text; an offset in it is a position in the pane less the soft breaks before it.
QString DocumentText(const QPlainTextEdit& pane) {
    return colmemo::TextWithoutSoftBreaks(*pane.document());
}

int TextOffset(const QPlainTextEdit& pane, int position) {
    return colmemo::TextOffsetOf(*pane.document(), position);
}

int PanePosition(const QPlainTextEdit& pane, qsizetype offset) {
    return colmemo::PositionOfTextOffset(*pane.document(), int(offset));
}

}  // namespace

QString SelectedText(const QPlainTextEdit& pane) {
    return colmemo::SelectedTextOf(pane.textCursor());
}

// A long line the text makes is cut in the same undo step, so one Undo takes back text and soft
// breaks together.
void ReplaceSelection(QPlainTextEdit& pane, const QString& text) {
    QTextCursor cursor = pane.textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    colmemo::BoundPendingEdits(*pane.document());
    pane.setTextCursor(cursor);
}

void Select(QPlainTextEdit& pane, int start, int length) {
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(PanePosition(pane, TextOffset(pane, start) + length),
                       QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
    pane.ensureCursorVisible();
}

std::optional<int> FindForward(const QPlainTextEdit& pane, const QString& what, int from) {
    if (what.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype hit =
        DocumentText(pane).indexOf(what, TextOffset(pane, from), Qt::CaseSensitive);
    return hit < 0 ? std::nullopt : std::optional<int>(PanePosition(pane, hit));
}

int ReplaceAllAfterSelection(QPlainTextEdit& pane, const QString& what, const QString& with) {
    if (what.isEmpty()) {
        return 0;
    }
    // One pass over one copy of the text finds every occurrence, and the stretch from the first
    // to the end of the last is replaced in one edit: the cost follows the size of the page, not
    // the number of occurrences times it.
    const QString text = DocumentText(pane);
    QTextCursor cursor = pane.textCursor();
    const qsizetype first =
        text.indexOf(what, TextOffset(pane, cursor.selectionEnd()), Qt::CaseSensitive);
    if (first < 0) {
        return 0;
    }
    QString stretch;
    qsizetype copied = first;
    int replaced = 0;
    for (qsizetype hit = first; hit >= 0; hit = text.indexOf(what, copied, Qt::CaseSensitive)) {
        stretch += QStringView(text).sliced(copied, hit - copied);
        stretch += with;
        copied = hit + what.size();
        ++replaced;
    }
    cursor.setPosition(PanePosition(pane, first));
    cursor.setPosition(PanePosition(pane, copied), QTextCursor::KeepAnchor);
    // One step of the undo history, as every replacement is: a mistaken one is taken back whole.
    cursor.beginEditBlock();
    cursor.insertText(stretch);
    cursor.endEditBlock();
    // The stretch went in as one line; it is cut again before the pane lays it out.
    colmemo::BoundPendingEdits(*pane.document());
    pane.setTextCursor(cursor);
    return replaced;
}

}  // namespace scribolt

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

// A splice is cut about this often, in characters of the old stretch or of the new text.
constexpr qsizetype kSpliceCut = 16 * 1024;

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
    QTextCursor cursor = pane.textCursor();
    const std::optional<TextSplice> splice =
        SpliceOfReplaceAll(DocumentText(pane), TextOffset(pane, cursor.selectionEnd()), what, with);
    if (!splice) {
        return 0;
    }
    cursor.setPosition(PanePosition(pane, splice->from));
    cursor.setPosition(PanePosition(pane, splice->from + splice->removed), QTextCursor::KeepAnchor);
    // One step of the undo history, as every replacement is: a mistaken one is taken back whole.
    cursor.beginEditBlock();
    cursor.insertText(splice->text);
    cursor.endEditBlock();
    // The stretch went in as one line; it is cut again before the pane lays it out.
    colmemo::BoundPendingEdits(*pane.document());
    pane.setTextCursor(cursor);
    return splice->replaced;
}

std::optional<TextSplice> SpliceOfReplaceAll(QStringView text, qsizetype from, QStringView what,
                                             QStringView with) {
    if (what.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype first = text.indexOf(what, from, Qt::CaseSensitive);
    if (first < 0) {
        return std::nullopt;
    }
    TextSplice splice;
    splice.from = first;
    const auto cutAt = [&](qsizetype old) {
        const auto [lastOld, lastNew] =
            splice.cuts.empty() ? std::pair<qsizetype, qsizetype>{} : splice.cuts.back();
        if (old - lastOld >= kSpliceCut || splice.text.size() - lastNew >= kSpliceCut) {
            splice.cuts.emplace_back(old, splice.text.size());
        }
    };
    qsizetype copied = first;
    for (qsizetype hit = first; hit >= 0; hit = text.indexOf(what, copied, Qt::CaseSensitive)) {
        // A long stretch between occurrences is cut too, never inside a surrogate pair.
        while (hit - copied > kSpliceCut) {
            qsizetype end = copied + kSpliceCut;
            if (text[end].isLowSurrogate() && text[end - 1].isHighSurrogate()) {
                ++end;
            }
            splice.text += text.sliced(copied, end - copied);
            copied = end;
            cutAt(copied - first);
        }
        splice.text += text.sliced(copied, hit - copied);
        splice.text += with;
        copied = hit + what.size();
        ++splice.replaced;
        cutAt(copied - first);
    }
    splice.removed = copied - first;
    if (splice.cuts.empty() || splice.cuts.back().first != splice.removed) {
        splice.cuts.emplace_back(splice.removed, splice.text.size());
    }
    return splice;
}

}  // namespace scribolt

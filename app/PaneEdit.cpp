#include "app/PaneEdit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace scribolt {

namespace {

// Keeps the edits made during its life out of the undo history, which it leaves empty, and marks
// the pane modified when it ends.
class NotUndoable {
public:
    explicit NotUndoable(QTextDocument& document) : document_(document) {
        document_.setUndoRedoEnabled(false);
    }
    ~NotUndoable() {
        document_.setUndoRedoEnabled(true);
        document_.setModified(true);
    }
    NotUndoable(const NotUndoable&) = delete;
    NotUndoable& operator=(const NotUndoable&) = delete;

private:
    QTextDocument& document_;
};

// The whole text with each character at its cursor position.
QString DocumentText(const QPlainTextEdit& pane) {
    return pane.document()->toRawText();
}

}  // namespace

QString SelectedText(const QPlainTextEdit& pane) {
    return pane.textCursor().selectedText();
}

void ReplaceSelection(QPlainTextEdit& pane, const QString& text) {
    QTextCursor cursor = pane.textCursor();
    {
        const NotUndoable edit(*pane.document());
        cursor.insertText(text);
    }
    pane.setTextCursor(cursor);
}

void Select(QPlainTextEdit& pane, int start, int length) {
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
    pane.ensureCursorVisible();
}

std::optional<int> FindForward(const QPlainTextEdit& pane, const QString& what, int from) {
    if (what.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype hit = DocumentText(pane).indexOf(what, from, Qt::CaseSensitive);
    return hit < 0 ? std::nullopt : std::optional<int>(int(hit));
}

int ReplaceAllAfterSelection(QPlainTextEdit& pane, const QString& what, const QString& with) {
    if (what.isEmpty()) {
        return 0;
    }
    // One copy of the text serves every search: past the last replacement the pane still holds
    // the copy's text, shifted by what the replacements so far added. Searching the copy from
    // there keeps the whole command in time proportional to the page.
    const QString text = DocumentText(pane);
    QTextCursor cursor = pane.textCursor();
    qsizetype from = cursor.selectionEnd();
    qsizetype hit = text.indexOf(what, from, Qt::CaseSensitive);
    if (hit < 0) {
        return 0;
    }
    const qsizetype growth = with.size() - what.size();
    qsizetype shift = 0;
    int replaced = 0;
    {
        const NotUndoable edit(*pane.document());
        cursor.beginEditBlock();
        for (; hit >= 0; hit = text.indexOf(what, from, Qt::CaseSensitive)) {
            cursor.setPosition(int(hit + shift));
            cursor.setPosition(int(hit + shift + what.size()), QTextCursor::KeepAnchor);
            cursor.insertText(with);
            shift += growth;
            from = hit + what.size();
            ++replaced;
        }
        cursor.endEditBlock();
    }
    pane.setTextCursor(cursor);
    return replaced;
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Putting a text of millions of lines into a pane at once stalls the window for seconds, and
// handing a pane a document made elsewhere costs a walk over every line on the window's thread.
// A PaneFill puts the text into the pane's own new document a slice at a time, between events,
// and keeps the pane's earlier document until it is told to keep the new one or to go back.

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <chrono>
#include <deque>

class QPlainTextEdit;
class QTextDocument;
class QWidget;

namespace scribolt {

// A document a pane showed, with where its caret and view stood; the pane parents it meanwhile,
// so that Qt's text control does not delete it on a swap.
struct PaneDocument {
    QTextDocument* document = nullptr;
    QTextCursor caret;
    QPoint scroll;
};

// The pane's document as it stands, taken over by the pane as its parent.
PaneDocument ShownDocument(QPlainTextEdit& pane);
// Gives the pane `page` back as it stood.
void Show(QPlainTextEdit& pane, const PaneDocument& page);
// An empty document that looks as the pane's own does, and takes text without undo.
QTextDocument* MakeDocumentFor(const QPlainTextEdit& pane);
// Gives the pane an empty document of its own look, with undo, and hands back the one it showed.
PaneDocument SwapInEmptyDocument(QPlainTextEdit& pane);
// A cover over the pane that shows it as it is now, while its text changes beneath; the pane's
// own view paints nothing until the cover, the pane's child, is deleted.
QWidget* CoverPane(QPlainTextEdit& pane);

class PaneFill {
public:
    // `modified` is the mark the new document gets when kept. Both documents belong to the pane
    // until Keep or GoBack: a fill left unended goes with it.
    PaneFill(QPlainTextEdit& pane, QString text, bool modified);
    PaneFill(const PaneFill&) = delete;
    PaneFill& operator=(const PaneFill&) = delete;

    // Puts in whole lines for about `budget`; true once the whole text is in. Until Keep or
    // GoBack, a cover over the pane shows what it showed before the fill began.
    bool Step(std::chrono::milliseconds budget);
    qsizetype Filled() const { return at_; }
    QPlainTextEdit& Pane() const { return pane_; }
    qsizetype Size() const { return size_; }

    // The pane keeps the new document, whole, with an empty undo history; the earlier one is
    // handed back to be kept or disposed of. What is not in yet goes in now: a small text is
    // filled by Keep alone, at once.
    PaneDocument Keep();
    // The pane gets its earlier document back, with its undo history and modified mark.
    void GoBack();

private:
    void Begin();
    void FillAtOnce();
    void Reveal();
    void CarveSome(const QElapsedTimer& clock, qint64 untilMs);
    QStringView NextSlice();
    void Advance(qsizetype characters);

    QPlainTextEdit& pane_;
    // The text not yet in the pane: a large one is carved into pieces from its end, so that
    // each piece is let go of once it is in, and the pane's text is never held twice whole.
    QString text_;
    std::deque<QString> pieces_;  // what follows text_, in order
    qsizetype pieceAt_ = 0;       // where the fill is in the first piece, once text_ is in
    qsizetype size_;
    bool modified_;
    qsizetype at_ = 0;
    PaneDocument earlier_;  // set once the new document is in the pane
    QTextDocument* fresh_ = nullptr;
    QPointer<QWidget> cover_;  // shows the pane as it was while it fills; the pane's child
};

// Deletes a document that no pane shows, a slice of lines at a time between events: freeing one
// of millions of lines at once holds the window. Its parent still owns it meanwhile.
void DisposeDocument(QTextDocument* document);

}  // namespace scribolt

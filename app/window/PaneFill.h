#pragma once

// Putting a text of millions of lines into a pane at once stalls the window for seconds, and
// handing a pane a document made elsewhere costs a walk over every line on the window's thread.
// A PaneFill puts the text into the pane's own new document a slice at a time, between events,
// and keeps the pane's earlier document until it is told to keep the new one or to go back.

#include <QString>
#include <QTextCursor>
#include <chrono>

class QPlainTextEdit;
class QTextDocument;
class QWidget;

namespace scribolt {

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
    qsizetype Size() const { return size_; }

    // The pane keeps the new document, whole, with an empty undo history; the earlier one is
    // dropped.
    void Keep();
    // The pane gets its earlier document back, with its undo history and modified mark.
    void GoBack();

private:
    void Begin();
    void Reveal();

    QPlainTextEdit& pane_;
    QString text_;  // let go of once it is all in
    qsizetype size_;
    bool modified_;
    qsizetype at_ = 0;
    QTextDocument* earlier_ = nullptr;  // set once the new document is in the pane
    // Where the earlier document's caret and view stood.
    QTextCursor earlierCaret_;
    int earlierScroll_[2] = {0, 0};
    QTextDocument* fresh_ = nullptr;
    QWidget* cover_ = nullptr;  // shows the pane as it was while it fills
};

// Deletes a document that no pane shows, a slice of lines at a time between events: freeing one
// of 2 M lines at once takes a fifth of a second. Its parent still owns it meanwhile.
void DisposeDocument(QTextDocument* document);

}  // namespace scribolt

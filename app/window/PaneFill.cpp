// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/PaneFill.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

#include "ColMemo/LongLineLayouts.h"
#include "ColMemo/SoftBreaks.h"
#include "app/window/KeptText.h"

namespace scribolt {
namespace {

// A slice holds whole lines, at most this many lines and characters: a few milliseconds of
// work. A line longer than a slice is cut; its soft breaks are placed as it goes in.
constexpr int kSliceLines = 1024;
constexpr qsizetype kSliceCharacters = 64 * 1024;
// A text over this many characters is carved into pieces of about kPieceCharacters.
constexpr qsizetype kCarveAbove = 4 << 20;
constexpr qsizetype kPieceCharacters = 1 << 20;

// A cut at `at` or just after it that parts neither a surrogate pair nor a CR LF.
qsizetype CutInLine(const QString& text, qsizetype at) {
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate()) {
        ++at;
    }
    if (text[at - 1] == u'\r' && text[at] == u'\n') {
        ++at;
    }
    return at;
}

qsizetype SliceEnd(const QString& text, qsizetype from) {
    // Never looks further than one slice: a line of megabytes is not searched once a slice.
    const QStringView window =
        QStringView(text).first(std::min(text.size(), from + kSliceCharacters + 1));
    qsizetype end = from;
    for (int lines = 0; lines < kSliceLines && end < window.size(); ++lines) {
        const qsizetype lineBreak = window.indexOf(u'\n', end);
        if (lineBreak < 0) {
            if (window.size() == text.size()) {
                return text.size();
            }
            return end > from ? end : CutInLine(text, from + kSliceCharacters);
        }
        end = lineBreak + 1;
    }
    return end;
}

// Lies over a pane while it fills, showing the pane as it was; a pane made larger meanwhile
// shows its background beyond that picture. The pane's own view and scroll bars paint nothing
// then: a half-built text is never shown.
class PaneCover : public QWidget {
public:
    // The picture is taken before the cover is the pane's child: a pane not yet shown would
    // otherwise paint the cover into it, before the cover has a picture.
    explicit PaneCover(QPlainTextEdit& pane) : PaneCover(pane, pane.grab()) {}

    ~PaneCover() override { SetPaneUpdates(true); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &pane_ && event->type() == QEvent::Resize) {
            setGeometry(pane_.rect());
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), pane_.palette().base());
        painter.drawPixmap(0, 0, picture_);
    }

private:
    PaneCover(QPlainTextEdit& pane, QPixmap picture)
        : QWidget(&pane),
          pane_(pane),
          parts_{pane.viewport(), pane.verticalScrollBar(), pane.horizontalScrollBar()},
          picture_(std::move(picture)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(pane.rect());
        pane.installEventFilter(this);
        SetPaneUpdates(false);
        show();
        raise();
    }

    // A pane that is being destroyed may have deleted its parts before its cover.
    void SetPaneUpdates(bool enabled) {
        for (const QPointer<QWidget>& part : parts_) {
            if (part) {
                part->setUpdatesEnabled(enabled);
            }
        }
    }

    QPlainTextEdit& pane_;
    const std::array<QPointer<QWidget>, 3> parts_;
    QPixmap picture_;
};

}  // namespace

QWidget* CoverPane(QPlainTextEdit& pane) {
    return new PaneCover(pane);
}

QTextDocument* MakeDocumentFor(const QPlainTextEdit& pane) {
    const QTextDocument& own = *pane.document();
    auto* document = new QTextDocument;
    document->setDefaultFont(own.defaultFont());
    document->setDefaultTextOption(own.defaultTextOption());
    document->setDocumentMargin(own.documentMargin());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setUndoRedoEnabled(false);
    return document;
}

PaneDocument ShownDocument(QPlainTextEdit& pane) {
    PaneDocument shown{pane.document(),
                       pane.textCursor(),
                       {pane.horizontalScrollBar()->value(), pane.verticalScrollBar()->value()}};
    // Qt's text control would delete a document of its own on the swap.
    shown.document->setParent(&pane);
    return shown;
}

PaneDocument SwapInEmptyDocument(QPlainTextEdit& pane) {
    PaneDocument shown = ShownDocument(pane);
    QTextDocument* fresh = MakeDocumentFor(pane);
    fresh->setParent(&pane);
    fresh->setUndoRedoEnabled(true);
    pane.setDocument(fresh);
    colmemo::ForgetWidestBlock(pane);
    return shown;
}

void Show(QPlainTextEdit& pane, const PaneDocument& page) {
    pane.setDocument(page.document);
    pane.setTextCursor(page.caret);
    pane.horizontalScrollBar()->setValue(page.scroll.x());
    pane.verticalScrollBar()->setValue(page.scroll.y());
}

PaneFill::PaneFill(QPlainTextEdit& pane, QString text, bool modified)
    : pane_(pane), text_(std::move(text)), size_(text_.size()), modified_(modified) {}

// The pane takes the new document while it is empty: taking a document lays out afresh the line
// at its caret and those at its end, and a line of megabytes takes seconds.
void PaneFill::Begin() {
    fresh_ = MakeDocumentFor(pane_);
    fresh_->setParent(&pane_);
    earlier_ = ShownDocument(pane_);
    cover_ = new PaneCover(pane_);
    pane_.setDocument(fresh_);
    colmemo::ForgetWidestBlock(pane_);
}

// A small text goes into the new document before the pane takes it: the pane changes once, and
// nothing paints before the text is whole.
void PaneFill::FillAtOnce() {
    fresh_ = MakeDocumentFor(pane_);
    fresh_->setParent(&pane_);
    while (at_ < size_) {
        const QStringView slice = NextSlice();
        AppendPaneText(*fresh_, slice);
        Advance(slice.size());
    }
    earlier_ = ShownDocument(pane_);
    pane_.setDocument(fresh_);
    pane_.setTextCursor(QTextCursor(fresh_));
}

bool PaneFill::Step(std::chrono::milliseconds budget) {
    QElapsedTimer clock;
    clock.start();
    if (!fresh_) {
        Begin();
    }
    CarveSome(clock, budget.count() / 2);
    QAbstractTextDocumentLayout& layout = *fresh_->documentLayout();
    {
        // The pane hears of the document's size once a turn: told after every slice, it laid
        // out the last rows of the growing document each time to fit its scroll bars (a third
        // more work for the fill), for a view the cover hides.
        const QSignalBlocker untold(layout);
        while (at_ < size_ && clock.elapsed() < budget.count()) {
            const QStringView slice = NextSlice();
            AppendPaneText(*fresh_, slice);
            if (at_ == 0) {
                // The caret went along with the first slice; put at the start, it stays there.
                pane_.setTextCursor(QTextCursor(fresh_));
            }
            Advance(slice.size());
        }
    }
    // Still at the first turn: a scroll bar that appears changes the view's width, and the pane
    // then lays out afresh every line it holds.
    emit layout.documentSizeChanged(layout.documentSize());
    if (at_ < size_) {
        return false;
    }
    text_ = QString();  // the other pane may still be filling
    return true;
}

// Copies pieces off the end of the text not yet filled and gives the memory back at once (a
// text of megabytes has memory of its own, which shrinks in place). A text shared with its
// maker would be copied whole by the first cut: that one is left as it is.
void PaneFill::CarveSome(const QElapsedTimer& clock, qint64 untilMs) {
    if (size_ <= kCarveAbove || !text_.isDetached()) {
        return;
    }
    // At least one piece a turn, however short the turn.
    for (bool first = true;
         text_.size() - at_ > 2 * kPieceCharacters && (first || clock.elapsed() < untilMs);
         first = false) {
        const qsizetype cut = CutInLine(text_, text_.size() - kPieceCharacters);
        pieces_.push_front(text_.sliced(cut));
        text_.truncate(cut);
        text_.squeeze();
    }
}

// The next slice: of the text while it lasts, then of the first piece.
QStringView PaneFill::NextSlice() {
    if (at_ < text_.size()) {
        return QStringView(text_).sliced(at_, SliceEnd(text_, at_) - at_);
    }
    const QString& piece = pieces_.front();
    return QStringView(piece).sliced(pieceAt_, SliceEnd(piece, pieceAt_) - pieceAt_);
}

void PaneFill::Advance(qsizetype characters) {
    const bool inText = at_ < text_.size();
    at_ += characters;
    if (inText) {
        if (at_ == text_.size() && !pieces_.empty()) {
            text_ = QString();
        }
        return;
    }
    pieceAt_ += characters;
    if (pieceAt_ == pieces_.front().size()) {
        pieces_.pop_front();
        pieceAt_ = 0;
    }
}

PaneDocument PaneFill::Keep() {
    if (!fresh_) {
        FillAtOnce();
    }
    while (!Step(std::chrono::milliseconds::max())) {
    }
    fresh_->setUndoRedoEnabled(true);
    fresh_->setModified(modified_);
    Reveal();
    return std::exchange(earlier_, {});
}

void PaneFill::GoBack() {
    if (!fresh_) {
        return;
    }
    Show(pane_, std::exchange(earlier_, {}));
    DisposeDocument(fresh_);
    fresh_ = nullptr;
    Reveal();
}

void PaneFill::Reveal() {
    delete cover_;
    cover_ = nullptr;
}

namespace {

// Removes the last lines of its document each turn of the event loop, and deletes it once it is
// empty. The removal runs on the document's own thread, so Qt's cursors still on it follow.
class DocumentShredder : public QObject {
public:
    explicit DocumentShredder(QTextDocument& document) : QObject(&document), document_(document) {
        connect(&timer_, &QTimer::timeout, this, &DocumentShredder::Turn);
        timer_.start(0);
    }

private:
    static constexpr int kLinesPerTurn = 10000;

    void Turn() {
        if (document_.blockCount() <= 1) {
            timer_.stop();
            document_.deleteLater();
            return;
        }
        QTextCursor cursor(&document_);
        cursor.beginEditBlock();  // placing the cursor outside one would lay its line out
        const int first = std::max(0, document_.blockCount() - kLinesPerTurn);
        cursor.setPosition(document_.findBlockByNumber(first).position());
        cursor.setPosition(document_.characterCount() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }

    QTextDocument& document_;
    QTimer timer_;
};

}  // namespace

void DisposeDocument(QTextDocument* document) {
    if (document) {
        document->setUndoRedoEnabled(false);
        new DocumentShredder(*document);
    }
}

}  // namespace scribolt

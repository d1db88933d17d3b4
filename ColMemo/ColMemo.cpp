// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/ColMemo.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>

#include "ColMemo/LongLineLayouts.h"
#include "ColMemo/QtKeyCanvas.h"

namespace colmemo {
namespace {

bool IsNavigationKey(int key) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

// No Shift, Ctrl or Alt; the keypad flag only says where a key sits.
bool NoModifier(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

TColorMemo::TColorMemo(QWidget* parent) : LongLineEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setMouseTracking(true);  // the hand cursor follows the mouse over hot spots
    KeepLongLayouts(*this);
    WatchDocument();
    connect(this, &QPlainTextEdit::textChanged, this, &TColorMemo::TextChanged);
}

void TColorMemo::WatchDocument() {
    watched_ = document();
    connect(watched_, &QTextDocument::contentsChange, this, [this] { view_.Forget(); });
}

// QPlainTextEdit::setDocument reports a new document as a text change before the view has its
// layout; nothing of either document may be looked at then (a block's layout made on the old
// one would outlive it). The position cache follows the new document and the whole view is
// repainted, however setDocument was reached.
void TColorMemo::DocumentSwapped() {
    if (watched_) {
        disconnect(watched_, &QTextDocument::contentsChange, this, nullptr);
    }
    view_.Forget();
    WatchDocument();
    PaintKeys(false);
}

TColorMemo::~TColorMemo() = default;

MemoLook TColorMemo::Look() const {
    const QPalette& colours = palette();
    return {.Showing = isEnabled() && isVisible() && parentWidget() != nullptr,
            .WantTabs = !tabChangesFocus(),
            .Color = ToTColor(colours.color(QPalette::Base)),
            .FontColor = ToTColor(colours.color(QPalette::Text))};
}

// The caret's row as Qt repaints a changed row: one pixel more above and below.
QRect TColorMemo::CaretRow() const {
    const QRect caret = cursorRect();
    return QRect(0, caret.top(), viewport()->width(), caret.height()).adjusted(0, -1, 0, 1);
}

void TColorMemo::PaintKeys(bool CaretLineOnly) {
    if (!painter_.WouldPaint(Look())) {
        return;
    }
    if (CaretLineOnly) {
        caretRowAsked_ = true;
        viewport()->update(CaretRow());
    } else {
        viewAsked_ = true;
        viewport()->update();
    }
}

// The caret stays visible: it is left out of what the colours overpaint.
QRegion TColorMemo::PaintedRegion(const QRegion& Exposed) const {
    if (!hasFocus() || isReadOnly()) {
        return Exposed;
    }
    return Exposed.subtracted(cursorRect());
}

void TColorMemo::paintEvent(QPaintEvent* e) {
    QPlainTextEdit::paintEvent(e);
    // The caret's row alone was asked for and nothing beyond it is being repainted.
    const bool caretLineOnly =
        caretRowAsked_ && !viewAsked_ && CaretRow().contains(e->region().boundingRect());
    caretRowAsked_ = viewAsked_ = false;
    const MemoLook look = Look();
    const QRegion painted = PaintedRegion(e->region());
    if (!painter_.WouldPaint(look) || painted.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setClipRegion(painted);
    RunPaintKeys(painter, caretLineOnly);
}

bool TColorMemo::RunPaintKeys(QPainter& Painter, bool CaretLineOnly) {
    const QtEditView::PaintScope paint(view_);
    QtKeyCanvas canvas(Painter, *this, view_);
    return painter_.PaintKeys(view_, canvas, Look(), CaretLineOnly);
}

// One typed character that leaves the row count alone repaints the caret's row; any other
// change the whole view.
void TColorMemo::TextChanged() {
    if (document() != watched_) {
        DocumentSwapped();
        return;
    }
    PaintKeys(painter_.CaretLineOnlyAfterChange(view_));
}

// Arrow and page keys over a selection start from its end: the selection collapses there
// first, and the key then moves the caret on from it.
void TColorMemo::keyPressEvent(QKeyEvent* e) {
    if (view_.SelLength() > 0 && NoModifier(e->modifiers()) && IsNavigationKey(e->key())) {
        view_.CollapseSelection(view_.SelStart() + view_.SelLength());
        PaintKeys(false);
    }
    LongLineEdit::keyPressEvent(e);
}

// Releasing Shift ends a selection made with the keys; its colours are redrawn.
void TColorMemo::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Shift && NoModifier(e->modifiers())) {
        PaintKeys(false);
    }
    QPlainTextEdit::keyReleaseEvent(e);
}

void TColorMemo::mousePressEvent(QMouseEvent* e) {
    QPlainTextEdit::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton &&
        NoModifier(e->modifiers())) {
        PaintKeys(false);
    }
}

// Any button released while the hand cursor shows clicks the hot spot under it.
void TColorMemo::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        PaintKeys(false);
    }
    if (viewport()->cursor().shape() != crHotSpot) {
        return;
    }
    std::string text;
    const QPoint at = e->position().toPoint();
    if (HotSpotAt(view_, HotSpot(), {at.x(), at.y()}, &text) && OnHotSpotClick) {
        OnHotSpotClick(*this, ToQString(text));
    }
}

void TColorMemo::mouseMoveEvent(QMouseEvent* e) {
    if (HotSpot().Active) {
        UpdateHotSpotCursor(e->position().toPoint());
    }
    QPlainTextEdit::mouseMoveEvent(e);
}

void TColorMemo::UpdateHotSpotCursor(QPoint At) {
    if (HotSpotAt(view_, HotSpot(), {At.x(), At.y()})) {
        if (viewport()->cursor().shape() != crHotSpot) {
            viewport()->setCursor(crHotSpot);
        }
    } else {
        viewport()->setCursor(ParentCursor());
    }
}

// The parent's own cursor when it set one; otherwise the editor's default I-beam, which is
// what a parent without a cursor of its own shows over an editor.
QCursor TColorMemo::ParentCursor() const {
    const QWidget* parent = parentWidget();
    if (parent != nullptr && parent->testAttribute(Qt::WA_SetCursor)) {
        return parent->cursor();
    }
    return Qt::IBeamCursor;
}

void TColorMemo::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy != 0 && OnVScroll) {
        OnVScroll(*this);
    }
    if (dx != 0 && OnHScroll) {
        OnHScroll(*this);
    }
    PaintKeys(false);
}

}  // namespace colmemo

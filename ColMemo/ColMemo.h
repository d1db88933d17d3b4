// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TColorMemo: a plain-text editor that colours stretches of its own text. Qt paints the text;
// after every paint the memo overpaints the coloured runs of the rows shown, found by its
// colour rules and hot spots (the paint pipeline in ColMemo/core).

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>

#include "ColMemo/LongLineEdit.h"
#include "ColMemo/QtEditView.h"
#include "ColMemo/core/KeyPainter.h"

namespace colmemo {

class TColorMemo;

using TNotifyEvent = std::function<void(TColorMemo& Sender)>;
using THotSpotClickEvent = std::function<void(TColorMemo& Sender, const QString& SRC)>;

// The cursor shown over a hot spot.
inline constexpr Qt::CursorShape crHotSpot = Qt::PointingHandCursor;

class TColorMemo : public LongLineEdit {
    Q_OBJECT

public:
    explicit TColorMemo(QWidget* parent = nullptr);
    ~TColorMemo() override;

    // The memo's own collection of rules, filled or assigned in place.
    TDrawRules& ColorRules() { return painter_.ColorRules(); }

    // Records of the array an OnDraw handler fills; 0 means none.
    std::int32_t ColorLimMax() const { return painter_.ColorLimMax(); }
    void SetColorLimMax(std::int32_t N) { painter_.SetColorLimMax(N); }
    std::span<TKeyDescr> DrawBuffer() { return painter_.DrawBuffer(); }

    // Every change repaints the whole view, and every paint colours the caret's row up to
    // the caret in the font colour.
    bool RedrawAlways() const { return painter_.RedrawAlways; }
    void SetRedrawAlways(bool On) { painter_.RedrawAlways = On; }

    THotSpot& HotSpot() { return painter_.HotSpot(); }

    TNotifyEvent OnVScroll;
    TNotifyEvent OnHScroll;
    THotSpotClickEvent OnHotSpotClick;
    void SetOnDraw(TDrawEvent Handler) { painter_.SetOnDraw(std::move(Handler)); }
    TKeyDrawEvent& OnDrawKey() { return painter_.OnDrawKey; }

    // Asks for the colours to be repainted: the caret's row, or the whole view. Qt paints
    // only in paint events, so this schedules one that runs the pipeline for what was asked.
    void PaintKeys(bool CaretLineOnly);

    // Runs the pipeline at once on Painter, which draws on the viewport as Qt painted it;
    // the paint event's own step, open to measurements.
    bool RunPaintKeys(QPainter& Painter, bool CaretLineOnly);

    const KeyPainter& Painter() const { return painter_; }
    QtEditView& View() { return view_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    MemoLook Look() const;
    QRect CaretRow() const;
    QRegion PaintedRegion(const QRegion& Exposed) const;
    void TextChanged();
    void WatchDocument();
    void DocumentSwapped();
    void UpdateHotSpotCursor(QPoint At);
    QCursor ParentCursor() const;

    KeyPainter painter_;
    QtEditView view_{*this};
    bool caretRowAsked_ = false;
    bool viewAsked_ = false;
    QPointer<QTextDocument> watched_;  // the document whose changes the position cache follows
};

}  // namespace colmemo

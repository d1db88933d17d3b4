// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The KeyCanvas of a TColorMemo's viewport during its paint. The memo's own text is drawn with
// the glyphs Qt laid out for the row (QTextLine glyph runs), so coloured text sits exactly on
// Qt's own; a handler's text is laid out afresh in the memo's font.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string_view>

#include "ColMemo/QtEditView.h"
#include "ColMemo/core/KeyCanvas.h"

namespace colmemo {

// A TColor as a QColor; system colours (top bit set) come from the palette.
QColor ToQColor(TColor color, const QPalette& palette);
TColor ToTColor(const QColor& color);

// Windows-1252 bytes as the text Qt shows, through the project's one table.
QString ToQString(std::string_view windows1252Text);

// `text` as it shows on `background`: unchanged on a light background; on a dark one a colour too
// dark to read is lightened, keeping its hue, to a contrast ratio of at least 4.5:1.
QColor ReadableOn(const QColor& text, const QColor& background);

class QtKeyCanvas final : public KeyCanvas {
public:
    // `memo` gives the font and the palette.
    QtKeyCanvas(QPainter& painter, const QWidget& memo, const QtEditView& view);

    void ResetFont() override;
    std::int32_t LineHeight() const override { return lineHeight_; }
    TColor FontColor() const override { return fontColor_; }
    void SetFontColor(TColor color) override { fontColor_ = color; }
    TColor BrushColor() const override { return brushColor_; }
    void SetBrushColor(TColor color) override { brushColor_ = color; }
    bool Underline() const override { return underline_; }
    void SetUnderline(bool on) override { underline_ = on; }
    void TextOut(TPoint at, std::string_view windows1252Text) override;
    void DrawMemoText(TPoint at, std::int32_t pos, std::string_view text) override;
    std::int32_t TextWidth(std::string_view text) const override;

    QPainter& Painter() { return painter_; }

private:
    void DrawGlyphs(const QTextLine& row, QPointF origin, int from, int to);
    QColor Pen() const;
    QFont Font() const;

    QPainter& painter_;
    const QWidget& memo_;
    const QtEditView& view_;
    std::int32_t lineHeight_ = 0;
    qreal ascent_ = 0;  // from a row's top to its baseline
    TColor fontColor_ = 0;
    TColor brushColor_ = 0;
    bool underline_ = false;
};

}  // namespace colmemo

#pragma once

// The KeyCanvas of a TColorMemo's viewport during its paint. Text is drawn with the glyphs Qt
// laid out for the row (QTextLine glyph runs), so coloured text sits exactly on Qt's own.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>

#include "ColMemo/QtEditView.h"
#include "ColMemo/core/KeyCanvas.h"

namespace scribolt {

class TColorMemo;

// A TColor as a QColor; system colours (top bit set) come from the palette.
QColor ToQColor(colmemo::TColor Color, const QPalette& Palette);
colmemo::TColor ToTColor(const QColor& Color);

class QtKeyCanvas final : public colmemo::KeyCanvas {
public:
    QtKeyCanvas(QPainter& Painter, const TColorMemo& Memo, const QtEditView& View);

    void ResetFont() override;
    std::int32_t LineHeight() const override { return lineHeight_; }
    colmemo::TColor FontColor() const override { return fontColor_; }
    void SetFontColor(colmemo::TColor Color) override { fontColor_ = Color; }
    colmemo::TColor BrushColor() const override { return brushColor_; }
    void SetBrushColor(colmemo::TColor Color) override { brushColor_ = Color; }
    bool Underline() const override { return underline_; }
    void SetUnderline(bool On) override { underline_ = On; }
    void TextOut(colmemo::TPoint At, std::int32_t Pos, std::string_view Text) override;
    std::int32_t TextWidth(std::string_view Text) const override;

    QPainter& Painter() { return painter_; }

private:
    QPainter& painter_;
    const TColorMemo& memo_;
    const QtEditView& view_;
    std::int32_t lineHeight_ = 0;
    colmemo::TColor fontColor_ = 0;
    colmemo::TColor brushColor_ = 0;
    bool underline_ = false;
};

}  // namespace scribolt

#include "ColMemo/QtKeyCanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ColMemo/ColMemo.h"
#include "convert/Cp1252.h"

namespace scribolt {

QColor ToQColor(colmemo::TColor Color, const QPalette& Palette) {
    if (Color < 0) {
        switch (Color & 0xFF) {
            case 5:  // COLOR_WINDOW
                return Palette.color(QPalette::Base);
            case 13:  // COLOR_HIGHLIGHT
                return Palette.color(QPalette::Highlight);
            case 14:  // COLOR_HIGHLIGHTTEXT
                return Palette.color(QPalette::HighlightedText);
            case 15:  // COLOR_BTNFACE
                return Palette.color(QPalette::Button);
            default:  // COLOR_WINDOWTEXT and the rest
                return Palette.color(QPalette::Text);
        }
    }
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

colmemo::TColor ToTColor(const QColor& Color) {
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

QtKeyCanvas::QtKeyCanvas(QPainter& Painter, const TColorMemo& Memo, const QtEditView& View)
    : painter_(Painter), memo_(Memo), view_(View) {
    ResetFont();
}

// The row pitch is the height of Qt's laid-out rows, which can exceed the font's own height.
void QtKeyCanvas::ResetFont() {
    underline_ = false;
    const QTextBlock block = view_.FirstVisibleBlock();
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    lineHeight_ = layout != nullptr && layout->lineCount() > 0
                      ? static_cast<std::int32_t>(std::lround(layout->lineAt(0).height()))
                      : QFontMetrics(memo_.font()).lineSpacing();
}

// Characters either side of a run whose glyphs may reach into its box (kerning, overhangs).
constexpr int kNeighbours = 2;

// Fills the run's box on each row with the brush colour, restores the parts of neighbouring
// glyphs that reach into it, then draws the row's own glyphs of the run over it. Text is cut at
// the line break: Qt draws nothing for the break.
void QtKeyCanvas::TextOut(colmemo::TPoint, std::int32_t Pos, std::string_view Text) {
    const QtEditView::Place place = view_.Locate(Pos);
    const QTextLayout* layout = place.Block.layout();
    QPointF origin;
    const int from = place.Index;
    const int to = std::min(from + static_cast<int>(Text.size()), place.Block.length() - 1);
    if (to <= from || layout == nullptr || layout->lineCount() == 0 ||
        !view_.BlockOrigin(place, origin)) {
        return;  // off screen
    }
    const QPalette& palette = memo_.palette();
    for (int row = 0; row < layout->lineCount(); ++row) {
        const QTextLine line = layout->lineAt(row);
        const int rowEnd = line.textStart() + line.textLength();
        const int start = std::max(from, line.textStart());
        const int stop = std::min(to, rowEnd);
        if (start >= stop) {
            continue;
        }
        const qreal left = line.cursorToX(start);
        const QRectF box(origin.x() + left, origin.y() + line.y(), line.cursorToX(stop) - left,
                         line.height());
        painter_.save();
        painter_.setClipRect(box, Qt::IntersectClip);
        painter_.fillRect(box, ToQColor(brushColor_, palette));
        painter_.setPen(palette.color(QPalette::Text));
        const int before = std::max(line.textStart(), start - kNeighbours);
        const int after = std::min(rowEnd, stop + kNeighbours);
        for (const auto& [first, last] : {std::pair{before, start}, std::pair{stop, after}}) {
            for (const QGlyphRun& run : layout->glyphRuns(first, last - first)) {
                painter_.drawGlyphRun(origin, run);
            }
        }
        painter_.restore();
    }
    painter_.setPen(ToQColor(fontColor_, palette));
    for (QGlyphRun& run : layout->glyphRuns(from, to - from)) {
        run.setUnderline(underline_);
        painter_.drawGlyphRun(origin, run);
    }
}

std::int32_t QtKeyCanvas::TextWidth(std::string_view Text) const {
    const std::u16string text = SystemTextToUtf16(Text);
    return QFontMetrics(memo_.font())
        .horizontalAdvance(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace scribolt

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColMemo/QtKeyCanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "convert/Cp1252.h"

namespace colmemo {

QColor ToQColor(TColor color, const QPalette& palette) {
    if (color < 0) {
        switch (color & 0xFF) {
            case 5:  // COLOR_WINDOW
                return palette.color(QPalette::Base);
            case 13:  // COLOR_HIGHLIGHT
                return palette.color(QPalette::Highlight);
            case 14:  // COLOR_HIGHLIGHTTEXT
                return palette.color(QPalette::HighlightedText);
            case 15:  // COLOR_BTNFACE
                return palette.color(QPalette::Button);
            default:  // COLOR_WINDOWTEXT and the rest
                return palette.color(QPalette::Text);
        }
    }
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor ToTColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QString ToQString(std::string_view windows1252Text) {
    const std::u16string text = scribolt::Windows1252TextToUtf16(windows1252Text);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// WCAG 2 relative luminance.
double Luminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 4.5;
// Below this luminance white text contrasts more than black: the background counts as dark.
constexpr double kDarkBackground = 0.179;

}  // namespace

QColor ReadableOn(const QColor& text, const QColor& background) {
    if (Luminance(background) >= kDarkBackground) {
        return text;
    }
    const QColor hsl = text.toHsl();
    QColor lighter = text;
    for (int lightness = hsl.lightness();
         Contrast(lighter, background) < kReadableContrast && lightness < 255; ++lightness) {
        lighter = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness + 1);
    }
    return lighter;
}

QtKeyCanvas::QtKeyCanvas(QPainter& painter, const QWidget& memo, const QtEditView& view)
    : painter_(painter), memo_(memo), view_(view) {
    ResetFont();
}

// The row pitch is the height of Qt's laid-out rows, which can exceed the font's own height.
void QtKeyCanvas::ResetFont() {
    underline_ = false;
    const QTextBlock block = view_.FirstVisibleBlock();
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (layout != nullptr && layout->lineCount() > 0) {
        lineHeight_ = static_cast<std::int32_t>(std::lround(layout->lineAt(0).height()));
        ascent_ = layout->lineAt(0).ascent();
    } else {
        const QFontMetricsF metrics(memo_.font());
        lineHeight_ = static_cast<std::int32_t>(std::lround(metrics.lineSpacing()));
        ascent_ = metrics.ascent();
    }
}

// Characters either side of a run whose glyphs may reach into its box (kerning, overhangs).
constexpr int kNeighbours = 2;

// Fills the run's box on each row with the brush colour, restores the parts of neighbouring
// glyphs that reach into it, then draws the row's own glyphs of the run over it. Text is cut at
// the line break: Qt draws nothing for the break.
void QtKeyCanvas::DrawMemoText(TPoint, std::int32_t pos, std::string_view text) {
    const QtEditView::Place place = view_.Locate(pos);
    const QTextLayout* layout = place.Block.layout();
    QPointF origin;
    const int from = place.Index;
    const int to = std::min(from + static_cast<int>(text.size()), place.Block.length() - 1);
    if (to <= from || layout == nullptr || layout->lineCount() == 0 ||
        !view_.BlockOrigin(place, origin)) {
        return;  // off screen
    }
    const QPalette& palette = memo_.palette();
    const QColor pen = Pen();
    const QFontMetricsF metrics(memo_.font());
    const int lastRow = RowOfIndex(*layout, to - 1);
    for (int row = RowOfIndex(*layout, from); row <= lastRow; ++row) {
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
            DrawGlyphs(line, origin, first, last);
        }
        painter_.restore();
        if (underline_) {
            // A glyph run's own underline starts at the layout's origin, not under its glyphs.
            const qreal y = box.top() + line.ascent() + metrics.underlinePos();
            painter_.fillRect(
                QRectF(box.left(), y, box.width(), std::max(metrics.lineWidth(), 1.0)), pen);
        }
    }
    painter_.setPen(pen);
    for (int row = RowOfIndex(*layout, from); row <= lastRow; ++row) {
        DrawGlyphs(layout->lineAt(row), origin, from, to);
    }
}

// The row's own glyphs of [from, to): the layout's glyphRuns would walk every row before it.
void QtKeyCanvas::DrawGlyphs(const QTextLine& row, QPointF origin, int from, int to) {
    if (to > from) {
        for (const QGlyphRun& run : row.glyphRuns(from, to - from)) {
            painter_.drawGlyphRun(origin, run);
        }
    }
}

void QtKeyCanvas::TextOut(TPoint at, std::string_view windows1252Text) {
    const QString text = ToQString(windows1252Text);
    const QFont font = Font();
    const QFontMetricsF metrics(font);
    const QRectF box(at.X, at.Y, metrics.horizontalAdvance(text), lineHeight_);
    painter_.save();
    painter_.fillRect(box, ToQColor(brushColor_, memo_.palette()));
    painter_.setFont(font);
    painter_.setPen(Pen());
    painter_.drawText(QPointF(box.left(), box.top() + ascent_), text);
    painter_.restore();
}

// The font colour as it shows on the brush; a colour equal to the brush is meant to vanish.
QColor QtKeyCanvas::Pen() const {
    const QColor text = ToQColor(fontColor_, memo_.palette());
    const QColor background = ToQColor(brushColor_, memo_.palette());
    return text == background ? text : ReadableOn(text, background);
}

QFont QtKeyCanvas::Font() const {
    QFont font = memo_.font();
    font.setUnderline(underline_);
    return font;
}

std::int32_t QtKeyCanvas::TextWidth(std::string_view text) const {
    return QFontMetrics(memo_.font()).horizontalAdvance(ToQString(text));
}

}  // namespace colmemo
